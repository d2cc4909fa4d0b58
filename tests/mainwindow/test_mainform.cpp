/*
 * Drives MainWindow through a ScriptedUi, which supplies the files an Open returns and records
 * messages, beeps and dialogs. Some tests also install a FaultDriver or a partial driver with
 * ScopedDriver so that open calls can be counted or made to fail. The tests cover opening several
 * files at once, refusing empty or sizeless files, read-only fallbacks and closing tabs. They also
 * check the size limits the window, the command bar and the side panel keep, the page's grid
 * arithmetic, and scrolling on a file of several gibibytes. TempFiles creates and removes the
 * files, while FifoRescue and run are local helpers.
 */
#include "drivers.h"
#include "gui_main.h"
#include "main_window.h"
#include "testfiles.h"
#include "util/cellgrid.h"

#include <QMouseEvent>
#include <QPointer>
#include <QPrintDialog>
#include <QScrollBar>
#include <QSplitter>
#include <set>

#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace {

// Should an open wait for a writer on a FIFO, this opens the writing end
// after a long while so the test fails instead of hanging.
class FifoRescue {
public:
    // The thread waits up to 30 s and returns as soon as the destructor sets finished_; only if
    // the test is still running after that does it start opening the FIFO's write end.
    explicit FifoRescue(std::string path)
        : thread_([this, path] {
            // The lambda uses mutex_, done_ and finished_, which exist before thread_ starts
            // because members are initialised in declaration order and thread_ is declared last.
            std::unique_lock lock(mutex_);
            if (done_.wait_for(lock, std::chrono::seconds(30), [this] { return finished_; }))
                return;
            while (!finished_) {
                // With O_NONBLOCK, POSIX open of a FIFO for writing fails at once unless a reader
                // has it open, so success means the program is blocked opening it for reading, and
                // that open can now complete.
                const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    rescued = true;
                    ::close(fd);
                }
                // Retries every 10 ms, releasing the lock while it waits so that the destructor
                // can set finished_.
                done_.wait_for(lock, std::chrono::milliseconds(10), [this] { return finished_; });
            }
        })
    {
    }
    ~FifoRescue()
    {
        {
            // finished_ is set under the mutex so that the waiting thread's predicate cannot miss
            // it between its check and its sleep.
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        // The destructor blocks until the thread has seen finished_ and returned.
        thread_.join();
    }
    FifoRescue(const FifoRescue&) = delete;
    FifoRescue& operator=(const FifoRescue&) = delete;
    // Written by the rescue thread and read by the test thread, hence atomic.
    std::atomic<bool> rescued{false};

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

QString run(const QString& program, const QStringList& args, bool* ok)
{
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // On success returns trimmed stdout, where losetup --show prints the device; otherwise returns
    // trimmed stderr, for the skip message.
    return QString::fromLocal8Bit(*ok ? p.readAllStandardOutput() : p.readAllStandardError()).trimmed();
}

} // namespace

class TestMainForm : public QObject {
    Q_OBJECT

private slots:
    void threeFilesOpenInDialogOrder()
    {
        TempFiles t;
        const auto c = t.make("c.bin", pattern(100, 3));
        const auto a = t.make("a.bin", pattern(200, 1));
        const auto b = t.make("b.bin", pattern(300, 2));
        ScriptedUi ui;
        MainWindow form(ui);
        // Three paths in one dialog result, not in alphabetical order, so the tab order must
        // follow the dialog and not the names.
        ui.filesToOpen = {qpath(c), qpath(a), qpath(b)};
        command(form, "Open");

        QCOMPARE(ui.openDialogs, 1);
        QVERIFY(ui.messages.empty());
        QCOMPARE(tabCaptions(form), (QStringList{"c.bin", "a.bin", "b.bin"}));
        // The last file opened becomes the current tab.
        QCOMPARE(form.FilePages->currentIndex(), 2);
        QCOMPARE(form.ActivePageForm(), form.pageAt(2));
        const std::string paths[] = {c, a, b};
        const int64_t sizes[] = {100, 200, 300};
        for (int i = 0; i < 3; ++i) {
            TPageForm* page = form.pageAt(i);
            QVERIFY(page);
            QCOMPARE(page->Path, paths[i]);
            QCOMPARE(page->FileSize, sizes[i]);
            QVERIFY(!page->ReadOnly);
            // -1 means no icon; writable files get none, while read-only ones get icon 1, as
            // readOnlyAttributeOpensReadOnlyWithIcon shows.
            QCOMPARE(form.tabIcon(i), -1);
        }
    }

    void cancelledDialogOpensNothing()
    {
        ScriptedUi ui;
        MainWindow form(ui);
        command(form, "Open");
        QCOMPARE(ui.openDialogs, 1);
        // A dialog that returns no files leaves the window without tabs and without messages.
        QCOMPARE(form.FilePages->count(), 0);
        QVERIFY(ui.messages.empty());
    }

    void sameFileTwiceGivesIndependentTabs()
    {
        TempFiles t;
        const auto bytes = pattern(5000, 9);
        const auto p = t.make("twice.bin", bytes);
        ScriptedUi ui;
        MainWindow form(ui);
        ui.filesToOpen = {qpath(p), qpath(p)};
        command(form, "Open");

        QCOMPARE(tabCaptions(form), (QStringList{"twice.bin", "twice.bin"}));
        TPageForm* first = form.pageAt(0);
        TPageForm* second = form.pageAt(1);
        QVERIFY(first && second && first != second);
        // Each tab opens the file on its own, so the two pages share no file object.
        QVERIFY(&first->File.imp() != &second->File.imp());

        // Edits and cursor of one page are not the other's.
        first->recordByte(10, uint8_t(~bytes[10]));
        first->GotoOffset(4000);
        QVERIFY(first->Edits.hasEdits());
        QVERIFY(!second->Edits.hasEdits());
        QCOMPARE(second->CursorOffset, int64_t(0));
        QCOMPARE(second->effectiveByte(10), bytes[10]);

        // Closing one leaves the other with its own open file.
        form.FilePages->setCurrentIndex(1);
        command(form, "Close");
        QCOMPARE(form.FilePages->count(), 1);
        QCOMPARE(form.pageAt(0), first);
        // The remaining page can still read the file after the other tab has closed its copy.
        QCOMPARE(first->originalByte(4999), bytes[4999]);
        QCOMPARE(first->effectiveByte(10), uint8_t(~bytes[10]));
    }

    void emptyFileIsRefusedAndTheOthersOpen()
    {
        TempFiles t;
        const auto a = t.make("a.bin", pattern(10));
        const auto empty = t.make("empty.bin", {});
        const auto b = t.make("b.bin", pattern(20));
        ScriptedUi ui;
        MainWindow form(ui);
        ui.filesToOpen = {qpath(a), qpath(empty), qpath(b)};
        command(form, "Open");

        // The empty file is skipped with one error naming it, while the files before and after it
        // still open.
        QCOMPARE(messageTexts(ui), QStringList{"error:Zero file size: empty.bin"});
        QCOMPARE(tabCaptions(form), (QStringList{"a.bin", "b.bin"}));
        // The current tab is the last file that opened, b.bin at index 1.
        QCOMPARE(form.FilePages->currentIndex(), 1);
    }

    // Files without a size are refused at once, without waiting for a
    // writer or taking a terminal; the others chosen with them still open.
    void filesWithoutASizeAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("socket") << "socket";
        QTest::newRow("character device") << "chardev";
    }
    void filesWithoutASizeAreRefused()
    {
        QFETCH(QString, kind);
        TempFiles t;
        const auto a = t.make("a.bin", pattern(10));
        std::string special = t.path("special");
        // sock stays -1 unless the socket row creates one, so only that row closes it.
        int sock = -1;
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(special.c_str(), 0644), 0);
        } else if (kind == "socket") {
            sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // sun_path is a fixed array, and the check leaves room for the terminating zero before
            // strcpy.
            QVERIFY(special.size() < sizeof addr.sun_path);
            std::strcpy(addr.sun_path, special.c_str());
            QCOMPARE(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        } else {
            // /dev/null is a character device present on any POSIX system, so none has to be
            // created.
            special = "/dev/null";
        }
        const QString name = QFileInfo(qpath(special)).fileName();
        ScriptedUi ui;
        MainWindow form(ui);
        ui.filesToOpen = {qpath(special), qpath(a)};
        bool rescued = false;
        {
            // Only the FIFO row gets its real path; the others get a path that does not exist, so
            // the write-end open always fails and rescued stays false.
            FifoRescue rescue(kind == "fifo" ? special : t.path("no fifo"));
            command(form, "Open");
            // Read inside the block, before the destructor stops the thread.
            rescued = rescue.rescued;
        }
        if (sock >= 0)
            ::close(sock);
        QVERIFY2(!rescued, "the open waited for a writer");
        // All three kinds are refused with the same message as an empty file.
        QCOMPARE(messageTexts(ui), QStringList{"error:Zero file size: " + name});
        QCOMPARE(tabCaptions(form), QStringList{"a.bin"});
    }

    // A disk opens like a file with its capacity as size, and takes edits.
    void blockDeviceOpensWithItsCapacity()
    {
        // losetup needs root; without it the test is skipped rather than failed.
        if (::geteuid() != 0)
            QSKIP("setting up a loop device needs root");
        TempFiles t;
        // 3 << 20 bytes, which is 3 MiB.
        const int64_t size = 3 << 20;
        const auto bytes = pattern(size_t(size));
        const auto backing = t.make("disk.img", bytes);
        bool ok = false;
        const QString device = run("losetup", {"--find", "--show", qpath(backing)}, &ok);
        if (!ok)
            QSKIP(qPrintable("no loop device here: " + device));
        // The destructor detaches the loop device on every way out of the test, including a failed
        // QVERIFY that returns early.
        struct Detach {
            QString device;
            ~Detach()
            {
                bool done = false;
                run("losetup", {"-d", device}, &done);
            }
        } detach{device};
        {
            ScriptedUi ui;
            MainWindow form(ui);
            ui.filesToOpen = {device};
            command(form, "Open");
            QVERIFY(ui.messages.empty());
            QCOMPARE(tabCaptions(form), QStringList{QFileInfo(device).fileName()});
            TPageForm* page = form.pageAt(0);
            QCOMPARE(page->FileSize, size);
            QVERIFY(!page->ReadOnly);
            QCOMPARE(page->originalByte(size - 1), bytes[size_t(size - 1)]);
            page->recordByte(size - 1, uint8_t(~bytes[size_t(size - 1)]));
            // After Save the page has no pending edits, and its original bytes already show the
            // saved value.
            command(form, "Save");
            QVERIFY(!page->Edits.hasEdits());
            QCOMPARE(page->originalByte(size - 1), uint8_t(~bytes[size_t(size - 1)]));
        }
        QCOMPARE(readAt(device.toStdString(), size - 1, 1).at(0), uint8_t(~bytes[size_t(size - 1)]));
    }

    void readOnlyAttributeOpensReadOnlyWithIcon()
    {
        TempFiles t;
        const auto p = t.make("ro.bin", pattern(64));
        // 0444 removes write permission for everyone.
        QCOMPARE(::chmod(p.c_str(), 0444), 0);
        FaultDriver fault;
        ScopedDriver scope(fault.loader());
        ScriptedUi ui;
        MainWindow form(ui);
        ui.filesToOpen = {qpath(p)};
        command(form, "Open");

        QVERIFY(ui.messages.empty());
        QCOMPARE(form.FilePages->count(), 1);
        QVERIFY(form.pageAt(0)->ReadOnly);
        QCOMPARE(form.tabIcon(0), 1);
        // Asked read-only straight away, no read-write attempt first.
        QCOMPARE(fault.calls("open"), 1LL);
        // The same flags the read-only retry passes in unwritableFileOpensReadOnlySilently.
        QCOMPARE(fault.lastOpenFlags(), 0x8000);
    }

    // The read-write open fails, the read-only retry succeeds: no message,
    // and the icon comes only with the status bar refresh.
    void unwritableFileOpensReadOnlySilently()
    {
        TempFiles t;
        const auto p = t.make("locked.bin", pattern(64));
        FaultDriver fault;
        ScopedDriver scope(fault.loader());
        ScriptedUi ui;
        MainWindow form(ui);
        // Fails an open while the file's permissions still allow writing, so the read-only state
        // comes from the retry alone.
        fault.fail("open", 1, -1);
        ui.filesToOpen = {qpath(p)};
        command(form, "Open");

        QVERIFY(ui.messages.empty());
        QCOMPARE(form.FilePages->count(), 1);
        QCOMPARE(fault.calls("open"), 2LL);
        QCOMPARE(fault.lastOpenFlags(), 0x8000);
        TPageForm* page = form.pageAt(0);
        QVERIFY(page->ReadOnly);
        QCOMPARE(page->FileSize, int64_t(64));
        // The icon is not set when the file opens; it appears only when UpdateStatusBar runs,
        // which also writes "read only" to the fourth status panel.
        QCOMPARE(form.tabIcon(0), -1);
        form.UpdateStatusBar();
        QCOMPARE(form.tabIcon(0), 1);
        QCOMPARE(form.StatusPanels[3]->text(), QStringLiteral("read only"));
    }

    void fileThatCannotBeOpenedGivesAnErrorAndNoTab()
    {
        TempFiles t;
        const auto p = t.make("refused.bin", pattern(64));
        FaultDriver fault;
        ScopedDriver scope(fault.loader());
        ScriptedUi ui;
        MainWindow form(ui);
        // With the extra true argument both attempts fail: two open calls, one error, no tab and
        // no active page.
        fault.fail("open", 1, -1, true);
        ui.filesToOpen = {qpath(p)};
        command(form, "Open");

        QCOMPARE(messageTexts(ui), QStringList{"error:Can't open file"});
        QCOMPARE(fault.calls("open"), 2LL);
        QCOMPARE(form.FilePages->count(), 0);
        QCOMPARE(form.FilePages->currentIndex(), -1);
        QVERIFY(!form.ActivePageForm());
    }

    // A file gone between the dialog and the open: its neighbours still open
    // and the tab that was active before stays out of the way.
    void vanishedFileAmongOthers()
    {
        TempFiles t;
        const auto a = t.make("a.bin", pattern(10));
        const auto b = t.make("b.bin", pattern(10));
        ScriptedUi ui;
        MainWindow form(ui);
        // gone.bin is never created, so its open fails between two files that exist.
        ui.filesToOpen = {qpath(a), qpath(t.path("gone.bin")), qpath(b)};
        command(form, "Open");

        QCOMPARE(messageTexts(ui), QStringList{"error:Can't open file"});
        QCOMPARE(tabCaptions(form), (QStringList{"a.bin", "b.bin"}));
        // The current tab ends on b.bin, the last file that opened.
        QCOMPARE(form.FilePages->currentIndex(), 1);
        for (int i = 0; i < 2; ++i)
            QVERIFY(form.pageAt(i));
    }

    void missingDriverMessageThenCantOpen()
    {
        TempFiles t;
        const auto p = t.make("a.bin", pattern(10));
        // A driver that lacks some entries, which complete() reports.
        auto partial = partialDriver();
        QVERIFY(!partial->complete());
        ScriptedUi ui;
        // Routes the driver's missing-driver report into the scripted UI, so it shows up in
        // messageTexts.
        partial->missingDriverHook = [&ui](const char* text, const char* caption) {
            ui.error(nullptr, QString::fromLatin1(caption), QString::fromLatin1(text));
        };
        ScopedDriver scope(*partial);
        MainWindow form(ui);
        ui.filesToOpen = {qpath(p)};
        command(form, "Open");

        // Each attempt to open (read-write, then read-only) meets the missing
        // driver; the open then fails as any other.
        const QString missing = QStringLiteral("error:Failed to load qvru100.dll\nReinstall software");
        QCOMPARE(messageTexts(ui), (QStringList{missing, missing, "error:Can't open file"}));
        QCOMPARE(ui.messages.front().caption, QStringLiteral("Error"));
        // No call reaches the partial driver's functions.
        QCOMPARE(partialDriverCalls(*partial), 0LL);
        QCOMPARE(form.FilePages->count(), 0);
    }

    void closeActivatesTheNeighbour_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("closing");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("active");
        // Closing the middle tab activates the tab that takes its index, the former right
        // neighbour.
        QTest::newRow("middle of three") << 3 << 1 << QStringList{"0.bin", "2.bin"} << 1;
        QTest::newRow("first of three") << 3 << 0 << QStringList{"1.bin", "2.bin"} << 0;
        // Closing the last tab activates its left neighbour, now at the last index.
        QTest::newRow("last of three") << 3 << 2 << QStringList{"0.bin", "1.bin"} << 1;
        // Closing the only tab leaves no current index and no active page.
        QTest::newRow("only tab") << 1 << 0 << QStringList{} << -1;
    }
    void closeActivatesTheNeighbour()
    {
        QFETCH(int, tabs);
        QFETCH(int, closing);
        QFETCH(QStringList, left);
        QFETCH(int, active);
        TempFiles t;
        ScriptedUi ui;
        MainWindow form(ui);
        for (int i = 0; i < tabs; ++i)
            form.openFile(qpath(t.make(std::to_string(i) + ".bin", pattern(16, uint32_t(i + 1)))));
        QCOMPARE(form.FilePages->count(), tabs);
        form.FilePages->setCurrentIndex(closing);
        // QPointer becomes null when the page is deleted, which shows that the close destroyed it.
        QPointer<TPageForm> closed = form.pageAt(closing);

        command(form, "Close");

        QVERIFY(closed.isNull());
        QCOMPARE(tabCaptions(form), left);
        QCOMPARE(form.FilePages->currentIndex(), active);
        QCOMPARE(form.ActivePageForm(), active < 0 ? nullptr : form.pageAt(active));
        QVERIFY(ui.messages.empty());
    }

    void commandsWithoutATabDoNothing_data()
    {
        QTest::addColumn<QString>("caption");
        for (const char* c : {"Close", "Save", "Print", "Find", "Next", "Goto"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void commandsWithoutATabDoNothing()
    {
        QFETCH(QString, caption);
        ScriptedUi ui;
        int dialogs = 0;
        // Any modal dialog or printer chooser would increase dialogs; returning 0 or false cancels
        // it if one appears.
        ui.modal = [&dialogs](QDialog&) {
            ++dialogs;
            return 0;
        };
        ui.printerChooser = [&dialogs](QPrintDialog&) {
            ++dialogs;
            return false;
        };
        MainWindow form(ui);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The command is reached through its toolbar button, the way a user would click it.
        QToolButton* button = commandButton(form, caption);
        QVERIFY(button);
        button->click();
        // Lets any queued work from the click run before the checks.
        QCoreApplication::processEvents();

        QVERIFY(ui.messages.empty());
        QCOMPARE(ui.beeps, 0);
        QCOMPARE(ui.openDialogs, 0);
        QCOMPARE(dialogs, 0);
        QVERIFY(ui.openedUrls.empty());
        QCOMPARE(form.FilePages->count(), 0);
        QVERIFY(form.isVisible());
    }

    // A page that closes itself takes its tab with it.
    void aPageThatClosesTakesItsTab()
    {
        TempFiles t;
        ScriptedUi ui;
        MainWindow form(ui);
        form.openFile(qpath(t.make("a.bin", pattern(100))));
        form.openFile(qpath(t.make("b.bin", pattern(100))));
        QPointer<TPageForm> page = form.pageAt(0);
        // close() is called on the page itself, not through the window's Close command.
        QVERIFY(page->close());
        // A second pass delivers any deferred deletion posted while the first pass was being
        // handled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page.isNull());
        QCOMPARE(tabCaptions(form), QStringList{"b.bin"});
        QVERIFY(form.ActivePageForm());
    }

    void windowMinimumSize()
    {
        TempFiles t;
        ScriptedUi ui;
        MainWindow form(ui);
        form.openFile(qpath(t.make("a.bin", pattern(1000))));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The window's minimum is 540 by 400, and a smaller resize is clamped to it.
        QCOMPARE(form.minimumSize(), QSize(540, 400));
        form.resize(100, 50);
        QCoreApplication::processEvents();
        QCOMPARE(form.size(), QSize(540, 400));
        form.resize(800, 600);
        // Sizes above the minimum are taken as asked.
        QCOMPARE(form.size(), QSize(800, 600));
    }

    // The command buttons flow: however narrow the window, no two of them
    // overlap, each caption is whole, and the bar's panel shows them all.
    void commandBarFlows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lines");
        // At 540 and 560 the buttons wrap onto two rows; from the designed 846 up they fit on one.
        QTest::newRow("minimum width") << 540 << 2;
        QTest::newRow("560") << 560 << 2;
        QTest::newRow("designed width") << 846 << 1;
        QTest::newRow("wide") << 1400 << 1;
    }
    void commandBarFlows()
    {
        QFETCH(int, width);
        QFETCH(int, lines);
        ScriptedUi ui;
        MainWindow form(ui);
        form.resize(width, 666);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        QCOMPARE(form.width(), width);
        QV::util::CategoryButtons* bar = form.CategoryButtons1;
        std::vector<QWidget*> parts;
        // The distinct button tops; their count is the number of rows the bar uses.
        std::set<int> tops;
        for (int c = 0; c < bar->categoryCount(); ++c) {
            parts.push_back(bar->header(c));
            for (QToolButton* b : bar->buttons(c)) {
                parts.push_back(b);
                tops.insert(b->y());
                const QString what = b->text() + QStringLiteral(" at %1 wide").arg(width);
                QVERIFY2(b->isVisible(), qPrintable(what));
                // The caption and icon in the button's own font and style.
                QVERIFY2(b->sizeHint().width() <= b->width(), qPrintable(what));
                // The caption width plus the icon width must be strictly less than the button
                // width, so no caption is clipped.
                QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + b->iconSize().width() < b->width(),
                         qPrintable(what));
            }
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            const QRect r = parts[i]->geometry();
            // Every header and button lies inside the bar.
            QVERIFY2(bar->rect().contains(r), qPrintable(parts[i]->objectName() + QString::number(i)));
            // Inside the panel, not cut at its bottom.
            QVERIFY(r.bottom() < form.Panel2->height());
            // Pairwise check of every header and button against every later one; none may overlap.
            for (size_t j = i + 1; j < parts.size(); ++j)
                QVERIFY2(!r.intersects(parts[j]->geometry()), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        }
        QCOMPARE(int(tops.size()), lines);
        // Wrapping may make the panel taller, but only within 60 to 120.
        QVERIFY(form.Panel2->height() >= 60 && form.Panel2->height() <= 120);
        // Back at the designed width, one line in the designed height.
        form.resize(846, 666);
        QCoreApplication::processEvents();
        QCOMPARE(form.Panel2->height(), 61);
        // The last button of category 3 sits on the same row as the first of category 0, so the
        // bar is back to one row.
        QCOMPARE(bar->buttons(3).back()->y(), bar->buttons(0).front()->y());
    }

    // The command bar's panel stays between 60 and 120 however the splitter
    // is moved: by the program or by dragging its handle.
    void commandBarHeightStaysInItsLimits()
    {
        ScriptedUi ui;
        MainWindow form(ui);
        form.resize(846, 666);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // 61 is the panel's height at the designed size.
        QCOMPARE(form.Panel2->height(), 61);

        struct Case {
            int asked;
            int expected;
        };
        // Each asked height is clamped: 300 becomes 120, 10 becomes 60, 121 becomes 120 and 59
        // becomes 60, while 90 lies within the limits and is kept.
        for (const Case& c : {Case{300, 120}, Case{10, 60}, Case{90, 90}, Case{121, 120}, Case{59, 60}}) {
            // Keeping the total means setSizes only moves the boundary between the two panes.
            const int total = form.Splitter1->sizes().value(0) + form.Splitter1->sizes().value(1);
            form.Splitter1->setSizes({c.asked, total - c.asked});
            QCOMPARE(form.Panel2->height(), c.expected);
        }

        QSplitterHandle* handle = form.Splitter1->handle(1);
        QVERIFY(handle);
        // Sends a press, a move and a release straight to the handle, as a mouse drag of dy pixels
        // would.
        auto drag = [&](int dy) {
            const QPoint local(handle->width() / 2, handle->height() / 2);
            const QPoint start = handle->mapToGlobal(local);
            const QPoint end = start + QPoint(0, dy);
            QMouseEvent press(QEvent::MouseButtonPress, local, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(handle, &press);
            QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(end), end, Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(handle, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, handle->mapFromGlobal(end), end, Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(handle, &release);
        };
        // Starts from 61, so the first drag of 400 goes far past the 120 limit.
        form.Splitter1->setSizes({61, 600});
        drag(400);
        QCOMPARE(form.Panel2->height(), 120);
        // From 120, a drag of 25 upward gives 95, which is within the limits.
        drag(-25);
        // Where the mouse took the handle, give or take the handle's own pixel.
        QVERIFY2(std::abs(form.Panel2->height() - 95) <= 1, qPrintable(QString::number(form.Panel2->height())));
        // A drag far upward stops at the lower limit of 60.
        drag(-400);
        QCOMPARE(form.Panel2->height(), 60);
    }

    // The page lays its grids out from the room its tab gives it, with the
    // arithmetic of the view geometry, and keeps its top offset on a resize.
    void pageLayoutFollowsTheWindow()
    {
        TempFiles t;
        ScriptedUi ui;
        MainWindow form(ui);
        form.resize(846, 666);
        form.openFile(qpath(t.make("a.bin", pattern(100000))));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TPageForm* page = form.ActivePageForm();
        QVERIFY(page);

        auto checkLayout = [&] {
            // w is the width of 'W' in the byte grid's font, the unit of the layout formula.
            const QFontMetrics fm(page->BinGrid->font());
            const int w = fm.horizontalAdvance(QLatin1Char('W'));
            // Worked example: w = 8 and a panel 800 wide give (800 − 8 − 144) / 30 = 21 in integer
            // division, less 1 is 20 bytes per row; the byte grid is then 144 + 21 × 20 = 564 wide
            // and the text grid has 21 columns.
            const int n = (page->Panel6->width() - 8 - 18 * w) / (3 * w + 6) - 1;
            QVERIFY(n >= 2);
            QCOMPARE(page->BytesPerRow(), n);
            // The text grid has one column more than bytes per row; the byte grid likewise has n +
            // 1 cells of 2w + 4 after 18w.
            QCOMPARE(page->TextGrid->colCount(), n + 1);
            QCOMPARE(page->TextGrid->rowCount(), page->BinGrid->rowCount());
            QCOMPARE(page->BinGrid->width(), 18 * w + (n + 1) * (2 * w + 4));
            // The text grid starts where the byte grid ends.
            QCOMPARE(page->TextGrid->x(), page->BinGrid->width());
            QCOMPARE(page->BytesPerPage(), n * page->RowsShown());
        };
        checkLayout();
        const int before = page->BytesPerRow();

        // One page and one line down leave a top offset that is not zero.
        page->ScrollBar1Scroll(QV::geometry::ScrollCode::PageDown, 0);
        page->ScrollBar1Scroll(QV::geometry::ScrollCode::LineDown, 0);
        const int64_t top = page->TopOffset();
        QVERIFY(top > 0);
        form.resize(1300, 800);
        // QTRY_VERIFY waits for the new layout that the resize triggers before checking again.
        QTRY_VERIFY(page->BytesPerRow() != before);
        checkLayout();
        QCOMPARE(page->TopOffset(), top);
        // Row 1, column 1 is the first byte of the second row, one row past the kept top.
        QCOMPARE(page->CellOffset(1, 1), top + page->BytesPerRow());
    }

    // The page's side panel starts at 254, or wider where the Edits list
    // needs it in the font, and stays between 200 and 400; the view beside
    // it keeps at least 400.
    void sidePanelStaysInItsLimits()
    {
        TempFiles t;
        ScriptedUi ui;
        MainWindow form(ui);
        form.resize(1200, 700);
        form.openFile(qpath(t.make("a.bin", pattern(1000))));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TPageForm* page = form.ActivePageForm();
        // At least 254, the starting width, or wider if the Edits list needs it.
        QVERIFY2(page->Panel2->width() >= 254 && page->Panel2->width() <= 400,
                 qPrintable(QString::number(page->Panel2->width())));
        page->PageControl2->setCurrentWidget(page->EditsSheet);
        QCoreApplication::processEvents();
        // A maximum of 0 means the Edits list fits without horizontal scrolling.
        QCOMPARE(page->EditGrid->horizontalScrollBar()->maximum(), 0);
        // Keeps the two panels' total, so each setSizes only moves the split.
        const int total = page->Panel3->width() + page->Panel2->width();
        // 600 is clamped to 400 and 100 to 200; 350 is within the limits and kept, which the last
        // check confirms.
        for (int asked : {600, 100, 350}) {
            page->Splitter3->setSizes({total - asked, asked});
            QVERIFY2(page->Panel2->width() >= 200 && page->Panel2->width() <= 400,
                     qPrintable(QString::number(page->Panel2->width())));
            // The view keeps at least 400 whatever share the panel takes.
            QVERIFY(page->Panel3->width() >= 400);
        }
        QCOMPARE(page->Panel2->width(), 350);
    }

    // On a file far larger than the bar's steps, moving the thumb for a new
    // top offset must not be taken for a drag of it: the view stays exactly
    // where it was put, row by row.
    void bigFileViewGoesWhereItIsPut()
    {
        TempFiles t;
        // 6 GiB plus 5 bytes, far more than an int can count, so the scroll bar's positions must
        // be scaled.
        const int64_t size = int64_t(6) * 1024 * 1024 * 1024 + 5;
        ScriptedUi ui;
        MainWindow form(ui);
        form.resize(846, 666);
        form.openFile(qpath(t.makeSparse("big.bin", size)));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TPageForm* page = form.ActivePageForm();
        QVERIFY(page);
        const int bpr = page->BytesPerRow();
        QVERIFY(bpr >= 2);
        // The expectations assume a bar of 1,000,000 positions, so each position covers size / 1e6
        // ≈ 6442.45 bytes.
        const double scale = double(size) / 1000000.0;
        // The thumb position expected for a top offset, truncated as the int conversion does.
        auto thumbOf = [&](int64_t top) { return int(double(top) / scale); };

        const int64_t target = 4000000000;
        page->GotoOffset(target);
        QCOMPARE(page->CursorOffset, target);
        // The top is the start of the row that holds the target, so the cursor's row is the first
        // one shown.
        QCOMPARE(page->TopOffset(), target / bpr * bpr);
        QCOMPARE(page->ScrollBar1->sliderPosition(), thumbOf(page->TopOffset()));

        // Enough single rows to cross several steps of the bar.
        const int64_t start = page->TopOffset();
        // Enough rows to cross three bar positions: with bpr = 20, 3 × 6442.45 / 20 = 966.4, so
        // 967 lines, or 19340 bytes.
        const int lines = int(3 * scale / bpr) + 1;
        for (int i = 0; i < lines; ++i)
            page->ScrollBar1Scroll(QV::geometry::ScrollCode::LineDown, page->ScrollBar1->sliderPosition());
        QCOMPARE(page->TopOffset(), start + int64_t(lines) * bpr);
        QCOMPARE(page->ScrollBar1->sliderPosition(), thumbOf(page->TopOffset()));
        // Scrolling moves the view, never the cursor.
        QCOMPARE(page->CursorOffset, target);

        // The thumb dragged and let go as the mouse does.
        const int thumb = 123457;
        // setSliderDown brackets the move, as a mouse press and release on the thumb do.
        page->ScrollBar1->setSliderDown(true);
        page->ScrollBar1->setSliderPosition(thumb);
        page->ScrollBar1->setSliderDown(false);
        const int64_t landed = page->TopOffset();
        // The top lands within one row of the thumb's byte offset, 123457 × scale.
        QVERIFY2(std::abs(double(landed) - thumb * scale) < bpr, qPrintable(QString::number(landed)));
        QCOMPARE(page->ScrollBar1->sliderPosition(), thumbOf(landed));

        // The bar's own arrows and track move whole rows and pages.
        page->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // The arrow step adds exactly one row and the page step adds BytesPerPage, both counted
        // from the landed top.
        QCOMPARE(page->TopOffset(), landed + bpr);
        page->ScrollBar1->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(page->TopOffset(), landed + bpr + page->BytesPerPage());
        page->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(page->TopOffset(), landed + page->BytesPerPage());
        QCOMPARE(page->ScrollBar1->sliderPosition(), thumbOf(page->TopOffset()));

        // Bottom: the row of the last byte comes first.
        page->ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum);
        // At the maximum the top is the start of the last byte's row: (size − 1) / bpr × bpr.
        QCOMPARE(page->TopOffset(), (size - 1) / bpr * bpr);
        // Column (size − 1) % bpr + 1 of row 0 holds the last byte, so byte columns are counted
        // from 1.
        QCOMPARE(page->CellOffset(0, int((size - 1) % bpr) + 1), size - 1);
    }
};

VEX_GUI_TEST_MAIN(TestMainForm)
#include "test_mainform.moc"
