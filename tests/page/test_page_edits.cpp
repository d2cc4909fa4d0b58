// The Edits sheet and the commit: the list, its buttons, what a commit
// writes, and what stays pending when the driver fails.
#include "drivers.h"
#include "gui_main.h"
#include "page_fixture.h"
#include "testfiles.h"
#include "util/error.h"

#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <map>
#include <sys/stat.h>

using namespace testsupport;

namespace {

// Types a byte in the hex grid at an offset.
void typeByte(TPageForm* p, int64_t offset, uint8_t value)
{
    // The cursor moves first, so the two hex digits of hex2 land on that byte.
    p->GotoOffset(offset);
    QTest::keyClicks(p->BinGrid, hex2(value));
}

// The list sheet is brought to the front; listShownLaterIsFilled covers edits typed while it is
// hidden.
void showEdits(TPageForm* p) { p->PageControl2->setCurrentWidget(p->EditsSheet); }

// The list shows exactly these edits, over the file's bytes.
void checkList(TPageForm* p, const Edits& edits, const std::vector<uint8_t>& file)
{
    // Row 0 holds the three headings. With no edits the grid keeps one blank row, so the row count
    // is 2. Otherwise there is one row per edit, in the order the Edits container iterates.
    QTableWidget* g = p->EditGrid;
    QCOMPARE(cell(g, 0, 0), QString("address"));
    QCOMPARE(cell(g, 0, 1), QString("original"));
    QCOMPARE(cell(g, 0, 2), QString("new value"));
    if (edits.empty()) {
        QCOMPARE(g->rowCount(), 2);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(cell(g, 1, c), QString());
        return;
    }
    QCOMPARE(g->rowCount(), int(edits.size()) + 1);
    int r = 1;
    for (const auto& [offset, value] : edits) {
        // The high address group is fixed at zeros here, so checkList only suits offsets below 4
        // GiB.
        QCOMPARE(cell(g, r, 0), QStringLiteral("00000000 %1").arg(offset, 8, 16, QLatin1Char('0')).toUpper());
        QCOMPARE(cell(g, r, 1), hex2(file[size_t(offset)]));
        QCOMPARE(cell(g, r, 2), hex2(value));
        ++r;
    }
}

int64_t sizeOf(const std::string& path)
{
    struct stat st { };
    // The size comes from stat, or −1 when stat fails.
    return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

} // namespace

class PageEditsTest : public QObject {
    Q_OBJECT

private slots:
    void listInOffsetOrder_data()
    {
        QTest::addColumn<QList<qint64>>("order");
        // All three typing orders must produce the same list, sorted by offset.
        QTest::newRow("0x20, 0x10, 0x30") << QList<qint64>{0x20, 0x10, 0x30};
        QTest::newRow("descending") << QList<qint64>{0x30, 0x20, 0x10};
        QTest::newRow("ascending") << QList<qint64>{0x10, 0x20, 0x30};
    }
    void listInOffsetOrder()
    {
        QFETCH(QList<qint64>, order);
        TempFiles t;
        ScriptedUi ui;
        const auto bytes = pattern(0x100);
        PageFixture f(t.make("f", bytes), ui);
        TPageForm* p = f.page;
        showEdits(p);
        Edits expected;
        for (qint64 o : order) {
            const uint8_t v = uint8_t(~bytes[size_t(o)]);
            typeByte(p, o, v);
            expected[o] = v;
            // The list follows each typed byte at once, the cursor's row current.
            checkList(p, expected, bytes);
            // The current row is the edit's position in expected plus one for the heading row.
            QCOMPARE(p->EditGrid->currentRow(), int(std::distance(expected.begin(), expected.find(o))) + 1);
        }
        // Moving the cursor onto an edit selects its row; elsewhere the row stays.
        p->GotoOffset(0x10);
        // Down from 0x10 lands on the edit at 0x20, which is row 2. Right to 0x21, which has no
        // edit, leaves that row current. A text-grid click on 0x10 selects row 1.
        QTest::keyClick(p->BinGrid, Qt::Key_Down);
        QCOMPARE(p->CursorOffset, 0x20);
        QCOMPARE(p->EditGrid->currentRow(), 2);
        QTest::keyClick(p->BinGrid, Qt::Key_Right);
        QCOMPARE(p->EditGrid->currentRow(), 2);
        f.clickOffset(p->TextGrid, 0x10);
        QCOMPARE(p->EditGrid->currentRow(), 1);
        // Typing a byte's file value back takes its row out of the list.
        p->GotoOffset(0x20);
        // Typing a byte's own file value removes its entry rather than storing an unchanged edit.
        QTest::keyClicks(p->BinGrid, hex2(bytes[0x20]));
        expected.erase(0x20);
        checkList(p, expected, bytes);
    }

    void listShownLaterIsFilled()
    {
        TempFiles t;
        ScriptedUi ui;
        const auto bytes = pattern(0x100);
        PageFixture f(t.make("f", bytes), ui);
        TPageForm* p = f.page;
        typeByte(p, 0x30, uint8_t(~bytes[0x30]));
        typeByte(p, 0x08, uint8_t(~bytes[0x08]));
        showEdits(p);
        // The list is built when the sheet appears. Row 1 is offset 0x08, both the smallest edit
        // and the cursor's byte.
        checkList(p, {{0x08, uint8_t(~bytes[0x08])}, {0x30, uint8_t(~bytes[0x30])}}, bytes);
        QCOMPARE(p->EditGrid->currentRow(), 1);
    }

    void addressesAbove4GiB()
    {
        TempFiles t;
        ScriptedUi ui;
        const int64_t big = (int64_t(1) << 32) + 5;
        PageFixture f(t.makeSparse("big", big + 0x100), ui);
        TPageForm* p = f.page;
        showEdits(p);
        // Offsets are typed out of order and on both sides of 4 GiB, and the list sorts them as 6,
        // FFFFFFFF, 1 00000005. The sparse hole supplies 00 as the original.
        typeByte(p, big, 0x41);
        typeByte(p, 0xFFFFFFFF, 0x42);
        typeByte(p, 6, 0x43);
        QCOMPARE(p->EditGrid->rowCount(), 4);
        QCOMPARE(cell(p->EditGrid, 1, 0), QString("00000000 00000006"));
        QCOMPARE(cell(p->EditGrid, 2, 0), QString("00000000 FFFFFFFF"));
        QCOMPARE(cell(p->EditGrid, 3, 0), QString("00000001 00000005"));
        QCOMPARE(cell(p->EditGrid, 3, 1), QString("00"));
        QCOMPARE(cell(p->EditGrid, 3, 2), QString("41"));
    }

    void originalIsTheFilesByte()
    {
        TempFiles t;
        ScriptedUi ui;
        PageFixture f(t.make("f", std::vector<uint8_t>(32, 0)), ui);
        TPageForm* p = f.page;
        showEdits(p);
        p->GotoOffset(3);
        // The second typing at offset 3 replaces the value in the same row; the original column
        // keeps the file's 00.
        QTest::keyClicks(p->BinGrid, "41");
        QCOMPARE(cell(p->EditGrid, 1, 1), QString("00"));
        QCOMPARE(cell(p->EditGrid, 1, 2), QString("41"));
        QTest::keyClicks(p->BinGrid, "42");
        QCOMPARE(p->EditGrid->rowCount(), 2);
        QCOMPARE(cell(p->EditGrid, 1, 0), QString("00000000 00000003"));
        QCOMPARE(cell(p->EditGrid, 1, 1), QString("00"));
        QCOMPARE(cell(p->EditGrid, 1, 2), QString("42"));
    }

    void emptyListButtonsDoNothing()
    {
        TempFiles t;
        ScriptedUi ui;
        const auto bytes = pattern(0x400);
        PageFixture f(t.make("f", bytes), ui);
        TPageForm* p = f.page;
        showEdits(p);
        checkList(p, {}, bytes);
        p->GotoOffset(0x123);
        // Rows 0 (the heading) and 1 (blank) hold no edit, so Goto and Delete act on nothing. The
        // cursor at 0x123 and the top at 0x120 stay.
        for (int row : {0, 1}) {
            p->EditGrid->setCurrentCell(row, 0);
            QTest::mouseClick(p->GotoBtn, Qt::LeftButton);
            QTest::mouseClick(p->DeleteRowBtn, Qt::LeftButton);
            QCOMPARE(p->CursorOffset, 0x123);
            QCOMPARE(p->TopOffset(), 0x120);
            checkList(p, {}, bytes);
        }
    }

    void deleteRowAndDeleteAll()
    {
        TempFiles t;
        ScriptedUi ui;
        const auto bytes = pattern(0x100);
        const auto path = t.make("f", bytes);
        PageFixture f(path, ui);
        TPageForm* p = f.page;
        showEdits(p);
        Edits expected;
        for (int64_t o : {0x40, 0x08, 0x20}) {
            // XOR with 0x5A always changes the byte. Typed in the order 0x40, 0x08, 0x20, the
            // edits list as 0x08, 0x20, 0x40, and the cursor ends on 0x20.
            expected[o] = uint8_t(bytes[size_t(o)] ^ 0x5A);
            typeByte(p, o, expected[o]);
        }
        QCOMPARE(p->CursorOffset, 0x20);
        QCOMPARE(p->DataSG->item(3, 1)->text(), QString::number(expected[0x20]));

        // The middle row is the cursor's edit: deleting it refreshes the inspector too.
        p->EditGrid->setCurrentCell(2, 0);
        QTest::mouseClick(p->DeleteRowBtn, Qt::LeftButton);
        expected.erase(0x20);
        QCOMPARE(editsOf(p), expected);
        checkList(p, expected, bytes);
        QCOMPARE(p->effectiveByte(0x20), bytes[0x20]);
        QCOMPARE(p->DataSG->item(3, 1)->text(), QString::number(bytes[0x20]));
        // The top stays at 0x20 from the last GotoOffset; after the delete, its first byte cell
        // shows the file's byte again.
        QCOMPARE(p->TopOffset(), 0x20);
        QCOMPARE(p->CellText(0, 1, true), hex2(bytes[0x20]));

        // A row past the list does nothing.
        p->EditGrid->setRowCount(5);
        p->EditGrid->setCurrentCell(4, 0);
        QTest::mouseClick(p->DeleteRowBtn, Qt::LeftButton);
        QCOMPARE(editsOf(p), expected);

        // With 0x20 gone, row 2 is now 0x40.
        p->EditGrid->setCurrentCell(2, 0);
        QTest::mouseClick(p->DeleteRowBtn, Qt::LeftButton);
        expected.erase(0x40);
        QCOMPARE(editsOf(p), expected);
        checkList(p, expected, bytes);

        // The value is chosen to differ from the file byte, leaving two edits, 0x08 and 0x30.
        // DeleteAll drops them without writing, so the file on disk stays as it was.
        typeByte(p, 0x30, 0x00 == bytes[0x30] ? 0x01 : 0x00);
        QVERIFY(p->Edits.editCount() == 2);
        QTest::mouseClick(p->DeleteAllBtn, Qt::LeftButton);
        QVERIFY(!p->Edits.hasEdits());
        checkList(p, {}, bytes);
        QCOMPARE(p->DataSG->item(3, 1)->text(), QString::number(bytes[0x30]));
        QVERIFY(readAll(path) == bytes);
    }

    void gotoButtonMovesTheCursor()
    {
        TempFiles t;
        ScriptedUi ui;
        const auto bytes = pattern(0x1000);
        PageFixture f(t.make("f", bytes), ui);
        TPageForm* p = f.page;
        showEdits(p);
        typeByte(p, 0x305, 0x11);
        typeByte(p, 0xA07, 0x22);
        p->GotoOffset(0);
        // Row 1 is 0x305 after sorting. Goto makes its row first (top 0x300), and the inspector
        // shows 0x11 as 17. Row 2, column 1 shows any column of the row works.
        p->EditGrid->setCurrentCell(1, 0);
        QTest::mouseClick(p->GotoBtn, Qt::LeftButton);
        QCOMPARE(p->CursorOffset, 0x305);
        QCOMPARE(p->TopOffset(), 0x300);
        QCOMPARE(p->DataSG->item(3, 1)->text(), QString("17"));
        p->EditGrid->setCurrentCell(2, 1);
        QTest::mouseClick(p->GotoBtn, Qt::LeftButton);
        QCOMPARE(p->CursorOffset, 0xA07);
        QCOMPARE(p->TopOffset(), 0xA00);
    }

    // Edits two windows apart: each window writes back only the span from
    // its first to its last changed byte, and the commit ends with one
    // request to bring the file to storage.
    void commitWritesTheChangedSpans()
    {
        TempFiles t;
        ScriptedUi ui;
        FaultDriver drv;
        ScopedDriver scope(drv.loader());
        const auto bytes = pattern(0x30000);
        const auto path = t.make("f", bytes);
        PageFixture f(path, ui);
        TPageForm* p = f.page;
        showEdits(p);
        typeByte(p, 0x20000, uint8_t(~bytes[0x20000]));
        typeByte(p, 0x20, uint8_t(~bytes[0x20]));
        typeByte(p, 0, uint8_t(~bytes[0]));
        // The cursor is moved away from the edits to show that the commit keeps both it and the
        // top.
        f.clickOffset(p->BinGrid, 0x35);
        const Edits edits = editsOf(p);
        const int64_t top = p->TopOffset();
        const long long opens = drv.calls("open");
        QCOMPARE(drv.calls("write"), 0);

        QTest::mouseClick(p->CommitBtn, Qt::LeftButton);
        // 0 and 0x20 share a window and write one span of 0x21 bytes; 0x20000 lies in another
        // window and writes 1 byte. That gives 2 writes and 0x22 bytes, followed by one commit and
        // one reopen.
        QCOMPARE(drv.calls("write"), 2);
        QCOMPARE(drv.bytesWritten(), 0x21 + 1);
        QCOMPARE(drv.calls("commit"), 1);
        QCOMPARE(drv.calls("open"), opens + 1);
        QVERIFY(readAll(path) == applied(bytes, edits));
        QVERIFY(!p->Edits.hasEdits());
        checkList(p, {}, bytes);
        QCOMPARE(p->TopOffset(), top);
        QCOMPARE(p->CursorOffset, 0x35);
        // The page reads the reopened file.
        QCOMPARE(p->TopPosition.imp(), &p->File.imp());
        QCOMPARE(p->CellText(0, 1, true), hex2(uint8_t(~bytes[0])));
        QCOMPARE(p->originalByte(0x20000), uint8_t(~bytes[0x20000]));

        // One request to storage per commit, none without edits.
        typeByte(p, 0x10, uint8_t(~bytes[0x10]));
        p->CommitEdits();
        QCOMPARE(drv.calls("commit"), 2);
        // With nothing pending, a commit makes no storage request.
        p->CommitEdits();
        QCOMPARE(drv.calls("commit"), 2);
    }

    void commitWithoutEdits_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("writable") << false;
        QTest::newRow("read-only") << true;
    }
    void commitWithoutEdits()
    {
        QFETCH(bool, readOnly);
        TempFiles t;
        ScriptedUi ui;
        FaultDriver drv;
        ScopedDriver scope(drv.loader());
        const auto bytes = pattern(0x300);
        const auto path = t.make("f", bytes);
        PageFixture f(path, ui, readOnly);
        TPageForm* p = f.page;
        // Typing changes nothing here: refused, or the file's own value.
        p->GotoOffset(0x123);
        // Read-only: each of the two typed digits is refused with a beep. Writable: typing the
        // file's own value records nothing.
        QTest::keyClicks(p->BinGrid, hex2(readOnly ? uint8_t(~bytes[0x123]) : bytes[0x123]));
        QVERIFY(!p->Edits.hasEdits());
        QCOMPARE(ui.beeps, readOnly ? 2 : 0);
        const long long opens = drv.calls("open");
        // With nothing pending, the commit neither writes nor reopens, and the view is left as it
        // was.
        p->CommitEdits();
        QCOMPARE(drv.calls("write"), 0);
        QCOMPARE(drv.calls("commit"), 0);
        QCOMPARE(drv.calls("open"), opens);
        QCOMPARE(p->CursorOffset, 0x123);
        QCOMPARE(p->TopOffset(), 0x120);
        QCOMPARE(p->CellText(0, 4, true), hex2(bytes[0x123]));
        QVERIFY(readAll(path) == bytes);
    }

    void commitAbove4GiB()
    {
        TempFiles t;
        ScriptedUi ui;
        const int64_t size = (int64_t(4) << 30) + 0x30000;
        const int64_t at = (int64_t(1) << 32) + 5;
        const auto path = t.makeSparse("big", size);
        // 0x99 sits at offset 5, the low 32 bits of at. An offset cut to 32 bits would overwrite
        // it, which the readAt(4, 3) check would catch.
        writeAt(path, 5, {0x99});
        PageFixture f(path, ui);
        TPageForm* p = f.page;
        typeByte(p, at, 0x41);
        typeByte(p, size - 1, 0x42);
        QCOMPARE(p->effectiveByte(5), uint8_t(0x99));
        p->CommitEdits();
        QCOMPARE(readAt(path, at - 1, 3), (std::vector<uint8_t>{0x00, 0x41, 0x00}));
        QCOMPARE(readAt(path, size - 2, 2), (std::vector<uint8_t>{0x00, 0x42}));
        QCOMPARE(readAt(path, 4, 3), (std::vector<uint8_t>{0x00, 0x99, 0x00}));
        // Writing the last byte must not change the file's length.
        QCOMPARE(sizeOf(path), size);
        QCOMPARE(p->CursorOffset, size - 1);
        QCOMPARE(p->originalByte(at), uint8_t(0x41));
    }

    // Each driver call of a commit fails in turn: the commit reports it and
    // keeps every edit that did not reach storage; once the fault is gone,
    // committing again leaves the file exactly as the edits say.
    void failuresKeepTheEdits()
    {
        TempFiles t;
        ScriptedUi ui;
        FaultDriver drv;
        ScopedDriver scope(drv.loader());
        const auto bytes = pattern(0x30000 + 100);
        // The edits are chosen so they fall in more than one window (0x10007 and 0x10008 are
        // adjacent) and include the file's last byte, 0x30063.
        const Edits edits{{5, uint8_t(~bytes[5])},
                          {0x10007, uint8_t(~bytes[0x10007])},
                          {0x10008, uint8_t(~bytes[0x10008])},
                          {0x30000 + 99, uint8_t(~bytes[0x30000 + 99])}};
        const auto expected = applied(bytes, edits);
        // Each case gets its own file and page, with all four edits typed before the fault is
        // armed.
        const auto fresh = [&](std::string& path) {
            path = t.make("f", bytes);
            auto f = std::make_unique<PageFixture>(path, ui);
            showEdits(f->page);
            for (const auto& [o, v] : edits)
                typeByte(f->page, o, v);
            return f;
        };

        // How many calls of each kind one commit makes.
        std::map<QString, long long> counts;
        {
            std::string path;
            const auto f = fresh(path);
            // The counts are reset after setup, so only the commit's own driver calls are counted.
            drv.reset();
            f->page->CommitEdits();
            QVERIFY(readAll(path) == expected);
            for (const char* op : {"seek", "read", "write", "commit", "open"})
                counts[QString::fromLatin1(op)] = drv.calls(op);
        }
        QVERIFY(counts["write"] >= 3);
        QCOMPARE(counts["commit"], 1);

        struct Fault {
            QString op;
            long long result;
        };
        int thrown = 0;
        QStringList harmless;
        // A result of −1 reports an error. A result of 0 from read or write returns no bytes.
        for (const Fault& fault : {Fault{"seek", -1}, Fault{"read", -1}, Fault{"read", 0}, Fault{"write", -1},
                                   Fault{"write", 0}, Fault{"commit", -1}, Fault{"open", -1}}) {
            // Every call number of every kind made by one clean commit is failed in turn.
            for (long long n = 1; n <= counts[fault.op]; ++n) {
                const QString name = QStringLiteral("%1 #%2 -> %3").arg(fault.op).arg(n).arg(fault.result);
                std::string path;
                const auto f = fresh(path);
                TPageForm* p = f->page;
                const int64_t top = p->TopOffset();
                drv.reset();
                drv.fail(fault.op.toLatin1().constData(), n, fault.result);
                // failureOf yields the reported message text, or an empty string when the commit
                // reports nothing.
                const QString failure = failureOf([&] { p->CommitEdits(); });
                if (failure.isEmpty()) {
                    // Only a failure after everything reached the disk may pass.
                    harmless << name;
                    QVERIFY2(readAll(path) == expected, qPrintable(name));
                    QVERIFY2(!p->Edits.hasEdits(), qPrintable(name));
                    // And the page reads its reopened file.
                    uint8_t shown = 0;
                    QCOMPARE(failureOf([&] { shown = p->effectiveByte(top); }), QString());
                    QCOMPARE(shown, expected[size_t(top)]);
                    continue;
                }
                ++thrown;
                const QStringList lines = failure.split(QLatin1Char('\n'));
                // A failed reopen comes after the data reached storage, so the edits are gone and
                // the file already matches expected.
                if (lines[0] == "Can't open file") {
                    // The reopen after the data reached storage: nothing is
                    // pending any more, and the page goes on reading the
                    // file through its old file object.
                    QCOMPARE(lines.value(0), QString("Can't open file"));
                    QVERIFY2(lines.value(1).startsWith(QString::fromStdString(path) + ": "), qPrintable(failure));
                    QVERIFY2(readAll(path) == expected, qPrintable(name));
                    QVERIFY(!p->Edits.hasEdits());
                    checkList(p, {}, expected);
                    QCOMPARE(p->TopPosition.imp(), &p->File.imp());
                    for (const auto& [o, v] : edits)
                        QCOMPARE(p->effectiveByte(o), v);
                    continue;
                }
                QVERIFY2(QStringList({"file seek error", "file read error", "file write error"}).contains(lines[0]),
                         qPrintable(name + ": " + failure));
                // Below the fixed text: the file and the system's reason.
                QCOMPARE(lines.value(1), QString::fromStdString(path) + ": Input/output error");
                QVERIFY2(editsOf(p) == edits, qPrintable(name));
                QVERIFY2(p->Edits.hasEdits(), qPrintable(name));
                checkList(p, edits, bytes);
                QCOMPARE(p->TopPosition.imp(), &p->File.imp());
                for (const auto& [o, v] : edits)
                    QCOMPARE(p->effectiveByte(o), v);

                // The fault fires only on call n, so after a reset the retry commits everything
                // and leaves the view where it was.
                drv.reset();
                p->CommitEdits();
                QVERIFY2(readAll(path) == expected, qPrintable(name));
                QVERIFY(!p->Edits.hasEdits());
                checkList(p, {}, expected);
                QCOMPARE(p->TopOffset(), top);
                QCOMPARE(p->CellText(0, 1, true), hex2(expected[size_t(top)]));
            }
        }
        // The reads that may fail harmlessly are exactly the last one, in both its −1 and its 0
        // form.
        QVERIFY(thrown > 10);
        // The read of the first window after the reopen only leaves the new
        // window empty: the edits are on the disk by then.
        QCOMPARE(harmless,
                 QStringList({QStringLiteral("read #%1 -> -1").arg(counts["read"]),
                              QStringLiteral("read #%1 -> 0").arg(counts["read"])}));
    }

    void shortWritesStillCommitEverything()
    {
        TempFiles t;
        ScriptedUi ui;
        FaultDriver drv;
        ScopedDriver scope(drv.loader());
        const auto bytes = pattern(0x30000);
        const auto path = t.make("f", bytes);
        PageFixture f(path, ui);
        TPageForm* p = f.page;
        typeByte(p, 0x10, uint8_t(~bytes[0x10]));
        typeByte(p, 0xFFF0, uint8_t(~bytes[0xFFF0]));
        typeByte(p, 0x2FFFF, uint8_t(~bytes[0x2FFFF]));
        const Edits edits = editsOf(p);
        drv.reset();
        // Each write call may move at most 1000 bytes. The span 0x10–0xFFF0 is 65505 bytes, at
        // least 66 calls, plus 1 byte for 0x2FFFF in another window.
        drv.writeLimit(1000);
        p->CommitEdits();
        QVERIFY(drv.calls("write") > 60);
        QCOMPARE(drv.bytesWritten(), 0xFFF0 - 0x10 + 1 + 1);
        QVERIFY(readAll(path) == applied(bytes, edits));
        QVERIFY(!p->Edits.hasEdits());
    }

    void closingAsks_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        // An unmodified page closes without asking, so the scripted Cancel is never used.
        QTest::newRow("not modified") << false << int(QMessageBox::Cancel) << true;
        QTest::newRow("Yes commits") << true << int(QMessageBox::Yes) << true;
        QTest::newRow("No drops the edits") << true << int(QMessageBox::No) << true;
        QTest::newRow("Cancel keeps the page") << true << int(QMessageBox::Cancel) << false;
    }
    void closingAsks()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        TempFiles t;
        ScriptedUi ui;
        const auto bytes = pattern(0x100);
        const auto path = t.make("f", bytes);
        PageFixture f(path, ui);
        TPageForm* p = f.page;
        if (modified)
            typeByte(p, 0x42, uint8_t(~bytes[0x42]));
        ui.answers = {QMessageBox::StandardButton(answer)};
        QCOMPARE(p->close(), closes);
        QCOMPARE(ui.messages.size(), size_t(modified ? 1 : 0));
        if (modified)
            QCOMPARE(ui.messages[0].text,
                     QStringLiteral("File was modified. Would you like to save changes?\n")
                         + QString::fromStdString(path));
        QCOMPARE(p->isVisible(), !closes);
        // No closes without touching the edits: they go with the page.
        QCOMPARE(p->Edits.hasEdits(), modified && answer != QMessageBox::Yes);
        auto expected = bytes;
        if (answer == QMessageBox::Yes)
            expected[0x42] = uint8_t(~bytes[0x42]);
        QVERIFY(readAll(path) == expected);
        // A page that closes is freed, not only hidden.
        QPointer<TPageForm> alive(p);
        // Closing schedules deletion; flushing deferred deletes shows whether the page object was
        // freed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(alive.isNull(), closes);
    }

    // Yes with a commit that fails: the failure is reported and the page
    // stays open with every edit.
    void closingKeepsThePageWhenTheCommitFails()
    {
        TempFiles t;
        ScriptedUi ui;
        FaultDriver drv;
        ScopedDriver scope(drv.loader());
        const auto bytes = pattern(0x100);
        const auto path = t.make("f", bytes);
        PageFixture f(path, ui);
        // The reported failure is expected here and is collected in f.log->failures for the check
        // below.
        f.log->expected = true;
        TPageForm* p = f.page;
        typeByte(p, 0x42, uint8_t(~bytes[0x42]));
        ui.answers = {QMessageBox::Yes};
        // Only write call #1 fails, so the second close's commit succeeds.
        drv.fail("write", 1, -1);
        QVERIFY(!p->close());
        QCOMPARE(f.log->failures,
                 QStringList{"file write error\n" + QString::fromStdString(path) + ": Input/output error"});
        QVERIFY(p->isVisible());
        QCOMPARE(editsOf(p), (Edits{{0x42, uint8_t(~bytes[0x42])}}));
        QVERIFY(readAll(path) == bytes);
        // Once the fault is gone, Yes commits and closes.
        ui.answers = {QMessageBox::Yes};
        QVERIFY(p->close());
        QCOMPARE(readAt(path, 0x42, 1)[0], uint8_t(~bytes[0x42]));
    }

    // Two pages on one file: the second commit must not write back a window
    // read before the first commit.
    void twoPagesOnOneFile()
    {
        TempFiles t;
        ScriptedUi ui;
        const auto bytes = pattern(0x1000);
        const auto path = t.make("f", bytes);
        PageFixture a(path, ui);
        PageFixture b(path, ui);
        (void)b.page->RenderView(); // b shows the region
        QCOMPARE(b.page->CellText(0, 11, true), hex2(bytes[10]));

        typeByte(a.page, 10, uint8_t(~bytes[10]));
        a.page->CommitEdits();
        QCOMPARE(readAt(path, 10, 1)[0], uint8_t(~bytes[10]));

        // b's commit writes its window holding offset 20, yet offset 10 must keep a's committed
        // value.
        typeByte(b.page, 20, uint8_t(~bytes[20]));
        b.page->CommitEdits();
        auto expected = bytes;
        expected[10] = uint8_t(~bytes[10]);
        expected[20] = uint8_t(~bytes[20]);
        QVERIFY(readAll(path) == expected);
        QCOMPARE(b.page->effectiveByte(10), expected[10]);

        // And back the other way.
        typeByte(a.page, 30, uint8_t(~bytes[30]));
        a.page->CommitEdits();
        expected[30] = uint8_t(~bytes[30]);
        QVERIFY(readAll(path) == expected);
    }
};

VEX_GUI_TEST_MAIN(PageEditsTest)
#include "test_page_edits.moc"
