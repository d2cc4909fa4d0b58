// What the cells of a file page show, and in which colours.
#include "gui_main.h"
#include "page_fixture.h"
#include "testfiles.h"

#include <QPalette>
#include <tuple>

using namespace testsupport;

namespace {

// The loop scans every pixel of r, inclusive of both edges, and stops at the first strongly red
// one. Thresholds rather than an exact colour decide what counts. An empty rectangle yields false.
bool hasRedText(const QImage& view, const QRect& r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = view.pixelColor(x, y);
            if (c.red() > 0xC0 && c.green() < 0x60 && c.blue() < 0x60)
                return true;
        }
    return false;
}

} // namespace

class PageDrawingTest : public QObject {
    Q_OBJECT

private slots:
    void addressOfARowAbove4GiB()
    {
        TempFiles t;
        ScriptedUi ui;
        // The sparse file reads as zeros, so only the address column carries information here.
        const auto path = t.makeSparse("big", (int64_t(1) << 32) + 0x20000);
        PageFixture f(path, ui);
        QVERIFY(f.shaped);
        // The top is set directly and off a 16-byte boundary; rows are then counted from that top,
        // so row 1 shows top + 16.
        f.page->TopPosition.setOffset((int64_t(1) << 32) + 0xABCD);
        // The address prints the high and low 32 bits as two 8-digit uppercase hex groups
        // separated by a space. The text grid's column 0 shows a single space instead.
        QCOMPARE(f.page->CellText(0, 0, true), QString("00000001 0000ABCD"));
        QCOMPARE(f.page->CellText(1, 0, true), QString("00000001 0000ABDD"));
        QCOMPARE(f.page->CellText(0, 0, false), QString(" "));
        QCOMPARE(f.page->CellText(0, 1, true), QString("00"));
    }

    // A file shorter than the view: the rows past its end keep their
    // addresses, their byte cells are empty and cannot take the cursor.
    void shortFile()
    {
        TempFiles t;
        ScriptedUi ui;
        // 20 bytes 0xA0–0xB3: row 0 is full, and row 1 holds B0–B3 in columns 1–4.
        std::vector<uint8_t> bytes(20);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(0xA0 + i);
        PageFixture f(t.make("f", bytes), ui);
        QVERIFY(f.shaped);
        TPageForm* p = f.page;
        const int rows = p->RowsShown();
        QVERIFY(rows >= 10);

        QCOMPARE(p->CellText(0, 0, true), QString("00000000 00000000"));
        QCOMPARE(p->CellText(1, 0, true), QString("00000000 00000010"));
        for (int c = 1; c <= 16; ++c)
            QCOMPARE(p->CellText(0, c, true), QString::number(0xA0 + c - 1, 16).toUpper());
        for (int c = 1; c <= 4; ++c)
            QCOMPARE(p->CellText(1, c, true), QString::number(0xB0 + c - 1, 16).toUpper());
        for (int c = 5; c <= 16; ++c) {
            QCOMPARE(p->CellText(1, c, true), QString());
            QCOMPARE(p->CellText(1, c, false), QString());
        }
        // The rows past the end still number on at r × 16 (row 2 shows 00000020), while their byte
        // and text cells stay empty.
        for (int r = 2; r < rows; ++r) {
            QCOMPARE(p->CellText(r, 0, true),
                     QStringLiteral("00000000 %1").arg(r * 16, 8, 16, QLatin1Char('0')).toUpper());
            for (int c = 1; c <= 16; ++c) {
                QCOMPARE(p->CellText(r, c, true), QString());
                QCOMPARE(p->CellText(r, c, false), QString());
            }
        }

        // Clicks on empty cells, in either grid, are refused.
        f.clickOffset(p->BinGrid, 5);
        QCOMPARE(p->CursorOffset, 5);
        // Each tuple is (grid, column, row). BinGridSelectCell must reject the same cells directly
        // as well.
        for (auto [grid, col, row] : {std::tuple{p->BinGrid, 5, 1}, std::tuple{p->BinGrid, 16, 1},
                                      std::tuple{p->TextGrid, 1, 2}, std::tuple{p->BinGrid, 3, rows - 1}}) {
            f.click(grid, col, row);
            QCOMPARE(p->CursorOffset, 5);
            QVERIFY(!p->BinGridSelectCell(grid, col, row));
        }
        // Text grid column 4 of row 1 is offset 16 + 3 = 19, the last byte, and is accepted.
        QVERIFY(p->BinGridSelectCell(p->TextGrid, 4, 1));
        QCOMPARE(p->CursorOffset, 19);

        // Painting the whole view on screen reads no byte past the end.
        p->BinGrid->repaint();
        p->TextGrid->repaint();
    }

    void byteTexts_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("text");
        // The text column shows the byte's character only where IsPrintable holds and '.'
        // otherwise. The character shown for 0x80 is U+20AC, not the Latin-1 control character.
        QTest::newRow("letter") << 0x41 << "41"
                                << "A";
        QTest::newRow("DEL") << 0x7F << "7F"
                             << ".";
        QTest::newRow("box drawing") << 0xB0 << "B0"
                                     << ".";
        QTest::newRow("a grave") << 0xE0 << "E0" << QString(QChar(0xE0));
        QTest::newRow("0xFF") << 0xFF << "FF"
                              << ".";
        QTest::newRow("ten") << 0x0A << "0A"
                             << ".";
        QTest::newRow("zero") << 0x00 << "00"
                              << ".";
        QTest::newRow("euro") << 0x80 << "80" << QString(QChar(0x20AC));
        QTest::newRow("space") << 0x20 << "20"
                               << " ";
    }
    void byteTexts()
    {
        QFETCH(int, byte);
        QFETCH(QString, hex);
        QFETCH(QString, text);
        TempFiles t;
        ScriptedUi ui;
        // The byte sits at offset 1 between zeros, so it is read from grid column 2 of row 0.
        PageFixture f(t.make("f", {0x00, uint8_t(byte), 0x00}), ui);
        QCOMPARE(f.page->CellText(0, 2, true), hex);
        QCOMPARE(f.page->CellText(0, 2, false), text);
    }

    void printableBytes()
    {
        for (int b = 0; b < 256; ++b) {
            // Printable bytes are 0x20–0x7E, 0x80–0xAF and 0xE0–0xFE; DEL, 0xB0–0xDF and 0xFF are
            // not. The failure message names the byte in hex.
            const bool expected = (b >= 0x20 && b <= 0x7E) || (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xFE);
            QVERIFY2(TPageForm::IsPrintable(uint8_t(b)) == expected, qPrintable(QString::number(b, 16)));
        }
    }

    void pendingEditShowsInBothGrids()
    {
        TempFiles t;
        ScriptedUi ui;
        PageFixture f(t.make("f", pattern(64)), ui);
        TPageForm* p = f.page;
        // A recorded byte shows in both grids before any commit; offset 3 appears in column 4.
        p->recordByte(3, 0x41);
        QCOMPARE(p->CellText(0, 4, true), QString("41"));
        QCOMPARE(p->CellText(0, 4, false), QString("A"));
    }

    void colours()
    {
        TempFiles t;
        ScriptedUi ui;
        PageFixture f(t.make("f", pattern(64)), ui);
        QVERIFY(f.shaped);
        QVERIFY(f.active);
        TPageForm* p = f.page;
        const QPalette pal = p->BinGrid->palette();
        const QColor highlight = pal.color(QPalette::Highlight);
        const QColor base = pal.color(QPalette::Base);
        // pale marks a pending edit's background and address marks the address column.
        const QColor pale(0xF7, 0xFB, 0xC0);
        const QColor address(0xE0, 0xF0, 0xF0);
        QVERIFY(highlight != base);

        // Cursor on offset 18 (row 1, column 3); pending edits at 5 and 18.
        p->recordByte(5, uint8_t(~pattern(64)[5]));
        p->recordByte(18, uint8_t(~pattern(64)[18]));
        f.clickOffset(p->BinGrid, 18);
        QCOMPARE(p->CursorOffset, 18);
        QVERIFY(p->BinGrid->hasFocus());

        auto view = p->RenderView();
        // RenderView returns both grids side by side in one image, so viewRect and background for
        // either grid index into it.
        QCOMPARE(view->width(), p->BinGrid->width() + p->TextGrid->width());
        // The edited byte away from the cursor: pale yellow with red text, in both grids.
        for (auto* g : {p->BinGrid, p->TextGrid}) {
            QCOMPARE(f.background(*view, g, 6, 0), pale);
            QVERIFY(hasRedText(*view, f.viewRect(g, 6, 0)));
            // Offset 6, column 7, has no edit and keeps the base colour.
            QCOMPARE(f.background(*view, g, 7, 0), base);
        }
        // The cursor: filled in the focused hex grid, only outlined in the text grid,
        // even though the byte has a pending edit.
        QCOMPARE(f.background(*view, p->BinGrid, 3, 1), highlight);
        const QRect textCursor = f.viewRect(p->TextGrid, 3, 1);
        // In the unfocused text grid the cursor is an outline: its corner pixels are highlight
        // while its background stays base.
        QCOMPARE(view->pixelColor(textCursor.topLeft()), highlight);
        QCOMPARE(view->pixelColor(textCursor.bottomRight()), highlight);
        QCOMPARE(f.background(*view, p->TextGrid, 3, 1), base);
        QVERIFY(!hasRedText(*view, f.viewRect(p->BinGrid, 3, 1)));
        // The address column, in the cursor's row too, and the text grid's fixed column.
        for (int r : {0, 1, 2}) {
            QCOMPARE(f.background(*view, p->BinGrid, 0, r), address);
            QCOMPARE(view->pixelColor(f.viewRect(p->TextGrid, 0, r).topLeft()), QColor(Qt::white));
        }
        // Past the end of the file.
        QCOMPARE(f.background(*view, p->BinGrid, 1, 4), base);
        QCOMPARE(f.background(*view, p->TextGrid, 16, p->RowsShown() - 1), base);

        // A click into the text grid takes the focus there: the two swap.
        f.clickOffset(p->TextGrid, 33);
        QVERIFY(p->TextGrid->hasFocus());
        QCOMPARE(p->CursorOffset, 33);
        view = p->RenderView();
        QCOMPARE(f.background(*view, p->TextGrid, 2, 2), highlight);
        const QRect hexCursor = f.viewRect(p->BinGrid, 2, 2);
        QCOMPARE(view->pixelColor(hexCursor.topLeft()), highlight);
        QCOMPARE(f.background(*view, p->BinGrid, 2, 2), base);
        // The old cursor byte is drawn as a pending edit again.
        QCOMPARE(f.background(*view, p->BinGrid, 3, 1), pale);
        QCOMPARE(f.background(*view, p->TextGrid, 3, 1), pale);
        QCOMPARE(f.background(*view, p->BinGrid, 0, 2), address);
    }
};

VEX_GUI_TEST_MAIN(PageDrawingTest)
#include "test_page_drawing.moc"
