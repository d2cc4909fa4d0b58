// The cursor of a file page: keys, clicks, GotoOffset, and the view following it.
#include "gui_main.h"
#include "page_fixture.h"
#include "testfiles.h"

#include <QScrollBar>
#include <QTableWidget>

using namespace testsupport;

namespace {

// Each fixture shapes the page to this many rows of 16 bytes, so one view spans 320 bytes. The
// PageDown and view-following expectations below are derived from that span.
constexpr int Rows = 20;

// Byte i of the small files: distinct, so the inspector shows which byte it reads.
std::vector<uint8_t> counting(size_t n)
{
    std::vector<uint8_t> v(n);
    // With 7 odd, i*7+3 taken modulo 256 never repeats within 256 consecutive offsets, so any byte
    // the inspector shows names its offset. For example, byte 5 is 38 and byte 19 is 136.
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 7 + 3);
    return v;
}

// The inspector's cell (3,1) holds the cursor byte as an unsigned decimal. A missing item yields
// an empty string, so the comparison fails instead of dereferencing null.
QString uint8Row(TPageForm* p) { return p->DataSG->item(3, 1) ? p->DataSG->item(3, 1)->text() : QString(); }

// The view is where SyncScrollBar puts it for the top offset.
void checkScrollBar(TPageForm* p)
{
    // The bar spans a fixed million steps whatever the file size, and the expected position is
    // truncated toward zero. For example, top 48 in a 4096-byte file gives 48 / 0.004096 =
    // 11718.75, which becomes 11718.
    QCOMPARE(p->ScrollBar1->sliderPosition(), int(double(p->TopOffset()) / (double(p->FileSize) / 1000000.0)));
}

} // namespace

class PageCursorTest : public QObject {
    Q_OBJECT

private slots:
    // In a 20-byte file with 16 columns, row 0 holds offsets 0–15 and row 1 holds 16–19, so the
    // whole file fits one view and the top stays 0 except under Ctrl+Down.
    void keysOnATwentyByteFile_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<qint64>("top");
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        // Down adds 16 (3 → 19) only when the result exists; 5 + 16 = 21 is past the last byte, so
        // the cursor stays. Up likewise needs a row above, so 17 → 1 works and 15 stays.
        QTest::newRow("Down from 3 to 19") << 3LL << int(Qt::Key_Down) << none << 19LL << 0LL;
        QTest::newRow("Down from 5 stays") << 5LL << int(Qt::Key_Down) << none << 5LL << 0LL;
        QTest::newRow("Up from 17 to 1") << 17LL << int(Qt::Key_Up) << none << 1LL << 0LL;
        QTest::newRow("Up from 15 stays") << 15LL << int(Qt::Key_Up) << none << 15LL << 0LL;
        // End goes to the row's last existing byte: 15 in the full row 0, 19 in the short row 1.
        // Home goes to the row start (19 → 16), and Ctrl+End and Ctrl+Home go to the file's ends.
        QTest::newRow("End from 17 to 19") << 17LL << int(Qt::Key_End) << none << 19LL << 0LL;
        QTest::newRow("End from 2 to 15") << 2LL << int(Qt::Key_End) << none << 15LL << 0LL;
        QTest::newRow("Ctrl+End") << 2LL << int(Qt::Key_End) << ctrl << 19LL << 0LL;
        QTest::newRow("Home from 19 to 16") << 19LL << int(Qt::Key_Home) << none << 16LL << 0LL;
        QTest::newRow("Ctrl+Home") << 19LL << int(Qt::Key_Home) << ctrl << 0LL << 0LL;
        QTest::newRow("Left at 0 stays") << 0LL << int(Qt::Key_Left) << none << 0LL << 0LL;
        QTest::newRow("Left") << 16LL << int(Qt::Key_Left) << none << 15LL << 0LL;
        QTest::newRow("Right at the last byte stays") << 19LL << int(Qt::Key_Right) << none << 19LL << 0LL;
        QTest::newRow("Right") << 15LL << int(Qt::Key_Right) << none << 16LL << 0LL;
        // Shift, Alt and Ctrl on arrows and on End leave the cursor where it is. Ctrl combined
        // with Shift or Alt on Home and End still acts as Ctrl+Home and Ctrl+End.
        QTest::newRow("Shift+Right") << 4LL << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 4LL
                                     << 0LL;
        QTest::newRow("Alt+Down") << 3LL << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier) << 3LL << 0LL;
        QTest::newRow("Shift+End") << 3LL << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 3LL << 0LL;
        QTest::newRow("Ctrl+Shift+Home") << 19LL << int(Qt::Key_Home)
                                         << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << 0LL
                                         << 0LL;
        QTest::newRow("Ctrl+Alt+End") << 0LL << int(Qt::Key_End)
                                      << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << 19LL << 0LL;
        QTest::newRow("Ctrl+Right") << 4LL << int(Qt::Key_Right) << ctrl << 4LL << 0LL;
        // A page of 320 bytes overshoots both ends of this file, so the cursor clamps to the last
        // byte or to offset 0 rather than staying put.
        QTest::newRow("Page Down clamps") << 3LL << int(Qt::Key_PageDown) << none << 19LL << 0LL;
        QTest::newRow("Page Up clamps") << 19LL << int(Qt::Key_PageUp) << none << 0LL << 0LL;
        // Ctrl+Down moves the view by one row (top 0 → 16) and leaves the cursor at 5, even though
        // 5 is then above the view. Ctrl+Up at top 0 has nowhere to go.
        QTest::newRow("Ctrl+Down scrolls only") << 5LL << int(Qt::Key_Down) << ctrl << 5LL << 16LL;
        QTest::newRow("Ctrl+Up at the top") << 5LL << int(Qt::Key_Up) << ctrl << 5LL << 0LL;
        QTest::newRow("other key") << 6LL << int(Qt::Key_F5) << none << 6LL << 0LL;
    }
    void keysOnATwentyByteFile()
    {
        QFETCH(qint64, start);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, mods);
        QFETCH(qint64, expected);
        QFETCH(qint64, top);
        TempFiles t;
        ScriptedUi ui;
        const auto bytes = counting(20);
        // The arguments are a writable page, 16 bytes per row and Rows rows. The shaped flag
        // confirms that layout took effect before offsets are mapped to cells.
        PageFixture f(t.make("f", bytes), ui, false, 16, Rows);
        QVERIFY(f.shaped);
        TPageForm* p = f.page;
        f.clickOffset(p->BinGrid, start);
        QCOMPARE(p->CursorOffset, start);
        QCOMPARE(uint8Row(p), QString::number(bytes[size_t(start)]));

        QTest::keyClick(p->BinGrid, Qt::Key(key), mods);
        QCOMPARE(p->CursorOffset, expected);
        QCOMPARE(p->TopOffset(), top);
        QCOMPARE(uint8Row(p), QString::number(bytes[size_t(expected)]));
        // No key in the table, including F5 and the modified arrows, may be taken as typing into
        // the byte.
        QVERIFY(!p->Edits.hasEdits());

        // The text grid moves the cursor the same way.
        p->TopPosition.setOffset(0);
        f.clickOffset(p->TextGrid, start);
        QCOMPARE(p->CursorOffset, start);
        QTest::keyClick(p->TextGrid, Qt::Key(key), mods);
        QCOMPARE(p->CursorOffset, expected);
        QVERIFY(!p->Edits.hasEdits());
    }

    // At offset 0 these keys keep the cursor; when the view was scrolled
    // away they bring it back to the top.
    void keysAtTheStartBringTheViewBack_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Left") << int(Qt::Key_Left);
        QTest::newRow("Up") << int(Qt::Key_Up);
        QTest::newRow("Page Up") << int(Qt::Key_PageUp);
        QTest::newRow("Home") << int(Qt::Key_Home);
    }
    void keysAtTheStartBringTheViewBack()
    {
        QFETCH(int, key);
        TempFiles t;
        ScriptedUi ui;
        // The first key press, at offset 0 and top 0, must change nothing. Three Ctrl+Down presses
        // then scroll 3 × 16 = 48 bytes with the cursor left above the view. The same key, though
        // the cursor cannot move, must return the top to 0.
        PageFixture f(t.make("f", pattern(4096)), ui, false, 16, Rows);
        QVERIFY(f.shaped);
        TPageForm* p = f.page;
        QTest::keyClick(p->BinGrid, Qt::Key(key));
        QCOMPARE(p->CursorOffset, 0);
        QCOMPARE(p->TopOffset(), 0);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(p->BinGrid, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(p->TopOffset(), 48);
        checkScrollBar(p);
        QTest::keyClick(p->BinGrid, Qt::Key(key));
        QCOMPARE(p->CursorOffset, 0);
        QCOMPARE(p->TopOffset(), 0);
        checkScrollBar(p);
    }

    void ctrlEndOnAFileAbove4GiB()
    {
        TempFiles t;
        ScriptedUi ui;
        // The size is 5 GiB + 123, so the last byte is at 5 GiB + 122: row 335544327, byte column
        // 10. Expected top = (335544327 − 19) × 16 = 5368708928, which puts that row last in the
        // 20-row view.
        const int64_t size = (int64_t(5) << 30) + 123;
        const auto path = t.makeSparse("big", size);
        // A nonzero last byte in the otherwise sparse file shows that the cell and the inspector
        // really read it: 0xC3 is 195 in decimal.
        writeAt(path, size - 1, {0xC3});
        PageFixture f(path, ui, false, 16, Rows);
        QVERIFY(f.shaped);
        TPageForm* p = f.page;
        QTest::keyClick(p->BinGrid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(p->CursorOffset, size - 1);
        // The cursor's row is the last row shown, rows starting at multiples of 16.
        QCOMPARE(p->TopOffset() % 16, 0);
        QCOMPARE(p->TopOffset(), ((size - 1) / 16 - Rows + 1) * 16);
        // Grid column 0 holds the address, so a byte's grid column is its position in the row plus
        // one.
        QCOMPARE(p->CellOffset(Rows - 1, int((size - 1) % 16) + 1), size - 1);
        QCOMPARE(p->CellText(Rows - 1, int((size - 1) % 16) + 1, true), QString("C3"));
        QCOMPARE(uint8Row(p), QString("195"));
        checkScrollBar(p);
        // And back with Ctrl+Home.
        QTest::keyClick(p->BinGrid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(p->CursorOffset, 0);
        QCOMPARE(p->TopOffset(), 0);
    }

    // The thumb that the page sets itself is not taken for a drag, while the
    // scroll bar's own actions still move the view.
    void scrollBarOnAFileAbove4GiB()
    {
        TempFiles t;
        ScriptedUi ui;
        const int64_t size = (int64_t(5) << 30) + 123;
        PageFixture f(t.makeSparse("big", size), ui, false, 16, Rows);
        QVERIFY(f.shaped);
        TPageForm* p = f.page;
        // GotoOffset makes the target's row the first shown, so the top is the target rounded down
        // to 16: 3 GiB + 0x12340.
        const int64_t target = (int64_t(3) << 30) + 0x12345;
        p->GotoOffset(target);
        QCOMPARE(p->TopOffset(), target / 16 * 16);
        checkScrollBar(p);
        QTest::keyClick(p->BinGrid, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(p->TopOffset(), target / 16 * 16 + 16);

        // The scroll bar's own actions move the view by rows; a single step adds 16 bytes, like
        // Ctrl+Down.
        p->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(p->TopOffset(), target / 16 * 16 + 32);
        // SliderToMaximum puts the last byte's row at the top of the view, unlike Ctrl+End, which
        // puts it at the bottom.
        p->ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(p->TopOffset(), (size - 1) / 16 * 16);
        const int64_t before = p->TopOffset();
        // Half of 1000000 aims at about size/2, so d is roughly −2.5 GiB. C++ division truncates
        // toward zero, and d/16*16 keeps the new top on a row boundary: 5368709232 − 2684354608 =
        // 2684354624.
        p->ScrollBar1->setSliderPosition(500000); // a thumb drag
        const int64_t d = int64_t(500000 * (double(size) / 1000000.0) - double(before));
        QCOMPARE(p->TopOffset(), before + d / 16 * 16);
        checkScrollBar(p);
        // None of the scrolling above moves the cursor.
        QCOMPARE(p->CursorOffset, target);
    }

    void viewFollowsTheCursorBackIntoView()
    {
        TempFiles t;
        ScriptedUi ui;
        PageFixture f(t.make("f", pattern(4096)), ui, false, 16, Rows);
        QVERIFY(f.shaped);
        TPageForm* p = f.page;

        // Scrolled out of the top: Right makes the cursor's row the first row.
        p->GotoOffset(0x205);
        QCOMPARE(p->TopOffset(), 0x200);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(p->BinGrid, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(p->TopOffset(), 0x230);
        QCOMPARE(p->CursorOffset, 0x205);
        QTest::keyClick(p->BinGrid, Qt::Key_Right);
        QCOMPARE(p->CursorOffset, 0x206);
        QCOMPARE(p->TopOffset(), 0x200);
        checkScrollBar(p);

        // Scrolled out of the bottom: Left makes it the last row.
        p->GotoOffset(0x400);
        // 25 Ctrl+Up presses give 0x400 − 400 = 0x270, so the view covers 0x270–0x3AF and the
        // cursor is below it. Left reaches 0x3FF, in row 0x3F, and the top becomes (0x3F − 19) ×
        // 16 = 0x2C0.
        for (int i = 0; i < 25; ++i)
            QTest::keyClick(p->BinGrid, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(p->TopOffset(), 0x400 - 25 * 16);
        QCOMPARE(p->CursorOffset, 0x400);
        QTest::keyClick(p->BinGrid, Qt::Key_Left);
        QCOMPARE(p->CursorOffset, 0x3FF);
        QCOMPARE(p->TopOffset(), (0x3FF / 16 - Rows + 1) * 16);
        checkScrollBar(p);

        // A cursor inside the view moves without scrolling.
        const int64_t top = p->TopOffset();
        // Up from 0x3FF to 0x3EF stays inside 0x2C0–0x3FF, so the top is unchanged.
        QTest::keyClick(p->BinGrid, Qt::Key_Up);
        QCOMPARE(p->CursorOffset, 0x3EF);
        QCOMPARE(p->TopOffset(), top);
    }

    void pageDownNearTheEnd()
    {
        TempFiles t;
        ScriptedUi ui;
        const int64_t size = 4096 + 7;
        PageFixture f(t.make("f", pattern(size_t(size))), ui, false, 16, Rows);
        QVERIFY(f.shaped);
        TPageForm* p = f.page;
        // With 16 columns and 20 rows a page is 320 bytes; every expected offset below is built
        // from it.
        const int bpp = p->BytesPerPage();
        QCOMPARE(bpp, 16 * Rows);
        // The cursor in the last row of a view that ends before the last byte's row.
        p->GotoOffset(size - bpp - 40);
        const int64_t top = p->TopOffset();
        const int64_t start = top + bpp - 5;
        f.clickOffset(p->BinGrid, start);
        QCOMPARE(p->CursorOffset, start);
        QCOMPARE(p->TopOffset(), top);
        QVERIFY(start + bpp >= size - 1);

        QTest::keyClick(p->BinGrid, Qt::Key_PageDown);
        QCOMPARE(p->CursorOffset, size - 1);
        // PageDown clamps to 4102, whose row 256 is shown last: top = (256 − 19) × 16 = 3792.
        // PageUp from there subtracts a whole page: 4102 − 320 = 3782.
        QCOMPARE(p->TopOffset(), ((size - 1) / 16 - Rows + 1) * 16);
        // Again: it stays, and so does the view.
        QTest::keyClick(p->BinGrid, Qt::Key_PageDown);
        QCOMPARE(p->CursorOffset, size - 1);
        QCOMPARE(p->TopOffset(), ((size - 1) / 16 - Rows + 1) * 16);
        QTest::keyClick(p->BinGrid, Qt::Key_PageUp);
        QCOMPARE(p->CursorOffset, size - 1 - bpp);
    }

    // A resize keeps the top offset even when it is then off the new row
    // width; Home counts rows from offset 0 and scrolls up to the cursor.
    void homeAfterAResize()
    {
        TempFiles t;
        ScriptedUi ui;
        PageFixture f(t.make("f", pattern(4096)), ui, false, 16, Rows);
        QVERIFY(f.shaped);
        TPageForm* p = f.page;
        p->GotoOffset(0x101);
        QCOMPARE(p->TopOffset(), 0x100);
        // Reshaping to 13 columns keeps top 256 although 256 = 19 × 13 + 9 is not a row start
        // under the new width.
        QVERIFY(f.shape(13, Rows));
        QCOMPARE(p->TopOffset(), 0x100);
        QCOMPARE(p->CursorOffset, 0x101);
        // Home rounds from offset 0: 257 / 13 × 13 = 247. Because 247 is above the kept top, the
        // view scrolls up to it. End then adds 12 to reach 259.
        QTest::keyClick(p->BinGrid, Qt::Key_Home);
        QCOMPARE(p->CursorOffset, 0x101 / 13 * 13);
        QCOMPARE(p->TopOffset(), 0x101 / 13 * 13);
        checkScrollBar(p);
        QTest::keyClick(p->BinGrid, Qt::Key_End);
        QCOMPARE(p->CursorOffset, 0x101 / 13 * 13 + 12);
    }

    void tabKeepsTheFocus()
    {
        TempFiles t;
        ScriptedUi ui;
        PageFixture f(t.make("f", pattern(100)), ui, false, 16, Rows);
        // active rather than shaped is checked here because the test needs the page to own
        // keyboard focus.
        QVERIFY(f.active);
        TPageForm* p = f.page;
        QVERIFY(p->BinGrid->hasFocus());
        // Tab and Backtab must neither move the focus out of the hex grid, nor move the cursor,
        // nor record an edit.
        QTest::keyClick(p->BinGrid, Qt::Key_Tab);
        QVERIFY(p->BinGrid->hasFocus());
        QTest::keyClick(p->BinGrid, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(p->BinGrid->hasFocus());
        QCOMPARE(p->CursorOffset, 0);
        QVERIFY(!p->Edits.hasEdits());
    }

    void clicks()
    {
        TempFiles t;
        ScriptedUi ui;
        // Distinct byte values let the inspector check below tell which byte a click chose.
        const auto bytes = counting(4096);
        PageFixture f(t.make("f", bytes), ui, false, 16, Rows);
        QVERIFY(f.shaped);
        TPageForm* p = f.page;
        p->GotoOffset(0x100);
        // A byte in the last row: the cursor moves, the view does not.
        f.click(p->BinGrid, 4, Rows - 1);
        QCOMPARE(p->CursorOffset, 0x100 + 16 * (Rows - 1) + 3);
        QCOMPARE(p->TopOffset(), 0x100);
        QCOMPARE(uint8Row(p), QString::number(bytes[size_t(p->CursorOffset)]));
        // In the text grid, column 16 is also the row's sixteenth byte (column 0 is fixed), so row
        // 2 gives 0x100 + 32 + 15.
        f.click(p->TextGrid, 16, 2);
        QCOMPARE(p->CursorOffset, 0x100 + 32 + 15);
        QCOMPARE(p->TopOffset(), 0x100);
        // The address column and the text grid's fixed column refuse.
        f.click(p->BinGrid, 0, 5);
        QCOMPARE(p->CursorOffset, 0x100 + 32 + 15);
        f.click(p->TextGrid, 0, 5);
        QCOMPARE(p->CursorOffset, 0x100 + 32 + 15);
        // A click on the byte the grid still holds as current after the keys moved away.
        f.click(p->BinGrid, 1, 0);
        QTest::keyClick(p->BinGrid, Qt::Key_Right);
        QCOMPARE(p->CursorOffset, 0x101);
        // After Right, a click on the cell the grid still holds as current must move the cursor
        // even though the grid sees no cell change.
        f.click(p->BinGrid, 1, 0);
        QCOMPARE(p->CursorOffset, 0x100);
    }

    void drag()
    {
        TempFiles t;
        ScriptedUi ui;
        PageFixture f(t.make("f", pattern(100)), ui, false, 16, Rows);
        TPageForm* p = f.page;
        auto* g = p->BinGrid;
        // cellRect takes (column, row): column 2 of row 0 is offset 1, and column 5 of row 1 is 16
        // + 4 = 20.
        QTest::mousePress(g, Qt::LeftButton, {}, g->cellRect(2, 0).center());
        QCOMPARE(p->CursorOffset, 1);
        QTest::mouseMove(g, g->cellRect(5, 1).center());
        QCOMPARE(p->CursorOffset, 20);
        // Past the end of the file: the cursor stays on the last byte it reached.
        QTest::mouseMove(g, g->cellRect(9, 6).center());
        QCOMPARE(p->CursorOffset, 20);
        QTest::mouseRelease(g, Qt::LeftButton, {}, g->cellRect(9, 6).center());
        QCOMPARE(p->TopOffset(), 0);
    }

    void gotoOffsetAtAndPastTheEnd_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("target");
        // For size 1000 the last byte 999 sits at top 992, column 7, which is grid column 8. For
        // size 1024 it fills the row: top 1008, grid column 16.
        QTest::newRow("last byte") << 1000LL << 999LL;
        QTest::newRow("past the end") << 1000LL << 1100LL;
        QTest::newRow("last byte, full row") << 1024LL << 1023LL;
        // In a one-byte file, target 100 clamps to offset 0 with top 0.
        QTest::newRow("1-byte file") << 1LL << 100LL;
        QTest::newRow("above 4 GiB") << (5LL << 30) + 9 << (5LL << 30) + 9 + 100;
    }
    void gotoOffsetAtAndPastTheEnd()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, target);
        TempFiles t;
        ScriptedUi ui;
        const auto path = t.makeSparse("f", size);
        // 0x5A, 90 in decimal, marks the last byte so the cell and inspector checks can tell it
        // from the sparse zeros.
        writeAt(path, size - 1, {0x5A});
        PageFixture f(path, ui, false, 16, Rows);
        QVERIFY(f.shaped);
        TPageForm* p = f.page;
        p->GotoOffset(target);
        QCOMPARE(p->CursorOffset, size - 1);
        // Unlike Ctrl+End, GotoOffset makes the last byte's row the first row shown.
        QCOMPARE(p->TopOffset(), (size - 1) / 16 * 16);
        QCOMPARE(p->CellOffset(0, int((size - 1) % 16) + 1), size - 1);
        QCOMPARE(p->CellText(0, int((size - 1) % 16) + 1, true), QString("5A"));
        QCOMPARE(uint8Row(p), QString("90"));
        checkScrollBar(p);
        // Keys still work from there.
        QTest::keyClick(p->BinGrid, Qt::Key_Home);
        QCOMPARE(p->CursorOffset, (size - 1) / 16 * 16);
    }
};

VEX_GUI_TEST_MAIN(PageCursorTest)
#include "test_page_cursor.moc"
