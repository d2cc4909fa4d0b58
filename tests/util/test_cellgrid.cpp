// The cell grid on its own: callbacks, refusals, Tab, and failures that
// escape its owner's handlers.
#include "gui_main.h"
#include "util/cellgrid.h"
#include "util/error.h"

#include <QtTest>

using QV::util::CellGrid;

namespace {
// Five 20-pixel columns and three 10-pixel rows exactly fill the 100 x 30 widget, so a point maps
// to column x / 20 and row y / 10.
struct Grid {
    testsupport::FailureLog log{true}; // outlives the grid
    CellGrid grid;
    Grid()
    {
        grid.setColCount(5);
        grid.setRowCount(3);
        for (int c = 0; c < 5; ++c)
            grid.setColWidth(c, 20);
        grid.setDefaultRowHeight(10);
        grid.resize(100, 30);
    }
};
} // namespace

class TestCellGrid : public QObject {
    Q_OBJECT
private slots:
    void paintFailureIsReportedOnceUntilAPaintSucceeds()
    {
        Grid g;
        bool failing = true;
        // The flag lets each paint fail or succeed on demand.
        g.grid.drawCell = [&](QPainter&, int, int, const QRect&, bool) {
            if (failing)
                throw QV::util::Error("file read error");
        };
        for (int i = 0; i < 3; ++i) {
            g.grid.grab(); // paints
            QCoreApplication::processEvents();
        }
        // Three failing paints produce a single report.
        QCOMPARE(g.log.failures, QStringList{"file read error"});
        failing = false;
        g.grid.grab();
        failing = true;
        // The successful paint in between re-arms the report, so this failure is logged as the
        // second.
        g.grid.grab();
        QCoreApplication::processEvents();
        QCOMPARE(g.log.failures.size(), 2);
    }

    void keysClicksAndRefusals()
    {
        Grid g;
        QList<int> keys;
        QString typed;
        g.grid.keyDown = [&](int key, Qt::KeyboardModifiers) { keys << key; };
        g.grid.keyPress = [&](QChar c) { typed += c; };
        // Refusing column 3 lets the test show that a refused click leaves the current cell where
        // it was.
        g.grid.selectCell = [&](int col, int) { return col != 3; };
        g.grid.show();
        QVERIFY(QTest::qWaitForWindowActive(&g.grid));
        QTest::keyClick(&g.grid, Qt::Key_Tab);
        QTest::keyClick(&g.grid, Qt::Key_A);
        QTest::keyClick(&g.grid, Qt::Key_Delete);
        QTest::keyClick(&g.grid, Qt::Key_Right);
        QCOMPARE(keys, (QList<int>{Qt::Key_Tab, Qt::Key_A, Qt::Key_Delete, Qt::Key_Right}));
        // Tab and A reach keyPress as characters, while Delete and Right reach only keyDown.
        QCOMPARE(typed, QStringLiteral("\ta"));
        QVERIFY(g.grid.hasFocus()); // Tab moved nothing

        QTest::mouseClick(&g.grid, Qt::LeftButton, {}, QPoint(45, 15)); // column 2, row 1
        QCOMPARE(g.grid.col(), 2);
        QCOMPARE(g.grid.row(), 1);
        QTest::mouseClick(&g.grid, Qt::LeftButton, {}, QPoint(65, 5)); // column 3 refuses
        QCOMPARE(g.grid.col(), 2);
        QTest::mouseClick(&g.grid, Qt::LeftButton, {}, QPoint(5, 5)); // the fixed column never becomes current
        QCOMPARE(g.grid.col(), 2);
    }

    void aFailingKeyHandlerIsReportedAndTheGridGoesOn()
    {
        Grid g;
        int calls = 0;
        // Only the first call throws, so the second Down shows that the grid still delivers keys
        // after a failure.
        g.grid.keyDown = [&](int, Qt::KeyboardModifiers) {
            if (++calls == 1)
                throw QV::util::Error("file seek error");
        };
        g.grid.show();
        QVERIFY(QTest::qWaitForWindowActive(&g.grid));
        QTest::keyClick(&g.grid, Qt::Key_Down);
        QTest::keyClick(&g.grid, Qt::Key_Down);
        QCOMPARE(calls, 2);
        // The failure is logged once, with the handler's text.
        QCOMPARE(g.log.failures, QStringList{"file seek error"});
    }
};

VEX_GUI_TEST_MAIN(TestCellGrid)
#include "test_cellgrid.moc"
