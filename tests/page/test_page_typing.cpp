// Typing over the cursor byte: hex digits, characters, read-only pages, and
// the data inspector following the typed bytes.
#include "gui_main.h"
#include "page/inspector.h"
#include "page_fixture.h"
#include "testfiles.h"

#include <QInputMethodEvent>
#include <QTableWidget>

using namespace testsupport;

namespace {

// A page over eight 0x41 bytes, the cursor on byte 2 of one of its grids.
struct OnByteTwo {
    // Members are built in declaration order, so files and bytes exist before path is made from
    // them, path exists before the fixture f, and f exists before p and grid read its page.
    TempFiles files;
    ScriptedUi ui;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(8, 0x41);
    std::string path = files.make("f", bytes);
    PageFixture f{path, ui};
    TPageForm* p = f.page;
    QV::util::CellGrid* grid;
    // hexGrid selects BinGrid, and otherwise TextGrid; the click then puts the cursor on offset 2
    // through that grid.
    explicit OnByteTwo(bool hexGrid)
        : grid(hexGrid ? p->BinGrid : p->TextGrid)
    {
        f.clickOffset(grid, 2);
    }
};

} // namespace

class PageTypingTest : public QObject {
    Q_OBJECT

private slots:
    // Each hex digit shifts the byte left by one digit and keeps the low eight bits, and letters
    // other than a to f are ignored. For "three digits" the byte goes 0x00, 0x01, 0x12, 0x23.
    void hexDigits_data()
    {
        QTest::addColumn<int>("fileByte");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("expected");
        QTest::newRow("A b G over 12") << 0x12 << "AbG" << 0xAB;
        QTest::newRow("A over 12") << 0x12 << "A" << 0x2A;
        QTest::newRow("back to the file's value") << 0x12 << "12" << 0x12;
        QTest::newRow("back to a high value") << 0xE9 << "e9" << 0xE9;
        QTest::newRow("three digits") << 0x00 << "123" << 0x23;
        QTest::newRow("upper and lower case") << 0x00 << "fF" << 0xFF;
        QTest::newRow("digits 0 and 9") << 0x55 << "90" << 0x90;
        // None of x, y, z, !, g, space or G is a hex digit, so the byte stays 0x12 and, on a
        // writable page, nothing beeps.
        QTest::newRow("no hex digit") << 0x12 << "xyz!g G" << 0x12;
    }
    void hexDigits()
    {
        QFETCH(int, fileByte);
        QFETCH(QString, keys);
        QFETCH(int, expected);
        TempFiles t;
        ScriptedUi ui;
        const std::vector<uint8_t> bytes{0x77, uint8_t(fileByte), 0x66, 0x55};
        const auto path = t.make("f", bytes);
        PageFixture f(path, ui);
        TPageForm* p = f.page;
        // Offset 1 sits in row 0, column 2, since byte columns start at 1.
        f.clickOffset(p->BinGrid, 1);
        QTest::keyClicks(p->BinGrid, keys);
        // Hex typing never moves the cursor.
        QCOMPARE(p->CursorOffset, 1);
        QCOMPARE(p->effectiveByte(1), uint8_t(expected));
        QCOMPARE(p->CellText(0, 2, true), QStringLiteral("%1").arg(expected, 2, 16, QLatin1Char('0')).toUpper());
        // Typing the file's own value ends with no edit at all.
        QCOMPARE(p->Edits.hasEdits(), expected != fileByte);
        QCOMPARE(p->isEdited(1), expected != fileByte);
        QCOMPARE(p->DataSG->item(3, 1)->text(), QString::number(expected));
        QCOMPARE(ui.beeps, 0);
        // Typing changes only the page's pending edits, never the file.
        QVERIFY(readAll(path) == bytes);
    }

    void hexDigitsGoOnThroughTheSameByte()
    {
        TempFiles t;
        ScriptedUi ui;
        // Without a click the cursor starts on offset 0.
        PageFixture f(t.make("f", {0x12, 0x34}), ui);
        TPageForm* p = f.page;
        QTest::keyClicks(p->BinGrid, "A");
        QCOMPARE(p->effectiveByte(0), uint8_t(0x2A));
        QTest::keyClicks(p->BinGrid, "b");
        QCOMPARE(p->effectiveByte(0), uint8_t(0xAB));
        QTest::keyClicks(p->BinGrid, "G");
        QCOMPARE(p->effectiveByte(0), uint8_t(0xAB));
        QCOMPARE(p->CursorOffset, 0);
        // Moving on and typing there leaves the first edit alone.
        QTest::keyClick(p->BinGrid, Qt::Key_Right);
        // After the Right key, '5' over 0x34 gives 0x45, a second edit.
        QTest::keyClicks(p->BinGrid, "5");
        QCOMPARE(editsOf(p), (Edits{{0, 0xAB}, {1, 0x45}}));
        // Typing the file's value back removes only that edit.
        QTest::keyClicks(p->BinGrid, "34");
        QCOMPARE(editsOf(p), (Edits{{0, 0xAB}}));
        QTest::keyClick(p->BinGrid, Qt::Key_Left);
        // 0xAB then '1' and '2' gives 0xB1, then 0x12, the file's value again.
        QTest::keyClicks(p->BinGrid, "12");
        QVERIFY(!p->Edits.hasEdits());
    }

    void textGrid_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::addColumn<QString>("text");
        // The text's low byte is typed, and -1 marks rows where that byte equals the file's 0x41
        // or where nothing is typed. The cursor steps right after typing, except on the last byte
        // 7 and for Delete.
        QTest::addColumn<int>("expected"); // -1: no edit
        QTest::addColumn<int>("cursor");
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        // The file holds 0x41 everywhere; 8 bytes.
        QTest::newRow("A over 0x41") << 2 << int(Qt::Key_A) << none << "A" << -1 << 3;
        QTest::newRow("B over 0x41") << 2 << int(Qt::Key_B) << none << "B" << 0x42 << 3;
        QTest::newRow("e acute") << 2 << int(Qt::Key_Eacute) << none << QString(QChar(0xE9)) << 0xE9 << 3;
        // U+20AC keeps only its low byte 0xAC.
        QTest::newRow("euro sign keeps its low byte") << 2 << 0 << none << QString(QChar(0x20AC)) << 0xAC << 3;
        QTest::newRow("Enter") << 2 << int(Qt::Key_Return) << none << "\r" << 0x0D << 3;
        QTest::newRow("Tab") << 2 << int(Qt::Key_Tab) << none << "\t" << 0x09 << 3;
        QTest::newRow("Backspace") << 2 << int(Qt::Key_Backspace) << none << "\b" << 0x08 << 3;
        QTest::newRow("Escape") << 2 << int(Qt::Key_Escape) << none << "\x1b" << 0x1B << 3;
        QTest::newRow("Ctrl+A") << 2 << int(Qt::Key_A) << ctrl << "\x01" << 0x01 << 3;
        // Ctrl+A still types 0x01 even when the key event carries no text.
        QTest::newRow("Ctrl+A without text") << 2 << int(Qt::Key_A) << ctrl << "" << 0x01 << 3;
        QTest::newRow("Delete types nothing") << 2 << int(Qt::Key_Delete) << none << "\x7f" << -1 << 2;
        QTest::newRow("last byte: the cursor stays") << 7 << int(Qt::Key_Z) << none << "Z" << 0x5A << 7;
        QTest::newRow("last byte, its own value") << 7 << int(Qt::Key_A) << none << "A" << -1 << 7;
    }
    void textGrid()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, mods);
        QFETCH(QString, text);
        QFETCH(int, expected);
        QFETCH(int, cursor);
        TempFiles t;
        ScriptedUi ui;
        const std::vector<uint8_t> bytes(8, 0x41);
        const auto path = t.make("f", bytes);
        PageFixture f(path, ui);
        QVERIFY(f.active);
        TPageForm* p = f.page;
        f.clickOffset(p->TextGrid, start);
        // Focus is checked before and after, so typing never takes it out of the text grid.
        QVERIFY(p->TextGrid->hasFocus());
        QTest::sendKeyEvent(QTest::Click, p->TextGrid, Qt::Key(key), text, mods);
        if (expected < 0) {
            QVERIFY(!p->Edits.hasEdits());
        } else {
            QCOMPARE(editsOf(p), (Edits{{start, uint8_t(expected)}}));
        }
        QCOMPARE(p->CursorOffset, cursor);
        QVERIFY(p->TextGrid->hasFocus());
        // The inspector shows the cursor's byte, the typed one on the last byte.
        QCOMPARE(p->DataSG->item(3, 1)->text(), QString::number(p->effectiveByte(cursor)));
        QVERIFY(readAll(path) == bytes);
    }

    void readOnlyPageBeeps()
    {
        TempFiles t;
        ScriptedUi ui;
        const auto bytes = pattern(64);
        const auto path = t.make("f", bytes);
        PageFixture f(path, ui, true);
        TPageForm* p = f.page;
        QVERIFY(p->ReadOnly);
        // On a read-only page every typed key beeps once, even 'x', which a writable hex grid
        // ignores silently, and the cursor stays.
        QTest::keyClicks(p->BinGrid, "5");
        QCOMPARE(ui.beeps, 1);
        QTest::keyClicks(p->BinGrid, "x");
        QCOMPARE(ui.beeps, 2);
        QCOMPARE(p->CursorOffset, 0);
        f.clickOffset(p->TextGrid, 0);
        QTest::keyClicks(p->TextGrid, "q");
        QCOMPARE(ui.beeps, 3);
        QTest::sendKeyEvent(QTest::Click, p->TextGrid, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
        QCOMPARE(ui.beeps, 4);
        QCOMPARE(p->CursorOffset, 0);
        QVERIFY(!p->Edits.hasEdits());
        // The cursor keys work as on any page, and make no sound.
        QTest::keyClick(p->TextGrid, Qt::Key_Right);
        QTest::keyClick(p->BinGrid, Qt::Key_Down);
        QCOMPARE(p->CursorOffset, 17);
        QCOMPARE(ui.beeps, 4);
        QVERIFY(!p->Edits.hasEdits());
        QVERIFY(readAll(path) == bytes);
    }

    void inspectorShowsOffsetZeroAtCreation_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ten bytes") << QByteArray("\x10\x20\x30\x00\xff\xfe\x01\x02\x03\x04", 10);
        QTest::newRow("three bytes") << QByteArray("\xff\x01\x80", 3);
    }
    void inspectorShowsOffsetZeroAtCreation()
    {
        QFETCH(QByteArray, bytes);
        TempFiles t;
        ScriptedUi ui;
        PageFixture f(t.make("f", std::vector<uint8_t>(bytes.begin(), bytes.end())), ui);
        TPageForm* p = f.page;
        // The inspector reads eight bytes from the cursor; a shorter file leaves the rest of the
        // value-initialized sample at zero, as in the three-byte row.
        QV::inspector::Sample s{};
        for (int i = 0; i < bytes.size() && i < 8; ++i)
            s[size_t(i)] = uint8_t(bytes[i]);
        const auto rows = QV::inspector::rows(s, QV::inspector::Regional::system());
        // One header row plus 21 value rows, each matching the rows function for the same sample
        // and the system's regional settings.
        QCOMPARE(p->DataSG->rowCount(), 22);
        QCOMPARE(cell(p->DataSG, 0, 0), QString("Type"));
        QCOMPARE(cell(p->DataSG, 0, 1), QString("Value"));
        for (int r = 1; r <= 21; ++r) {
            QCOMPARE(cell(p->DataSG, r, 0), rows[size_t(r - 1)].type);
            QCOMPARE(cell(p->DataSG, r, 1), rows[size_t(r - 1)].value);
        }
    }

    void inspectorFollowsEdits()
    {
        TempFiles t;
        ScriptedUi ui;
        PageFixture f(t.make("f", {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09}), ui);
        TPageForm* p = f.page;
        auto value = [&](int row) { return cell(p->DataSG, row, 1); };
        QCOMPARE(value(3), QString("1"));
        // 'f' over 0x01 gives 0x1F = 31, and a second 'f' gives 0xFF = 255, which row 2 shows as
        // -1.
        QTest::keyClicks(p->BinGrid, "f");
        QCOMPARE(value(3), QString("31"));
        QTest::keyClicks(p->BinGrid, "f");
        QCOMPARE(value(3), QString("255"));
        QCOMPARE(value(2), QString("-1"));
        // An edit among the next seven bytes shows in the wider rows.
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(p->BinGrid, Qt::Key_Right);
        // Offset 7 holds 0x00; "80" makes it 0x08, then 0x80.
        QCOMPARE(value(3), QString("0"));
        QTest::keyClicks(p->BinGrid, "80");
        QTest::keyClick(p->BinGrid, Qt::Key_Home);
        // Back on offset 0, the sample holds FF, six 00 bytes and the typed 80, so row 9 shows the
        // value with 0x80 as its top byte; the ninth byte 0x09 lies outside the eight-byte sample.
        QCOMPARE(value(3), QString("255"));
        QCOMPARE(value(9), QString("9223372036854776063")); // 0x80000000000000FF
        // Text typing moves on: the inspector shows the next byte.
        f.clickOffset(p->TextGrid, 1);
        QTest::keyClicks(p->TextGrid, "A");
        // Typing 'A' on offset 1 steps the cursor to 2, whose byte 0x00 the inspector now shows.
        QCOMPARE(p->CursorOffset, 2);
        QCOMPARE(value(3), QString("0"));
        QCOMPARE(cell(p->DataSG, 3, 0), QString("uint8"));
    }

    // What an input method commits (a dead key and its letter, a compose
    // sequence) is typed one character at a time, like key presses; what it
    // only shows while composing is not.
    void composedCharacters_data()
    {
        // Expected bytes trace like key presses. In the hex grid "a" turns 0x41 into 0x41A, kept
        // as 0x1A, and "7f" gives 0x17, then 0x7F. In the text grid two committed characters type
        // two bytes and move the cursor twice.
        QTest::addColumn<bool>("hexGrid");
        QTest::addColumn<QString>("preedit");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<QByteArray>("expected"); // bytes 2 and 3 afterwards
        QTest::addColumn<int>("cursor");
        // The file holds 0x41 everywhere; the cursor starts on byte 2.
        QTest::newRow("text: e acute") << false << "" << QString(QChar(0xE9)) << QByteArray("\xE9\x41") << 3;
        QTest::newRow("text: two at once") << false << "" << QString("\u00E9\u00FC") << QByteArray("\xE9\xFC") << 4;
        QTest::newRow("text: still composing") << false << QString(QChar(0xB4)) << "" << QByteArray("\x41\x41") << 2;
        QTest::newRow("hex: composed a is a digit") << true << ""
                                                    << "a" << QByteArray("\x1A\x41") << 2;
        QTest::newRow("hex: two digits") << true << ""
                                         << "7f" << QByteArray("\x7F\x41") << 2;
        QTest::newRow("hex: e acute is no digit") << true << "" << QString(QChar(0xE9)) << QByteArray("\x41\x41") << 2;
    }
    void composedCharacters()
    {
        QFETCH(bool, hexGrid);
        QFETCH(QString, preedit);
        QFETCH(QString, commit);
        QFETCH(QByteArray, expected);
        QFETCH(int, cursor);
        OnByteTwo on(hexGrid);
        TPageForm* p = on.p;
        QV::util::CellGrid* grid = on.grid;
        // Qt hands input method events only to widgets with this attribute, and the grid must also
        // report itself enabled through its query.
        QVERIFY(grid->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(grid->inputMethodQuery(Qt::ImEnabled).toBool());
        // The preedit text carries no attributes; only the commit string should type.
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit);
        QCoreApplication::sendEvent(grid, &event);
        QCOMPARE(p->effectiveByte(2), uint8_t(expected[0]));
        QCOMPARE(p->effectiveByte(3), uint8_t(expected[1]));
        QCOMPARE(p->CursorOffset, cursor);
        // Not even e acute in the hex grid beeps.
        QCOMPARE(on.ui.beeps, 0);
        QVERIFY(readAll(on.path) == on.bytes);
    }

    // Alt, Super (Meta to Qt) and Meta chords belong to the desktop: they type
    // nothing in either grid, and Ctrl chords keep their control characters.
    void chordsWithAltSuperOrMetaTypeNothing_data()
    {
        // Ctrl+Alt+A carries Ctrl's control character as its text, yet the Alt in the chord still
        // keeps it from typing.
        QTest::addColumn<bool>("hexGrid");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        const Qt::KeyboardModifiers alt = Qt::AltModifier;
        const Qt::KeyboardModifiers meta = Qt::MetaModifier;
        for (bool hex : {true, false}) {
            const char* g = hex ? "hex" : "text";
            QTest::addRow("%s: Alt+5", g) << hex << int(Qt::Key_5) << "5" << alt;
            QTest::addRow("%s: Super+5", g) << hex << int(Qt::Key_5) << "5" << meta;
            QTest::addRow("%s: Alt+a", g) << hex << int(Qt::Key_A) << "a" << alt;
            QTest::addRow("%s: Meta+Shift+B", g) << hex << int(Qt::Key_B) << "B" << (meta | Qt::ShiftModifier);
            QTest::addRow("%s: Ctrl+Alt+A", g) << hex << int(Qt::Key_A) << "\x01" << (alt | Qt::ControlModifier);
        }
    }
    void chordsWithAltSuperOrMetaTypeNothing()
    {
        QFETCH(bool, hexGrid);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(Qt::KeyboardModifiers, mods);
        OnByteTwo on(hexGrid);
        TPageForm* p = on.p;
        QV::util::CellGrid* grid = on.grid;
        QTest::sendKeyEvent(QTest::Click, grid, Qt::Key(key), text, mods);
        QVERIFY(!p->Edits.hasEdits());
        QCOMPARE(p->CursorOffset, 2);
        QCOMPARE(on.ui.beeps, 0);
        // The same key alone still types.
        QTest::sendKeyEvent(QTest::Click, grid, Qt::Key(key), text, mods & Qt::ShiftModifier);
        // Only the "\x01" row may leave no edit: without Ctrl its text is no hex digit in the hex
        // grid, so that row alone is excused.
        QVERIFY(p->Edits.hasEdits() || text == "\x01");
    }
};

VEX_GUI_TEST_MAIN(PageTypingTest)
#include "test_page_typing.moc"
