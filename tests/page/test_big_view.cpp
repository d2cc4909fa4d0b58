// The view on big files: the real scroll bar driven by the mouse and by its
// context menu, every scroll path at the end of files up to 2^63 - 1 bytes,
// and files that grow while they are open.
#include "gui_main.h"
#include "mainwindow/search.h"
#include "page/geometry.h"
#include "page_fixture.h"
#include "testfiles.h"
#include "util/hextext.h"

#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <limits>

using namespace testsupport;

namespace {

constexpr int Rows = 20;
constexpr qint64 GiB = qint64(1) << 30;
constexpr qint64 TiB = qint64(1) << 40;

int thumbOf(TPageForm* p) { return int(double(p->TopOffset()) / (double(p->FileSize) / 1000000.0)); }

int64_t lastRowStart(TPageForm* p) { return (p->FileSize - 1) / p->BytesPerRow() * p->BytesPerRow(); }

QRect thumbRect(QScrollBar* sb)
{
    QStyleOptionSlider opt;
    opt.initFrom(sb);
    opt.orientation = sb->orientation();
    opt.minimum = sb->minimum();
    opt.maximum = sb->maximum();
    opt.sliderPosition = sb->sliderPosition();
    opt.sliderValue = sb->value();
    opt.singleStep = sb->singleStep();
    opt.pageStep = sb->pageStep();
    opt.upsideDown = sb->invertedAppearance();
    return sb->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, sb);
}

// Mouse events go in through the window, as the window system delivers them.
class Mouse {
public:
    explicit Mouse(QWidget* target)
        : target_(target)
    {
    }
    void press(QPoint p) { QTest::mousePress(window(), Qt::LeftButton, {}, at(p)); }
    void move(QPoint p) { QTest::mouseMove(window(), at(p)); }
    void release(QPoint p) { QTest::mouseRelease(window(), Qt::LeftButton, {}, at(p)); }

private:
    QWindow* window() const { return target_->window()->windowHandle(); }
    QPoint at(QPoint p) const { return target_->mapTo(target_->window(), p); }
    QWidget* target_;
};

// A page of 16 bytes a row on a sparse file.
struct SparsePage {
    explicit SparsePage(qint64 size)
        : f(t.makeSparse("big", size), ui, false, 16, Rows)
    {
    }
    TempFiles t;
    ScriptedUi ui;
    PageFixture f;
};

// Chooses an item of the next popup menu by its text, once the menu is up.
class MenuChooser {
public:
    explicit MenuChooser(const QString& text)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, text] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            timer_.stop();
            for (QAction* a : menu->actions()) {
                if (a->text() == text) {
                    chosen = true;
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            }
            menu->close();
        });
        timer_.start(10);
    }
    bool chosen = false;

private:
    QTimer timer_;
};

// The address column: each row's start in the file, or nothing where the
// row would begin beyond 2^63 - 1; never a wrapped address.
void checkAddresses(TPageForm* p)
{
    for (int r = 0; r < p->RowsShown(); ++r) {
        const QString text = p->CellText(r, 0, true);
        const int64_t rowsLeft = (std::numeric_limits<int64_t>::max() - p->TopOffset()) / p->BytesPerRow();
        if (r <= rowsLeft)
            QCOMPARE(text, QV::util::offsetText(p->TopOffset() + int64_t(r) * p->BytesPerRow()));
        else
            QCOMPARE(text, QString());
    }
}

// Every byte cell shows its byte, or nothing at and past the end.
void checkCells(TPageForm* p)
{
    for (int r = 0; r < p->RowsShown(); ++r)
        for (int c = 1; c <= p->BytesPerRow(); ++c) {
            const int64_t o = p->CellOffset(r, c);
            const bool inside = o >= p->TopOffset() && o < p->FileSize;
            QCOMPARE(p->CellText(r, c, true).isEmpty(), !inside);
            QCOMPARE(p->CellText(r, c, false).isEmpty(), !inside);
        }
}

} // namespace

class TestBigView : public QObject {
    Q_OBJECT

private slots:
    // Press on the thumb, move it in steps, let go: the view stays where the
    // last move put it. A press and release without a move changes nothing.
    void dragTheThumbWithTheMouse_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("6 GiB") << 6 * GiB;
        QTest::newRow("1 TiB") << TiB;
    }
    void dragTheThumbWithTheMouse()
    {
        QFETCH(qint64, size);
        SparsePage s(size);
        QVERIFY(s.f.shaped);
        TPageForm* p = s.f.page;
        QScrollBar* sb = p->ScrollBar1;
        Mouse mouse(sb);

        // A click on the thumb alone.
        p->GotoOffset(20000);
        QCOMPARE(p->TopOffset(), 20000);
        QPoint grip = thumbRect(sb).center();
        mouse.press(grip);
        QVERIFY(sb->isSliderDown());
        mouse.release(grip);
        QVERIFY(!sb->isSliderDown());
        QCOMPARE(p->TopOffset(), 20000);
        QCOMPARE(sb->sliderPosition(), thumbOf(p));

        for (qint64 start : {size / 3, qint64(0)}) {
            p->GotoOffset(start);
            const int64_t before = p->TopOffset();
            grip = thumbRect(sb).center();
            mouse.press(grip);
            int64_t afterMove = before;
            for (int dy : {7, 19, 40, 33}) {
                const int64_t previous = p->TopOffset();
                mouse.move(grip + QPoint(0, dy));
                QVERIFY2(p->TopOffset() != previous, "a move of the thumb moves the view");
                afterMove = p->TopOffset();
            }
            const QPoint letGo = grip + QPoint(0, 33);
            const int held = sb->sliderPosition();
            mouse.release(letGo);
            QCOMPARE(p->TopOffset(), afterMove);
            QVERIFY(p->TopOffset() > before);
            QCOMPARE((p->TopOffset() - before) % 16, 0);
            // Where the thumb was let go, in whole rows short of it.
            QVERIFY(double(held) * p->ScrollScale - double(p->TopOffset()) < 16.0);
            QCOMPARE(sb->sliderPosition(), thumbOf(p));

            // Grabbing it again where it now sits moves nothing either.
            const int64_t settled = p->TopOffset();
            grip = thumbRect(sb).center();
            mouse.press(grip);
            mouse.release(grip);
            QCOMPARE(p->TopOffset(), settled);
        }
        QCOMPARE(p->CursorOffset, 0);
    }

    // Every item of the scroll bar's context menu moves the view, and the
    // thumb then shows where the view is.
    void contextMenuOfTheScrollBar_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("item");
        for (qint64 size : {TiB, qint64(100000)}) {
            const QString name = size == TiB ? QStringLiteral("1 TiB") : QStringLiteral("100,000 bytes");
            for (const char* item :
                 {"Scroll here", "Top", "Bottom", "Page up", "Page down", "Scroll up", "Scroll down"})
                QTest::newRow(qPrintable(name + QStringLiteral(", ") + QLatin1String(item)))
                    << size << QString::fromLatin1(item);
        }
    }
    void contextMenuOfTheScrollBar()
    {
        QFETCH(qint64, size);
        QFETCH(QString, item);
        SparsePage s(size);
        QVERIFY(s.f.shaped);
        TPageForm* p = s.f.page;
        QScrollBar* sb = p->ScrollBar1;
        p->GotoOffset(size / 2);
        const int64_t before = p->TopOffset();
        const int bpr = p->BytesPerRow();

        // Opened a quarter down the bar, above the thumb.
        const QPoint at(sb->width() / 2, sb->height() / 4);
        QSignalSpy values(sb, &QScrollBar::valueChanged);
        MenuChooser chooser(item);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, sb->mapToGlobal(at));
        QApplication::sendEvent(sb, &menu);
        QVERIFY2(chooser.chosen, "the scroll bar offered the item");

        int64_t expected = -1;
        if (item == QLatin1String("Top"))
            expected = 0;
        else if (item == QLatin1String("Bottom"))
            expected = lastRowStart(p);
        else if (item == QLatin1String("Page up"))
            expected = before - p->BytesPerPage();
        else if (item == QLatin1String("Page down"))
            expected = before + p->BytesPerPage();
        else if (item == QLatin1String("Scroll up"))
            expected = before - bpr;
        else if (item == QLatin1String("Scroll down"))
            expected = before + bpr;
        else {
            // The place Scroll here chose is the first value the bar reported.
            QVERIFY(!values.isEmpty());
            const int chosenThumb = values.first().at(0).toInt();
            QVERIFY(chosenThumb > 100000 && chosenThumb < 400000);
            expected = QV::geometry::scrollTop(QV::geometry::ScrollCode::ThumbPosition, chosenThumb, before, size, bpr,
                                               Rows, p->ScrollScale);
            QVERIFY(expected < before);
        }
        QCOMPARE(p->TopOffset(), expected);
        QCOMPARE(sb->sliderPosition(), thumbOf(p));
        QCOMPARE(sb->value(), thumbOf(p));
    }

    // Files of every awkward size up to 2^63 - 1: nothing goes past the last
    // row, the last byte reads and shows, and rows beyond the offset range
    // show no address.
    void scrollingAtTheEndOfTheFile_data()
    {
        QTest::addColumn<qint64>("size");
        for (qint64 size : {qint64(1), qint64(15), qint64(16), qint64(17), qint64(65535), qint64(65536), qint64(65537),
                            (qint64(1) << 32) + 5, TiB, std::numeric_limits<qint64>::max()})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void scrollingAtTheEndOfTheFile()
    {
        QFETCH(qint64, size);
        TempFiles t;
        ScriptedUi ui;
        const auto path = t.makeHuge("f", size);
        if (path.empty())
            QSKIP("no file system here holds a sparse file of this size");
        writeAt(path, size - 1, {0xA5});
        PageFixture f(path, ui, false, 16, Rows);
        QVERIFY(f.shaped);
        TPageForm* p = f.page;
        QScrollBar* sb = p->ScrollBar1;
        QCOMPARE(p->FileSize, size);
        const int64_t last = lastRowStart(p);

        auto checkView = [&](const char* step) {
            const QByteArray where = QByteArray("after ") + step;
            QVERIFY2(p->TopOffset() >= 0 && p->TopOffset() <= last, where.constData());
            checkAddresses(p);
            checkCells(p);
            QCOMPARE(sb->sliderPosition(), thumbOf(p));
            p->grab(); // paints both grids; a failure would fail the test
            QCoreApplication::processEvents();
        };

        QTest::keyClick(p->BinGrid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(p->CursorOffset, size - 1);
        const QPoint cell = f.cellOf(size - 1);
        QCOMPARE(p->CellText(cell.y(), cell.x(), true), QStringLiteral("A5"));
        QCOMPARE(p->DataSG->item(3, 1)->text(), QStringLiteral("165"));
        checkView("Ctrl+End");

        sb->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(p->TopOffset(), last);
        checkView("bottom");
        sb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(p->TopOffset(), last);
        QTest::keyClick(p->BinGrid, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(p->TopOffset(), last);
        sb->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(p->TopOffset(), last);
        checkView("line and page down at the bottom");
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Right, Qt::Key_End}) {
            QTest::keyClick(p->BinGrid, key);
            QCOMPARE(p->CursorOffset, size - 1);
        }
        checkView("keys on the last byte");

        QTest::keyClick(p->BinGrid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(p->TopOffset(), 0);
        sb->setSliderDown(true);
        sb->setSliderPosition(1000000);
        sb->setSliderDown(false);
        QCOMPARE(p->TopOffset(), last);
        checkView("drag to 1,000,000");
        // The cell after the last byte cannot take the cursor.
        const QPoint past = f.cellOf(size - 1) + QPoint(1, 0);
        const QPoint next = past.x() > 16 ? QPoint(1, past.y() + 1) : past;
        if (next.y() < p->RowsShown()) {
            f.click(p->BinGrid, next.x(), next.y());
            QCOMPARE(p->CursorOffset, 0);
            f.click(p->TextGrid, next.x(), next.y());
            QCOMPARE(p->CursorOffset, 0);
        }
        QCOMPARE(p->effectiveByte(size - 1), uint8_t(0xA5));
    }

    // Bytes appended after the open stay outside the page: nothing shows
    // them, the cursor cannot reach them, and the search does not find them.
    void grownFile()
    {
        TempFiles t;
        ScriptedUi ui;
        auto bytes = pattern(200000, 3);
        std::replace(bytes.begin(), bytes.end(), uint8_t('X'), uint8_t('x'));
        const auto path = t.make("f", bytes);
        PageFixture f(path, ui, false, 16, Rows);
        QVERIFY(f.shaped);
        TPageForm* p = f.page;
        writeAt(path, 200000, {'X', 'Y', 'Z'});
        QCOMPARE(FindHex(p->File, QStringLiteral("58 59 5A"), 0), FindNotFound);

        QTest::keyClick(p->BinGrid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(p->CursorOffset, 199999);
        p->ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(p->TopOffset(), 199984);
        p->grab();
        QCOMPARE(p->FileSize, 200000);
        checkCells(p);
        QCOMPARE(p->CellText(0, 16, true), QV::util::byteText(bytes[199999]));
        QCOMPARE(p->CellText(1, 1, true), QString());
        QCOMPARE(p->CellText(1, 1, false), QString());
        f.click(p->TextGrid, 1, 1);
        QCOMPARE(p->CursorOffset, 199999);
        QTest::keyClick(p->BinGrid, Qt::Key_Right);
        QCOMPARE(p->CursorOffset, 199999);
        QCOMPARE(FindHex(p->File, QStringLiteral("58 59 5A"), 0), FindNotFound);
    }
};

VEX_GUI_TEST_MAIN(TestBigView)
#include "test_big_view.moc"
