// The rendered view (what printing puts on the sheet) shows the grids exactly
// as they are painted on screen: same font, colours and places.
#include "drivers.h"
#include "gui_main.h"
#include "page/page_form.h"
#include "scripted_ui.h"
#include "testfiles.h"
#include "util/cellgrid.h"

#include <QBoxLayout>
#include <QPainter>
#include <QtTest>

using namespace testsupport;

namespace {

// The part of a grid its cells cover, in its own coordinates.
QRect cellArea(const QV::util::CellGrid* g)
{
    const QRect last = g->cellRect(g->colCount() - 1, g->rowCount() - 1);
    return QRect(QPoint(0, 0), last.bottomRight()).intersected(g->rect());
}

} // namespace

class TestRenderView : public QObject {
    Q_OBJECT

private slots:
    void viewMatchesTheScreen_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("textFocused");
        QTest::newRow("hex grid focused") << QSize(1000, 500) << false;
        QTest::newRow("text grid focused, wide") << QSize(1700, 400) << true;
    }

    void viewMatchesTheScreen()
    {
        QFETCH(QSize, window);
        QFETCH(bool, textFocused);
        TempFiles files;
        ScriptedUi ui;
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        host.resize(window);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* page = new TPageForm(&host, false, files.make("f.bin", pattern(5000)), ui);
        QTRY_VERIFY(page->BytesPerRow() > 8);
        // A pending edit, the cursor, and rows past the end of the file.
        page->GotoOffset(4000);
        page->recordByte(4003, uint8_t(~pattern(5000)[4003]));
        (textFocused ? page->TextGrid : page->BinGrid)->setFocus();
        QTRY_VERIFY((textFocused ? page->TextGrid : page->BinGrid)->hasFocus());
        QCoreApplication::processEvents();

        QImage view = page->RenderView()->convertToFormat(QImage::Format_RGB32);
        QCOMPARE(view.size(), QSize(page->BinGrid->width() + page->TextGrid->width(), page->BinGrid->height()));
        for (auto* grid : {page->BinGrid, page->TextGrid}) {
            QImage screen = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect area = cellArea(grid);
            QVERIFY(area.width() > 100 && area.height() > 100);
            if (!grid->hasFocus()) {
                // The outlined cursor cell is not filled, so its inside shows
                // what lay beneath: the grid's background, or the blank image.
                const int bytesPerRow = page->BytesPerRow();
                const int64_t cell = page->CursorOffset - page->TopOffset();
                const QRect inside
                    = grid->cellRect(int(cell % bytesPerRow) + 1, int(cell / bytesPerRow)).adjusted(1, 1, -1, -1);
                QPainter(&screen).fillRect(inside, Qt::black);
                QPainter(&view).fillRect(inside.translated(grid->pos()), Qt::black);
            }
            QCOMPARE(view.copy(area.translated(grid->pos())), screen.copy(area));
        }
    }

    // A byte that cannot be read ends the rendering with the file's failure
    // and leaves no painter state behind.
    void readFailureWhileRendering()
    {
        TempFiles files;
        ScriptedUi ui;
        FaultDriver drv;
        ScopedDriver scope(drv.loader());
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        host.resize(1000, 500);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* page = new TPageForm(&host, true, files.make("f.bin", pattern(300000)), ui);
        QTRY_VERIFY(page->BytesPerRow() > 8);
        page->GotoOffset(200000);
        page->File.imp().discardWindow();
        drv.fail("read", 1, -1, true);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("saved states")));
        QCOMPARE(failureOf([&] { page->RenderView(); }), QStringLiteral("file read error"));
    }
};

VEX_GUI_TEST_MAIN(TestRenderView)
#include "test_render_view.moc"
