// GCC 12 cannot follow a reference count through inlined copies and warns of
// a use after free that the count rules out.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#include "gui_main.h"
#include "util/sharedptr.h"
#pragma GCC diagnostic pop
#include "util/bitmap.h"

#include <QPainter>
#include <QtTest>

using QV::util::Bitmap;
using QV::util::BitmapPtr;
using QV::util::SharedPtr;

namespace {

struct Probe {
    int value;
};
// Deletions are counted in a static shared by every deleter, so a test resets it before counting.
struct CountingDeleter {
    static inline int deleted = 0;
    void operator()(Probe* p) const
    {
        ++deleted;
        delete p;
    }
};

// A device that can be told to lack raster support or to fail the stretch.
class FakeDevice : public Bitmap::PrintDevice {
public:
    bool raster = true;
    bool stretchWorks = true;
    int stretches = 0;
    QRect target;
    QImage::Format format = QImage::Format_Invalid;
    // This records the watched pointer's use count at the moment of the stretch, which shows
    // whether PrintBitmap holds its own reference while the device works.
    long seenUseCount = 0;
    const BitmapPtr* watched = nullptr;

    bool canStretchBitmaps() const override { return raster; }
    bool stretchBitmap(const QRect& rect, const QImage& image) override
    {
        ++stretches;
        target = rect;
        format = image.format();
        if (watched)
            seenUseCount = watched->useCount();
        return stretchWorks;
    }
};

struct Messages {
    QStringList texts;
    QStringList captions;
    // The returned function captures this, so the Messages object must outlive every call of it.
    Bitmap::MessageFn fn()
    {
        return [this](const QString& text, const QString& caption) {
            texts << text;
            captions << caption;
        };
    }
};

// A pixel is red when it lies in both the left and top halves or in both the right and bottom
// halves, and blue elsewhere; for 10 x 6, (0,0) is red because x < 5 and y < 3, while (9,0) is
// blue.
BitmapPtr quadrants(int w, int h)
{
    BitmapPtr p(new QImage(w, h, QImage::Format_ARGB32));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->setPixel(x, y, (x < w / 2) == (y < h / 2) ? qRgb(200, 0, 0) : qRgb(0, 0, 200));
    return p;
}

} // namespace

class TestBitmap : public QObject {
    Q_OBJECT
private slots:
    void sharedPtrCountsAndDeletesOnce()
    {
        CountingDeleter::deleted = 0;
        {
            SharedPtr<Probe, CountingDeleter> a(new Probe{7});
            QCOMPARE(a.useCount(), 1);
            {
                SharedPtr<Probe, CountingDeleter> b = a;
                SharedPtr<Probe, CountingDeleter> c;
                c = b;
                QCOMPARE(a.useCount(), 3);
                QCOMPARE(c->value, 7);
                // Moving into a new pointer transfers c's reference, so the count stays 3 and c is
                // left empty.
                SharedPtr<Probe, CountingDeleter> moved = std::move(c);
                QCOMPARE(a.useCount(), 3);
                QVERIFY(!c);
                c = c; // self-assignment of an empty pointer
                b = b;
                QCOMPARE(a.useCount(), 3);
            }
            // Leaving the scope releases b and moved, while the emptied c releases nothing.
            QCOMPARE(a.useCount(), 1);
            QCOMPARE(CountingDeleter::deleted, 0);
            a = SharedPtr<Probe, CountingDeleter>(new Probe{8});
            QCOMPARE(CountingDeleter::deleted, 1); // the first object went with its last pointer
            QCOMPARE(a->value, 8);
        }
        // The second object goes when a leaves scope.
        QCOMPARE(CountingDeleter::deleted, 2);
    }

    void printBitmapPaths_data()
    {
        QTest::addColumn<bool>("raster");
        QTest::addColumn<bool>("stretchWorks");
        QTest::addColumn<bool>("nullBitmap");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("stretches");
        QTest::newRow("prints") << true << true << false << QString() << 1;
        QTest::newRow("no raster capability")
            << false << true << false << "Printer does not support raster operations." << 0;
        // The stretch is attempted once, and its failure is reported afterwards.
        QTest::newRow("stretch fails") << true << false << false << "Printer does not support StretchDIBits." << 1;
        QTest::newRow("empty bitmap prints nothing silently") << true << true << true << QString() << 0;
        // A null bitmap with no raster support still yields the raster message, so the capability
        // check runs before the empty-bitmap check.
        QTest::newRow("capability is asked first")
            << false << true << true << "Printer does not support raster operations." << 0;
    }
    void printBitmapPaths()
    {
        QFETCH(bool, raster);
        QFETCH(bool, stretchWorks);
        QFETCH(bool, nullBitmap);
        QFETCH(QString, message);
        QFETCH(int, stretches);

        FakeDevice device;
        device.raster = raster;
        device.stretchWorks = stretchWorks;
        Messages messages;
        // A default QImage serves as the empty bitmap, while quadrants gives a 10 x 6 ARGB32
        // image.
        const BitmapPtr bitmap = nullBitmap ? BitmapPtr(new QImage) : quadrants(10, 6);
        device.watched = &bitmap;
        const QRect rect(5, 7, 40, 24);

        Bitmap::PrintBitmap(device, rect, bitmap, messages.fn());

        QCOMPARE(device.stretches, stretches);
        QCOMPARE(messages.texts, message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(messages.captions, QStringList{"Device Error"});
        if (stretches) {
            QCOMPARE(device.target, rect);
            // The source is ARGB32, so the device receives a converted RGB32 image.
            QCOMPARE(device.format, QImage::Format_RGB32);
            QCOMPARE(device.seenUseCount, 2L); // its own copy while it works
        }
        QCOMPARE(bitmap.useCount(), 1); // and released after
    }

    void stretchesIntoTheRectangleOfAnImage()
    {
        QImage page(100, 80, QImage::Format_RGB32);
        page.fill(Qt::white);
        Messages messages;
        {
            // The painter is ended at the scope's close, so painting is finished before the page's
            // pixels are read.
            QPainter canvas(&page);
            // The rectangle at (10,20), 40 x 24, covers x 10..49 and y 20..43; that is a 4x scale
            // of the 10 x 6 image, so each quadrant fills 20 x 12 pixels.
            Bitmap::PrintBitmap(canvas, QRect(10, 20, 40, 24), quadrants(10, 6), messages.fn());
        }
        QVERIFY(messages.texts.isEmpty());
        // Each corner of the rectangle takes its quadrant's colour, and the pixels just outside
        // each edge keep the white fill.
        QCOMPARE(page.pixel(10, 20), qRgb(200, 0, 0));
        QCOMPARE(page.pixel(49, 20), qRgb(0, 0, 200));
        QCOMPARE(page.pixel(10, 43), qRgb(0, 0, 200));
        QCOMPARE(page.pixel(49, 43), qRgb(200, 0, 0));
        QCOMPARE(page.pixel(9, 20), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(50, 43), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(10, 19), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(49, 44), qRgb(255, 255, 255));
    }

    void aCanvasWithoutDeviceLacksRaster()
    {
        // A QPainter never begun on a device is treated as lacking raster support.
        QPainter idle;
        Messages messages;
        Bitmap::PrintBitmap(idle, QRect(0, 0, 10, 10), quadrants(4, 4), messages.fn());
        QCOMPARE(messages.texts, QStringList{"Printer does not support raster operations."});
    }
};

VEX_GUI_TEST_MAIN(TestBitmap)
#include "test_bitmap.moc"
