// Random use of one page, step by step against a plain model of what the
// user should see and of what the file should hold.
#include "gui_main.h"
#include "page_fixture.h"
#include "testfiles.h"

#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <map>
#include <random>

using namespace testsupport;

namespace {

// The page is opened with Bpr bytes to a row and Rows rows, so one window shows Bpr * Rows = 320
// bytes; the model uses the same two numbers for every row and window step.
constexpr int Bpr = 16;
constexpr int Rows = 20;
// 200003 = 12500 * 16 + 3, so the last row starts at offset 200000 and holds offsets 200000 to
// 200002.
constexpr int64_t Size = 200003; // a little over three windows, the last row short

// A plain expectation of the page: disk is what the file should hold, edits are the pending bytes
// by offset, and cursor and top are the offsets the page should report. Only the test's own steps
// change these fields.
struct Model {
    std::vector<uint8_t> disk;
    std::map<int64_t, uint8_t> edits;
    int64_t cursor = 0;
    int64_t top = 0;

    // A pending edit wins over the disk byte, as the page's effectiveByte should.
    uint8_t eff(int64_t o) const
    {
        const auto it = edits.find(o);
        return it == edits.end() ? disk[size_t(o)] : it->second;
    }
    void record(int64_t o, uint8_t v)
    {
        // Writing a byte equal to the disk value drops the edit instead of storing it, so edits
        // never holds an entry equal to disk. check compares the page's edit list with this map
        // entry by entry, so the page must drop such edits too.
        if (v == disk[size_t(o)])
            edits.erase(o);
        else
            edits[o] = v;
    }
    void commit()
    {
        // Every pending byte goes to disk, then the list empties; check compares the real file
        // with disk only on steps that commit or reopen.
        for (const auto& [o, v] : edits)
            disk[size_t(o)] = v;
        edits.clear();
    }
    int64_t last() const { return Size - 1; }
    // (200003 - 1) / 16 * 16 = 200000: the start of the short last row, the highest top a Ctrl
    // scroll may reach.
    int64_t lastTop() const { return (Size - 1) / Bpr * Bpr; }
    void gotoOffset(int64_t o)
    {
        // Offsets past the end land on the last byte, and the top snaps to the start of the
        // cursor's row: goto 1000 gives cursor 1000, top 992; goto 200040 gives cursor 200002, top
        // 200000.
        cursor = std::min(o, last());
        top = cursor / Bpr * Bpr;
    }
    // The view follows a cursor moved by a key.
    void follow()
    {
        // Above the view, the cursor's row becomes the top; below it, the view scrolls just far
        // enough that the cursor's row is the last one shown. With top 0 and cursor 320: (20 - 20
        // + 1) * 16 = 16.
        if (cursor < top)
            gotoOffset(cursor);
        else if (cursor >= top + Bpr * Rows)
            top = (cursor / Bpr - Rows + 1) * Bpr;
    }
    void key(int k, bool ctrl, bool shiftOrAlt)
    {
        // Ctrl+Up and Ctrl+Down scroll one row without moving the cursor and skip follow, so the
        // cursor may leave the view; check then skips the cursor cell test.
        if (ctrl && (k == Qt::Key_Up || k == Qt::Key_Down)) {
            top = std::clamp<int64_t>(top + (k == Qt::Key_Up ? -Bpr : Bpr), 0, lastTop());
            return;
        }
        int64_t c = cursor;
        // With Ctrl, only Home and End move the cursor; Shift or Alt without Ctrl is expected to
        // leave it where it is.
        if (ctrl) {
            if (k == Qt::Key_Home)
                c = 0;
            else if (k == Qt::Key_End)
                c = last();
        } else if (!shiftOrAlt) {
            switch (k) {
            case Qt::Key_Left:
                c = c > 0 ? c - 1 : c;
                break;
            case Qt::Key_Right:
                c = c < last() ? c + 1 : c;
                break;
            case Qt::Key_Up:
                c = c >= Bpr ? c - Bpr : c;
                break;
            case Qt::Key_Down:
                // A row down happens only when the byte one row below exists: at cursor 199990,
                // 199990 + 16 = 200006 is past the end, so the cursor stays.
                c = c < Size - Bpr ? c + Bpr : c;
                break;
            case Qt::Key_PageUp:
                c = std::max<int64_t>(0, c - Bpr * Rows);
                break;
            case Qt::Key_PageDown:
                // PageUp and PageDown move by a whole window and clamp at the ends; follow then
                // scrolls.
                c = std::min<int64_t>(last(), c + Bpr * Rows);
                break;
            case Qt::Key_Home:
                c = c / Bpr * Bpr;
                break;
            case Qt::Key_End:
                // On the short last row the row end is clamped: cursor 200001 gives (12500 + 1) *
                // 16 - 1 = 200015, clamped to 200002.
                c = std::min<int64_t>((c / Bpr + 1) * Bpr - 1, last());
                break;
            default:
                break;
            }
        }
        cursor = c;
        follow();
    }
};

} // namespace

class PageModelTest : public QObject {
    Q_OBJECT

    TempFiles files_;
    ScriptedUi ui_;
    std::string path_;
    std::unique_ptr<PageFixture> fixture_;
    Model m_;
    // A fixed seed gives every run the same sequence, and step_ names the current step in each
    // failure message.
    std::mt19937 rng_{20240611};
    QString step_;

    TPageForm* page() const { return fixture_->page; }
    // Both bounds are inclusive.
    int64_t pick(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng_); }
    bool chance(int percent) { return pick(0, 99) < percent; }

    // Each open makes a fresh writable page with the model's geometry. The model's cursor and top
    // go back to 0 because a newly opened page is expected to start there.
    bool open()
    {
        fixture_ = std::make_unique<PageFixture>(path_, ui_, false, Bpr, Rows);
        m_.cursor = 0;
        m_.top = 0;
        return fixture_->shaped;
    }

    // Everything the user can see of the model, and the file after commits.
    void check(bool fileChanged)
    {
        TPageForm* p = page();
        const QByteArray where = step_.toLocal8Bit();
        const char* at = where.constData();
        QVERIFY2(p->CursorOffset == m_.cursor, at);
        QVERIFY2(p->TopOffset() == m_.top, at);
        // The page's edits are copied into a std::map so both sides are compared in offset order,
        // the same order the edit list grid is checked in below.
        QVERIFY2((std::map<int64_t, uint8_t>(p->Edits.begin(), p->Edits.end()) == m_.edits), at);
        QVERIFY2(p->Edits.hasEdits() == !m_.edits.empty(), at);
        for (const auto& [o, v] : m_.edits)
            QVERIFY2(p->effectiveByte(o) == v, at);
        // The cursor and its neighbours, clamped to the file, plus three random offsets, so
        // untouched bytes are also compared with disk.
        std::vector<int64_t> probes{m_.cursor, std::max<int64_t>(0, m_.cursor - 1), std::min(m_.cursor + 1, Size - 1)};
        for (int i = 0; i < 3; ++i)
            probes.push_back(pick(0, Size - 1));
        for (int64_t o : probes)
            QVERIFY2(p->effectiveByte(o) == m_.eff(o), qPrintable(step_ + QStringLiteral(" at %1").arg(o)));
        // The cursor's cells when they are in view, and the inspector.
        if (m_.cursor >= m_.top && m_.cursor < m_.top + Bpr * Rows) {
            const int row = int((m_.cursor - m_.top) / Bpr);
            // Byte columns start at 1 in the cell grid, as in the click step, where column 0 maps
            // to no byte.
            const int col = int((m_.cursor - m_.top) % Bpr) + 1;
            QVERIFY2(p->CellText(row, col, true) == hex2(m_.eff(m_.cursor)), at);
        }
        // Row 3 of the inspector shows the cursor's byte in decimal.
        QVERIFY2(cell(p->DataSG, 3, 1) == QString::number(m_.eff(m_.cursor)), at);
        if (p->PageControl2->currentWidget() == p->EditsSheet) {
            QTableWidget* g = p->EditGrid;
            // One header row plus one row per edit, and at least two rows, so an empty list still
            // has a blank row 1, which is checked below.
            QVERIFY2(g->rowCount() == std::max<int>(2, int(m_.edits.size()) + 1), at);
            int r = 1;
            for (const auto& [o, v] : m_.edits) {
                // The offset column holds "00000000 " followed by the offset as eight upper-case
                // hex digits.
                QVERIFY2(cell(g, r, 0) == QStringLiteral("00000000 %1").arg(o, 8, 16, QLatin1Char('0')).toUpper(), at);
                QVERIFY2(cell(g, r, 1) == hex2(m_.disk[size_t(o)]), at);
                QVERIFY2(cell(g, r, 2) == hex2(v), at);
                ++r;
            }
            if (m_.edits.empty())
                QVERIFY2(cell(g, 1, 0).isEmpty(), at);
        }
        // The file is read only after a commit or a reopen. Other steps must not write it, which
        // the final comparison also covers.
        if (fileChanged)
            QVERIFY2(readAll(path_) == m_.disk, at);
    }

private slots:
    void randomUse()
    {
        m_.disk = pattern(size_t(Size), 7);
        path_ = files_.make("model", m_.disk);
        QVERIFY(open());

        const int keys[] = {Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,   Qt::Key_Down,
                            Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
        // Hex digits in both cases plus g, x, Z and a space, which must type nothing.
        const QString hexKeys = QStringLiteral("0123456789abcdefABCDEFgxZ ");
        int commits = 0;
        int reopens = 0;
        for (int step = 0; step < 3000; ++step) {
            TPageForm* p = page();
            bool fileChanged = false;
            const int64_t op = pick(0, 99);
            if (op < 22) {
                const QChar c = hexKeys[int(pick(0, hexKeys.size() - 1))];
                step_ = QStringLiteral("%1: hex %2 at %3").arg(step).arg(c).arg(m_.cursor);
                QTest::keyClicks(p->BinGrid, QString(c));
                const int d = QString(c).toInt(nullptr, 16);
                // A hex digit shifts the old byte left by one digit and keeps the low eight bits:
                // 0x12 then 'A' gives 0x12A, stored as 0x2A. The cursor does not move, and the
                // non-digits change nothing.
                if (c != QLatin1Char(' ') && QStringLiteral("gxZ").indexOf(c) < 0)
                    m_.record(m_.cursor, uint8_t(m_.eff(m_.cursor) * 16 + d));
            } else if (op < 40) {
                // Mostly bytes near existing values, so typing back happens too.
                char16_t code = char16_t(pick(0, 255));
                // About 30% of the time the disk byte is typed back, which must remove any edit
                // there; another small share uses a character above Latin-1.
                if (chance(30))
                    code = m_.disk[size_t(m_.cursor)];
                else if (chance(5))
                    code = char16_t(0x0100 + pick(0, 0xFF)); // above Latin-1: the low byte counts
                step_ = QStringLiteral("%1: text U+%2 at %3").arg(step).arg(int(code), 4, 16).arg(m_.cursor);
                QTest::sendKeyEvent(QTest::Click, p->TextGrid, Qt::Key(0), QString(QChar(code)), Qt::NoModifier);
                // The page keeps the character's low byte and steps right like the Right key,
                // which stays put on the last byte.
                m_.record(m_.cursor, uint8_t(code & 0xFF));
                m_.key(Qt::Key_Right, false, false);
            } else if (op < 64) {
                const int k = keys[pick(0, 7)];
                const int64_t r = pick(0, 99);
                // Left unset, about 64% of key steps carry no modifier.
                Qt::KeyboardModifiers mods;
                if (r < 20)
                    mods = Qt::ControlModifier;
                else if (r < 28)
                    mods = Qt::ShiftModifier;
                else if (r < 32)
                    mods = Qt::AltModifier;
                else if (r < 36)
                    mods = Qt::ControlModifier | Qt::ShiftModifier;
                auto* grid = chance(50) ? p->BinGrid : p->TextGrid;
                step_ = QStringLiteral("%1: key %2 mods %3 at %4")
                            .arg(step)
                            .arg(k, 0, 16)
                            .arg(int(mods), 0, 16)
                            .arg(m_.cursor);
                QTest::keyClick(grid, Qt::Key(k), mods);
                // Ctrl+Shift counts as Ctrl in the model, since key tests Ctrl first.
                m_.key(k, mods & Qt::ControlModifier, mods & (Qt::ShiftModifier | Qt::AltModifier));
            } else if (op < 72) {
                // One goto in ten aims at the last byte or up to 50 bytes past it, which must
                // clamp.
                const int64_t o = chance(10) ? Size - 1 + pick(0, 50) : pick(0, Size - 1);
                step_ = QStringLiteral("%1: goto %2").arg(step).arg(o);
                p->GotoOffset(o);
                m_.gotoOffset(o);
            } else if (op < 80) {
                const int col = int(pick(0, Bpr));
                const int row = int(pick(0, Rows - 1));
                auto* grid = chance(50) ? p->BinGrid : p->TextGrid;
                step_ = QStringLiteral("%1: click %2,%3").arg(step).arg(col).arg(row);
                fixture_->click(grid, col, row);
                // The clicked offset comes from the model's top. Column 0 and cells past the end
                // of the file leave the cursor alone, and a click does not scroll.
                const int64_t o = m_.top + int64_t(row) * Bpr + col - 1;
                if (col >= 1 && o < Size)
                    m_.cursor = o;
            } else if (op < 84) {
                step_ = QStringLiteral("%1: sheet").arg(step);
                // Flips between the first two sheets; check inspects the edit list only while the
                // edits sheet is shown.
                p->PageControl2->setCurrentIndex(p->PageControl2->currentIndex() == 0 ? 1 : 0);
            } else if (op < 90) {
                // Delete row or go to, on a row of the list.
                p->PageControl2->setCurrentWidget(p->EditsSheet);
                // Any row may be picked, including header row 0 and the blank row of an empty
                // list. Only rows 1 to edits.size() stand for an edit, in offset order, so both
                // buttons must do nothing on the other rows.
                p->EditGrid->setCurrentCell(int(pick(0, p->EditGrid->rowCount() - 1)), 0);
                const int r = p->EditGrid->currentRow();
                const bool inList = r >= 1 && r <= int(m_.edits.size());
                if (chance(50)) {
                    step_ = QStringLiteral("%1: delete row %2").arg(step).arg(r);
                    QTest::mouseClick(p->DeleteRowBtn, Qt::LeftButton);
                    if (inList)
                        m_.edits.erase(std::next(m_.edits.begin(), r - 1));
                } else {
                    step_ = QStringLiteral("%1: go to row %2").arg(step).arg(r);
                    QTest::mouseClick(p->GotoBtn, Qt::LeftButton);
                    if (inList)
                        m_.gotoOffset(std::next(m_.edits.begin(), r - 1)->first);
                }
            } else if (op < 92) {
                step_ = QStringLiteral("%1: delete all").arg(step);
                p->PageControl2->setCurrentWidget(p->EditsSheet);
                QTest::mouseClick(p->DeleteAllBtn, Qt::LeftButton);
                m_.edits.clear();
            } else if (op < 98) {
                step_ = QStringLiteral("%1: commit %2 edits").arg(step).arg(m_.edits.size());
                if (chance(50)) {
                    p->PageControl2->setCurrentWidget(p->EditsSheet);
                    QTest::mouseClick(p->CommitBtn, Qt::LeftButton);
                } else {
                    p->CommitEdits();
                }
                m_.commit();
                fileChanged = true;
                ++commits;
            } else {
                const int64_t r = pick(0, 2);
                // 0 answers Yes, 1 No and 2 Cancel to the close prompt.
                const auto answer = r == 0 ? QMessageBox::Yes : r == 1 ? QMessageBox::No : QMessageBox::Cancel;
                step_ = QStringLiteral("%1: close, answer %2, %3 edits").arg(step).arg(r).arg(m_.edits.size());
                const size_t asked = ui_.messages.size();
                ui_.answers = {answer};
                const bool closed = p->close();
                // A prompt is expected only while edits are pending.
                QVERIFY2(ui_.messages.size() == asked + (m_.edits.empty() ? 0 : 1), qPrintable(step_));
                ui_.answers.clear();
                // Without pending edits the page closes whatever the answer; Yes commits first and
                // No drops the edits. The file must then hold disk, and a new page is opened in
                // place of the old one.
                if (m_.edits.empty() || answer != QMessageBox::Cancel) {
                    QVERIFY2(closed, qPrintable(step_));
                    if (answer == QMessageBox::Yes)
                        m_.commit();
                    m_.edits.clear();
                    fixture_.reset();
                    QVERIFY2(readAll(path_) == m_.disk, qPrintable(step_));
                    QVERIFY(open());
                    ++reopens;
                    fileChanged = true;
                } else {
                    QVERIFY2(!closed, qPrintable(step_));
                }
            }
            check(fileChanged);
            // A failed QVERIFY2 inside check returns only from check, so the loop must stop here
            // itself.
            if (QTest::currentTestFailed())
                return;
            // Every 50 steps the event loop runs, so the page gets to paint.
            if (step % 50 == 0) {
                QCoreApplication::processEvents(); // paint; a failure there fails the test
                if (QTest::currentTestFailed())
                    return;
            }
        }
        // Makes sure the random mix really reached commits and reopens.
        QVERIFY(commits > 20);
        QVERIFY(reopens > 5);
        // Destroying the page with edits still pending must leave only committed bytes in the
        // file.
        fixture_.reset();
        QVERIFY(readAll(path_) == m_.disk);
    }
};

VEX_GUI_TEST_MAIN(PageModelTest)
#include "test_page_model.moc"
