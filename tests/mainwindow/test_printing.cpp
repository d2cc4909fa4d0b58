/*
 * Tests for the print layout: how the view's picture is scaled and centred on a sheet, where the
 * header and footer bands and their text go, and what a printed sheet looks like as pixels. The
 * pure layout functions are checked with table data first. printPage is then run on a white QImage
 * and its ink is located with inkBox and allInk, and printView is run for real into a PDF that
 * poppler's command-line tools read back. The colour quarters let each check see both position and
 * orientation.
 */
#include "gui_main.h"
#include "mainwindow/print_layout.h"
#include "mainwindow/printing.h"
#include "mainwindow/product.h"
#include "util/error.h"

#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using QV::util::Bitmap;
using QV::util::BitmapPtr;

namespace {

// Far enough apart that each quarter can still be told from the others after anti-aliasing and PDF
// rendering.
constexpr QRgb Red = qRgb(200, 0, 0);
constexpr QRgb Blue = qRgb(0, 0, 200);
constexpr QRgb Green = qRgb(0, 160, 0);
constexpr QRgb Yellow = qRgb(220, 220, 0);

// Four coloured quarters, so that position and orientation both show.
BitmapPtr quarters(int w, int h)
{
    // Pixels go to the top-left, top-right, bottom-left and bottom-right quarters, split at w/2
    // and h/2. For 100x50, rows 0 to 24 are red on the left and blue on the right.
    BitmapPtr p(new QImage(w, h, QImage::Format_RGB32));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->setPixel(x, y, y < h / 2 ? (x < w / 2 ? Red : Blue) : (x < w / 2 ? Green : Yellow));
    return p;
}

// Treats anything above 245 on all three channels as paper, so faint anti-aliasing noise does not
// count as ink.
bool isWhite(QRgb c) { return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245; }

// Bounding box of the non-white pixels inside area.
QRect inkBox(const QImage& image, const QRect& area)
{
    // Starts as a null rectangle and grows by uniting one-pixel rectangles, so an area with no ink
    // returns an empty rectangle.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!isWhite(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Whether every non-white pixel of area passes the test.
template <class Test>
bool allInk(const QImage& image, const QRect& area, Test test)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!isWhite(image.pixel(x, y)) && !test(image.pixel(x, y)))
                return false;
    return true;
}

// Compares each channel separately; a tolerance of 0 demands an exact match.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The four quarters of the picture, sampled inset from its edges; and the page
// just outside it is white.
void checkPicture(const QImage& page, const QRect& r, int inset, int tolerance)
{
    // With inset 0 the four corner pixels of r itself are sampled; a larger inset keeps the
    // samples off edges that a renderer blurs.
    const int l = r.x() + inset, t = r.y() + inset;
    const int rt = r.x() + r.width() - 1 - inset, b = r.y() + r.height() - 1 - inset;
    QVERIFY(near(page.pixel(l, t), Red, tolerance));
    QVERIFY(near(page.pixel(rt, t), Blue, tolerance));
    QVERIFY(near(page.pixel(l, b), Green, tolerance));
    QVERIFY(near(page.pixel(rt, b), Yellow, tolerance));
    // The white probes sit one pixel plus the inset beyond each edge, each taken at the midpoint
    // of that side.
    const int ol = r.x() - 1 - (inset ? inset : 0), ot = r.y() - 1 - inset;
    const int orr = r.x() + r.width() + inset, ob = r.y() + r.height() + inset;
    QVERIFY(isWhite(page.pixel(ol, r.y() + r.height() / 2)));
    QVERIFY(isWhite(page.pixel(orr, r.y() + r.height() / 2)));
    QVERIFY(isWhite(page.pixel(r.x() + r.width() / 2, ot)));
    QVERIFY(isWhite(page.pixel(r.x() + r.width() / 2, ob)));
}

// Reports that it cannot stretch bitmaps and counts any stretch calls, so a test can prove that
// printPage never draws the picture on such a device.
class NoRasterDevice : public Bitmap::PrintDevice {
public:
    int stretches = 0;
    bool canStretchBitmaps() const override { return false; }
    bool stretchBitmap(const QRect&, const QImage&) override
    {
        ++stretches;
        return true;
    }
};

// Measures the text with the font a fresh painter on this image uses. The painter ends when the
// function returns, before the test opens its own canvas on the same image.
QSize textSizeOn(QImage& image, const QString& text)
{
    QPainter p(&image);
    const QFontMetrics m = p.fontMetrics();
    return QSize(m.horizontalAdvance(text), m.height());
}

// Title and legal notice are joined with no separator, which is the footer text the tests expect
// from printView.
const QString Footer = QString::fromUtf8(QV::product::Title) + QString::fromUtf8(QV::product::LegalNotice);

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT
private slots:
    void pictureScaledAndCentred_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("rect");
        // The picture gets 90 % of the limiting side: 4800*0.9/1000 = 4.32 beats 6600*0.9/500 =
        // 11.88, giving 4320x2160 at ((4800-4320)/2, (6600-2160)/2) = (240, 2220).
        QTest::newRow("wide view: 90 % of the width, centred vertically")
            << QSize(4800, 6600) << QSize(1000, 500) << 4.32 << QRect(240, 2220, 4320, 2160);
        QTest::newRow("tall view: 90 % of the height, centred horizontally")
            << QSize(4800, 6600) << QSize(500, 1000) << 5.94 << QRect(915, 330, 2970, 5940);
        QTest::newRow("equal ratios") << QSize(1000, 2000) << QSize(100, 200) << 9.0 << QRect(50, 100, 900, 1800);
        // Here 1001*0.9/3 = 300.3 and 3*300.3 = 900.9 becomes 900, and the offset (1001-900)/2 =
        // 50.5 becomes 50.
        QTest::newRow("scaled size truncates") << QSize(1001, 1001) << QSize(3, 3) << 300.3 << QRect(50, 50, 900, 900);
        // The limit is 7*0.9/3 = 2.1 (under 5*0.9/2 = 2.25), giving 6.3 -> 6 by 4.2 -> 4 and
        // offsets of 0.
        QTest::newRow("small page") << QSize(7, 5) << QSize(3, 2) << 2.1 << QRect(0, 0, 6, 4);
        // A single pixel scales to a 4320 square: the width limits, and the square is centred at
        // (6600-4320)/2 = 1140.
        QTest::newRow("one pixel") << QSize(4800, 6600) << QSize(1, 1) << 4320.0 << QRect(240, 1140, 4320, 4320);
    }
    void pictureScaledAndCentred()
    {
        QFETCH(QSize, page);
        QFETCH(QSize, picture);
        QFETCH(double, scale);
        QFETCH(QRect, rect);
        QVERIFY(qFuzzyCompare(QV::printing::printScale(page, picture), scale));
        QCOMPARE(QV::printing::pictureRect(page, picture), rect);
    }

    void emptyPictureHasNoRectangle()
    {
        // A zero width or zero height gives scale 0 and an empty rectangle instead of a division
        // by zero.
        QCOMPARE(QV::printing::printScale(QSize(4800, 6600), QSize(0, 500)), 0.0);
        QVERIFY(QV::printing::pictureRect(QSize(4800, 6600), QSize(1000, 0)).isEmpty());
    }

    void bands_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QRect>("header");
        QTest::addColumn<QRect>("footer");
        // Both bands span the full width: the header holds the top 330 of 6600 rows and the footer
        // the bottom 198, starting at 6600-198.
        QTest::newRow("600 dpi sheet") << QSize(4800, 6600) << QRect(0, 0, 4800, 330) << QRect(0, 6402, 4800, 198);
        // At 96 dpi the bands are 33 and 21 rows high; the same figures are used by the image
        // tests below.
        QTest::newRow("96 dpi sheet") << QSize(480, 672) << QRect(0, 0, 480, 33) << QRect(0, 651, 480, 21);
    }
    void bands()
    {
        QFETCH(QSize, page);
        QFETCH(QRect, header);
        QFETCH(QRect, footer);
        QCOMPARE(QV::printing::headerBand(page), header);
        QCOMPARE(QV::printing::footerBand(page), footer);
    }

    void textOrigins_data()
    {
        QTest::addColumn<bool>("footer");
        QTest::addColumn<QSize>("text");
        QTest::addColumn<QPoint>("origin");
        // The text is centred in the band (0,0,4800,330): x = (4800-1000)/2 = 1900, y = (330-40)/2
        // = 145.
        QTest::newRow("header centred") << false << QSize(1000, 40) << QPoint(1900, 145);
        QTest::newRow("header wider than the page starts left of it") << false << QSize(6000, 40) << QPoint(-600, 145);
        // Integer halving: (4800-4803)/2 = -1 and (330-41)/2 = 144.
        QTest::newRow("negative halves truncate toward zero") << false << QSize(4803, 41) << QPoint(-1, 144);
        // The footer's y is (band top + page bottom - text height)/2 = (6402+6600-40)/2 = 6481.
        QTest::newRow("footer centred between band top and bottom") << true << QSize(1000, 40) << QPoint(1900, 6481);
        // (4800-4801)/2 truncates to 0, and (6402+6600-39)/2 = 6481 again.
        QTest::newRow("footer one pixel too wide") << true << QSize(4801, 39) << QPoint(0, 6481);
    }
    void textOrigins()
    {
        QFETCH(bool, footer);
        QFETCH(QSize, text);
        QFETCH(QPoint, origin);
        const QSize page(4800, 6600);
        const QPoint got = footer ? QV::printing::footerTextOrigin(QV::printing::footerBand(page), text)
                                  : QV::printing::headerTextOrigin(QV::printing::headerBand(page), text);
        QCOMPARE(got, origin);
    }

    // The whole sheet on an image: picture, header and footer where the
    // arithmetic puts them, and nothing anywhere else.
    void sheetOnAnImage()
    {
        QImage page(480, 672, QImage::Format_RGB32);
        page.fill(Qt::white);
        const QString header = QStringLiteral("/home/user/data/sample.bin");
        const QSize headerSize = textSizeOn(page, header);
        const QSize footerSize = textSizeOn(page, Footer);
        QStringList messages;
        {
            QPainter canvas(&page);
            // Pure red makes the header's ink easy to tell from the picture and the footer.
            canvas.setPen(QColor(255, 0, 0)); // the header keeps the canvas's colour
            QV::printing::printPage(canvas, page.size(), quarters(100, 50), header, Footer,
                                    [&](const QString& text, const QString&) { messages << text; });
        }
        QVERIFY(messages.isEmpty());

        // Width is the limiting side: 480*0.9 = 432 gives scale 4.32 against 672*0.9/50 = 12.096,
        // so 432x216 at ((480-432)/2, (672-216)/2).
        const QRect picture(24, 228, 432, 216);
        checkPicture(page, picture, 0, 0);
        QCOMPARE(inkBox(page, picture), picture);

        const QRect headerBand(0, 0, 480, 33);
        // The same centring arithmetic as textOrigins, applied to the measured header size in the
        // 33-row band.
        const QRect headerText(QPoint((480 - headerSize.width()) / 2, (33 - headerSize.height()) / 2), headerSize);
        const QRect headerInk = inkBox(page, headerBand);
        QVERIFY(!headerInk.isEmpty());
        QVERIFY2(headerText.contains(headerInk), qPrintable(QStringLiteral("header ink outside its text box")));
        QVERIFY(headerInk.width() > headerSize.width() / 2);
        // Anti-aliasing blends red with white, which raises green and blue equally, so every
        // header pixel keeps green equal to blue.
        QVERIFY(allInk(page, headerBand, [](QRgb c) { return qRed(c) > 200 && qGreen(c) == qBlue(c); }));

        const QRect footerBand(0, 651, 480, 21);
        // The footer is centred between the band top 651 and the page bottom 672, the same formula
        // as the footer origin test.
        const QRect footerText(QPoint((480 - footerSize.width()) / 2, (651 + 672 - footerSize.height()) / 2),
                               footerSize);
        const QRect footerInk = inkBox(page, footerBand);
        QVERIFY(!footerInk.isEmpty());
        QVERIFY(footerText.intersected(footerBand).contains(footerInk));
        // The footer ink is neutral grey, so the red pen set on the canvas does not reach the
        // footer.
        QVERIFY(allInk(page, footerBand, [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); }));

        // Between the bands and the picture the sheet stays blank.
        QVERIFY(inkBox(page, QRect(0, 33, 480, 228 - 33)).isEmpty());
        // The gaps between the picture and the footer band, then the margins left and right of the
        // picture, 24 pixels each.
        QVERIFY(inkBox(page, QRect(0, 444, 480, 651 - 444)).isEmpty());
        QVERIFY(inkBox(page, QRect(0, 228, 24, 216)).isEmpty());
        QVERIFY(inkBox(page, QRect(456, 228, 24, 216)).isEmpty());
    }

    void longHeaderIsClippedToItsBand()
    {
        QImage page(480, 672, QImage::Format_RGB32);
        page.fill(Qt::white);
        const QString header = QStringLiteral("/very/long/path/").repeated(20);
        const QSize size = textSizeOn(page, header);
        // The text must be wider than the page, so its computed origin lies left of the sheet.
        QVERIFY(size.width() > 480);
        QVERIFY(QV::printing::headerTextOrigin(QRect(0, 0, 480, 33), size).x() < 0);
        {
            QPainter canvas(&page);
            // A 40-point font makes glyphs that would spill below the 33-row band if they were not
            // clipped.
            canvas.setFont(QFont(canvas.font().family(), 40)); // taller than the band
            QV::printing::printPage(canvas, page.size(), quarters(100, 50), header, Footer, [](auto&&...) {});
        }
        const QRect ink = inkBox(page, QRect(0, 0, 480, 228));
        QVERIFY(!ink.isEmpty());
        // Ink ends above row 33 even though the glyphs are taller, which shows the header is
        // clipped to its band.
        QVERIFY(ink.bottom() < 33);
        QVERIFY(ink.left() <= 8 && ink.right() >= 471); // runs off both edges of the page
    }

    void deviceWithoutRasterGetsHeaderAndFooterOnly()
    {
        QImage page(480, 672, QImage::Format_RGB32);
        page.fill(Qt::white);
        NoRasterDevice device;
        QStringList texts, captions;
        const BitmapPtr bitmap = quarters(100, 50);
        {
            QPainter canvas(&page);
            QV::printing::printPage(
                canvas, page.size(), bitmap, QStringLiteral("/tmp/x.bin"), Footer,
                [&](const QString& text, const QString& caption) {
                    texts << text;
                    captions << caption;
                },
                &device);
        }
        // Exactly one message is raised, and the picture area stays blank while both bands still
        // get their text.
        QCOMPARE(texts, QStringList{"Printer does not support raster operations."});
        QCOMPARE(captions, QStringList{"Device Error"});
        QCOMPARE(device.stretches, 0);
        QVERIFY(inkBox(page, QRect(0, 33, 480, 651 - 33)).isEmpty());
        QVERIFY(!inkBox(page, QRect(0, 0, 480, 33)).isEmpty());
        QVERIFY(!inkBox(page, QRect(0, 651, 480, 21)).isEmpty());
        // After printPage returns, the test's own reference is the only one left to the bitmap.
        QCOMPARE(bitmap.useCount(), 1);
    }

    // A real print job into a PDF, rendered back to pixels.
    void printsToPdf()
    {
        const QString toppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        const QString totext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        const QString info = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
        if (toppm.isEmpty() || totext.isEmpty() || info.isEmpty())
            QSKIP("poppler-utils are not installed (scripts/setup.sh installs them)");

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("view.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // At 96 dpi a 5x7-inch page with no margins is 480x672 device pixels, the same sheet as
        // the image tests.
        printer.setResolution(96);
        printer.setPageSize(QPageSize(QSizeF(5, 7), QPageSize::Inch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QCOMPARE(QSize(printer.width(), printer.height()), QSize(480, 672));

        const QString path = QStringLiteral("/home/user/data/sample.bin");
        QStringList messages;
        QV::printing::printView(printer, quarters(100, 50), path, QString::fromUtf8(QV::product::Title),
                                QString::fromUtf8(QV::product::LegalNotice),
                                [&](const QString& text, const QString&) { messages << text; });
        QVERIFY(messages.isEmpty());

        // Returns an empty string on a timeout after 60 s, on a non-zero exit or when the program
        // prints nothing.
        const auto run = [](const QString& program, const QStringList& args) {
            QProcess p;
            p.start(program, args);
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                return QString();
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        const QString infoText = run(info, {pdf});
        // The title passed to printView must appear as the PDF's Title metadata, and the job must
        // hold one page.
        QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("^Title: +Vexilator 2\\.0$"),
                                                      QRegularExpression::MultilineOption)),
                 qPrintable(infoText));
        QVERIFY(
            infoText.contains(QRegularExpression(QStringLiteral("^Pages: +1$"), QRegularExpression::MultilineOption)));
        const QString text = run(totext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(path), qPrintable(text));
        QVERIFY2(text.contains(Footer), qPrintable(text));
        // With -layout the header text comes before the footer in the extracted text.
        QVERIFY(text.indexOf(path) < text.indexOf(Footer));

        // pdftoppm prints nothing on success, but an empty string is also what run returns on
        // failure, so the size check on the loaded page.png below catches a failed render.
        QCOMPARE(run(toppm,
                     {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                      pdf, dir.filePath(QStringLiteral("page"))}),
                 QString());
        const QImage page(dir.filePath(QStringLiteral("page.png")));
        QCOMPARE(page.size(), QSize(480, 672));
        const QRect picture(24, 228, 432, 216);
        // The rendered PDF blurs edges and shifts colours, so the samples are inset by 3 pixels
        // and allowed 40 per channel.
        checkPicture(page, picture, 3, 40);
        // Rows 40 to 639 skip both bands; any ink in them must lie within 2 pixels of the picture.
        QVERIFY(picture.adjusted(-2, -2, 2, 2).contains(inkBox(page, QRect(0, 40, 480, 600))));
        const QRect headerInk = inkBox(page, QRect(0, 0, 480, 40));
        QVERIFY(!headerInk.isEmpty());
        QVERIFY(headerInk.bottom() < 33);
        // The midpoint of the ink may sit up to 4 pixels from the page centre, 240, to allow for
        // glyph side bearings.
        QVERIFY(qAbs((headerInk.left() + headerInk.right()) / 2 - 240) <= 4); // centred
        const QRect footerInk = inkBox(page, QRect(0, 640, 480, 32));
        QVERIFY(!footerInk.isEmpty());
        QVERIFY(footerInk.top() >= 651);
        QVERIFY(qAbs((footerInk.left() + footerInk.right()) / 2 - 240) <= 4);
    }

    void printerThatCannotStartThrows()
    {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The folder does not exist, so the painter cannot begin on the printer.
        printer.setOutputFileName(QStringLiteral("/nonexistent-folder/x/view.pdf"));
        QString failure;
        // Declares the warning that QPainter::begin gives on failure, so the test expects it.
        QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
        try {
            QV::printing::printView(printer, quarters(10, 10), QStringLiteral("p"), QStringLiteral("t"),
                                    QStringLiteral(" n"), [](auto&&...) {});
        } catch (const QV::util::Error& e) {
            failure = QString::fromLatin1(e.what());
        }
        // If nothing is thrown, failure stays empty and this comparison fails.
        QCOMPARE(failure, QStringLiteral("Can't start printing"));
    }
};

VEX_GUI_TEST_MAIN(TestPrinting)
#include "test_printing.moc"
