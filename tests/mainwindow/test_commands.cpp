// The commands of the main window on real pages: Find, Next, Goto, Print,
// Help, and files dropped on the window.
#include "drivers.h"
#include "gui_main.h"
#include "main_window.h"
#include "mainwindow/banner.h"
#include "mainwindow/fform.h"
#include "mainwindow/gotoform.h"
#include "mainwindow/search.h"
#include "testfiles.h"
#include "util/cellgrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <sys/stat.h>

using namespace testsupport;

namespace {

// A file system that cannot tell where its holes are: every hole is read, so
// a search in a huge sparse file runs long enough to be stopped.
struct HolesUnknown {
    // Holds the failing driver whose loader the scope installs; its bytesRead() count lets the
    // Escape and Stop test measure how much was read after the key. Members are built in
    // declaration order, so fault must stay above scope.
    FaultDriver fault;
    // Built after fault, so the loader it installs comes from an existing driver; as a member it
    // is destroyed before fault, at the end of the test that declared the HolesUnknown.
    ScopedDriver scope{fault.loader()};
    // The failure is armed in the constructor body, after the driver is installed. Each test
    // declares its HolesUnknown before its Window, so the window's file is opened with it in
    // place.
    HolesUnknown() { fault.fail("dataseek", 1, -1, true); }
};

// One main window per test, run against a scripted UI, with its own temporary files. ui is
// declared before form so it is built before form is handed it; members are destroyed in reverse
// order, so form goes before ui and files.
struct Window {
    ScriptedUi ui;
    MainWindow form{ui};
    TempFiles files;

    // The window is shown in the constructor, so every test starts on a shown window before any
    // file is opened.
    Window() { form.showExposed(); }

    // Writes bytes to a temporary file called name, opens it and returns whichever page is active
    // afterwards, which the tests take to be the new file's page.
    TPageForm* open(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        form.openFile(QString::fromStdString(files.make(name, bytes)));
        return form.ActivePageForm();
    }
    // Makes a sparse file of size bytes and writes bytes at offset at. For example, the test for
    // hits beyond 4 GiB gets a file of 4 GiB plus 100000 bytes, with DE AD BE EF at 4 GiB plus
    // 12345 and holes everywhere else.
    TPageForm* openSparse(const std::string& name, int64_t size, int64_t at, const std::vector<uint8_t>& bytes)
    {
        const auto path = files.makeSparse(name, size);
        // An empty vector writes nothing, so the file is one hole from start to end, as the cancel
        // tests need.
        if (!bytes.empty())
            writeAt(path, at, bytes);
        form.openFile(QString::fromStdString(path));
        return form.ActivePageForm();
    }
    // The find dialog answers "Search" with these texts.
    void findWith(const QString& hex, bool fromTop)
    {
        // Each call replaces ui.modal. hex and fromTop are captured by value, so the dialog uses
        // the texts from the latest call, even after the caller's arguments are gone.
        ui.modal = [this, hex, fromTop](QDialog& d) {
            // Any other dialog is rejected, so an unexpected modal cannot be accepted with find
            // texts in it.
            if (&d != form.FindForm)
                return int(QDialog::Rejected);
            form.FindForm->HexEdit->setText(hex);
            (fromTop ? form.FindForm->FromTopRB : form.FindForm->FromCurrentRB)->setChecked(true);
            return int(QDialog::Accepted);
        };
    }
    // Counts only the messages whose text is exactly the not-found text; beeps and other messages
    // are checked on their own.
    int notFoundMessages() const
    {
        int n = 0;
        for (const auto& m : ui.messages)
            n += m.text == QStringLiteral("Search string is not found.");
        return n;
    }
};

// Returns size bytes of 0x11 with planted copied in at offset at; at plus the planted length must
// not exceed size. For example, bytesWith(5000, 4990, {1, 2, 3}) puts 01 02 03 at 4990 to 4992 and
// 0x11 everywhere else.
std::vector<uint8_t> bytesWith(size_t size, size_t at, std::vector<uint8_t> planted)
{
    std::vector<uint8_t> b(size, 0x11);
    std::copy(planted.begin(), planted.end(), b.begin() + long(at));
    return b;
}

// A drag entering over a widget and dropped there, delivered as the window
// system does: the enter goes up to the first widget that takes it, the drop
// to that widget. Returns the action the drop was taken with, or IgnoreAction.
Qt::DropAction dragAndDrop(QWidget* over, const QList<QUrl>& urls,
                           Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction,
                           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The events only point at this mime data, so it lives on the stack for both sends.
    QMimeData data;
    data.setUrls(urls);
    // The centre of the widget in its own coordinates. The enter event takes it as a QPoint and
    // the drop event as a QPointF.
    const QPointF at = QRectF(over->rect()).center();
    QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(over, &enter);
    // If no widget took the enter, no drop is sent, as with a real drag.
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(at, offered, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(over, &drop);
    // An accepted drop reports the action its handler set, which may differ from the one the
    // modifiers asked for: a Shift drop still comes back as CopyAction.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// Turns each path into a local file URL, keeping the order given, so the drop handler sees the
// files in that order.
QList<QUrl> fileUrls(std::initializer_list<std::string> paths)
{
    QList<QUrl> urls;
    for (const auto& p : paths)
        urls << QUrl::fromLocalFile(QString::fromStdString(p));
    return urls;
}

// The parts of the window a drop can land on or the focus can be in.
QWidget* partOfWindow(TVXForm& form, TPageForm& page, const QString& name)
{
    // The inspector and banner entries are viewports: the widget inside a scroll area that shows
    // its contents and gets its mouse and drop events. An unknown name returns nullptr, which the
    // callers check with QVERIFY.
    const std::pair<const char*, QWidget*> parts[] = {
        {"window", &form},
        {"hex grid", page.BinGrid},
        {"text grid", page.TextGrid},
        {"inspector", page.DataSG->viewport()},
        {"banner", form.Browser1->viewport()},
        {"tabs", form.FilePages->tabBar()},
    };
    for (const auto& [n, w] : parts)
        if (name == QLatin1String(n))
            return w;
    return nullptr;
}

// Notes how many tabs there were when each error box came up.
struct TabCountingUi : ScriptedUi {
    // Set by the test after the window is built, because this UI has to exist before the window
    // that takes it; until then errors record -1.
    TVXForm* form = nullptr;
    std::vector<int> tabsAtError;
    // The base class handles the box first; then the tab count at that moment is recorded. This
    // shows whether an error came before or after a later file in the same drop opened.
    void error(QWidget* parent, const QString& caption, const QString& text) override
    {
        ScriptedUi::error(parent, caption, text);
        tabsAtError.push_back(form ? form->FilePages->count() : -1);
    }
};

} // namespace

// Each slot builds its own window and files, so no state carries from one test to the next. Each
// _data slot supplies the rows its namesake reads with QFETCH.
class TestCommands : public QObject {
    Q_OBJECT

private slots:
    void findFromTopAndFromCursorAndNext()
    {
        Window w;
        // 41 41 41 at offset 0, so "41 41" matches at 0 and again, overlapping, at 1.
        auto* page = w.open("a", bytesWith(300, 0, {0x41, 0x41, 0x41}));
        w.findWith("41 41", true);
        // Find, searching from the top, puts the cursor on the first hit, at 0.
        w.form.CategoryButtons1Categories2Items0Click();
        QCOMPARE(page->CursorOffset, 0);
        // From the cursor, the hit under the cursor is found again...
        w.findWith("4141", false);
        w.form.CategoryButtons1Categories2Items0Click();
        QCOMPARE(page->CursorOffset, 0);
        // ...while Next finds the overlapping one after it.
        w.form.CategoryButtons1Categories2Items1Click();
        QCOMPARE(page->CursorOffset, 1);
        QCOMPARE(page->TopOffset(), 0);
        // Next from 1 has no further hit: after offset 1 only 41 followed by 0x11 remains. The
        // cursor stays at 1, with exactly one beep and one not-found message.
        w.form.CategoryButtons1Categories2Items1Click();
        QCOMPARE(page->CursorOffset, 1);
        QCOMPARE(w.ui.beeps, 1);
        QCOMPARE(w.notFoundMessages(), 1);
        // The tabs are enabled again once the search has ended.
        QVERIFY(w.form.FilePages->isEnabled());
    }

    // A text of 20,000 characters is searched for as its 20,000 bytes, not
    // cut at the box's old limit into an odd count of hex digits.
    void findsALongTextAtItsPlace()
    {
        Window w;
        // The letters A to Z repeated, so the run is a sequence that the 0x20 filler cannot match
        // by chance.
        std::vector<uint8_t> run(20000);
        for (size_t i = 0; i < run.size(); ++i)
            run[i] = uint8_t('A' + i % 26);
        // The same run cut short lies earlier in the file.
        std::vector<uint8_t> bytes(100000, 0x20);
        // The first 16383 bytes of the run sit at 100; a search for only that part would stop
        // there rather than at 54321.
        std::copy(run.begin(), run.begin() + 16383, bytes.begin() + 100);
        std::copy(run.begin(), run.end(), bytes.begin() + 54321);
        auto* page = w.open("a", bytes);
        // Latin-1 maps each byte to exactly one character, so the text has 20000 characters.
        const QString text = QString::fromLatin1(reinterpret_cast<const char*>(run.data()), qsizetype(run.size()));
        // Captured by reference; the text is set whatever the dialog, but only the find dialog is
        // accepted.
        w.ui.modal = [&](QDialog& d) {
            w.form.FindForm->TextEdit->clear();
            w.form.FindForm->TextEdit->insert(text);
            w.form.FindForm->FromTopRB->setChecked(true);
            return &d == w.form.FindForm ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        w.form.CategoryButtons1Categories2Items0Click();
        // Two hex digits per byte: 20000 bytes give 40000 digits.
        QCOMPARE(w.form.FindForm->hexText().size(), 40000);
        QCOMPARE(page->CursorOffset, 54321);
        QCOMPARE(w.notFoundMessages(), 0);
    }

    void notFoundLeavesCursorAndView()
    {
        Window w;
        // 01 02 03 lies at 4990 in a 5000-byte file, and the search starts from the cursor at 100.
        auto* page = w.open("a", bytesWith(5000, 4990, {1, 2, 3}));
        page->GotoOffset(100);
        const int64_t top = page->TopOffset();
        // Longer than what follows the start.
        w.findWith("01 02 03 04 05 06 07 08 09 0A 0B", false);
        w.form.CategoryButtons1Categories2Items0Click();
        QCOMPARE(page->CursorOffset, 100);
        // A failed search does not scroll: the top row is unchanged.
        QCOMPARE(page->TopOffset(), top);
        QCOMPARE(w.ui.beeps, 1);
        QCOMPARE(w.notFoundMessages(), 1);
    }

    void nextOnTheLastByteDoesNothingAtAll()
    {
        Window w;
        // 41 only at offset 0, and the cursor is put on byte 49, the last of 50.
        auto* page = w.open("a", bytesWith(50, 0, {0x41}));
        w.form.FindForm->HexEdit->setText("41");
        page->GotoOffset(49);
        // From the last byte Next has nothing after it to search, and the test expects neither a
        // beep nor a not-found message, unlike a search that ran and failed.
        w.form.CategoryButtons1Categories2Items1Click();
        QCOMPARE(page->CursorOffset, 49);
        QCOMPARE(w.ui.beeps, 0);
        QVERIFY(w.ui.messages.empty());
    }

    void nextStopsEarly_data()
    {
        QTest::addColumn<QString>("hex");
        // No text at all, and a text that is not valid hex because of the G.
        QTest::newRow("empty text") << QString();
        QTest::newRow("invalid text") << QStringLiteral("4G");
    }
    void nextStopsEarly()
    {
        QFETCH(QString, hex);
        Window w;
        // 41 at offset 10 would be found if Next searched, so a cursor still at 0 shows it stopped
        // before searching.
        auto* page = w.open("a", bytesWith(50, 10, {0x41}));
        w.form.FindForm->HexEdit->setText(hex);
        w.form.CategoryButtons1Categories2Items1Click();
        QCOMPARE(page->CursorOffset, 0);
        QCOMPARE(w.ui.beeps, 0);
        QVERIFY(w.ui.messages.empty());
    }

    // An empty text from the cursor leaves it at 77, while from the top it moves to 0.
    void emptyStringGoesToTheStart()
    {
        Window w;
        // No planted bytes: all 500 bytes are 0x11.
        auto* page = w.open("a", bytesWith(500, 0, {}));
        page->GotoOffset(77);
        w.findWith("", false);
        w.form.CategoryButtons1Categories2Items0Click();
        QCOMPARE(page->CursorOffset, 77);
        w.findWith("", true);
        w.form.CategoryButtons1Categories2Items0Click();
        QCOMPARE(page->CursorOffset, 0);
    }

    void searchSeesTheFileAsStored()
    {
        Window w;
        auto* page = w.open("a", bytesWith(400, 200, {0xCA, 0xFE}));
        // Pending edits that spell CA FE at 50 would be found first if the search read edited
        // bytes.
        page->recordByte(50, 0xCA);
        page->recordByte(51, 0xFE); // matching pending edits are not seen
        // Overwrites the first byte of the stored hit at 200 in the edits only; the stored bytes
        // still read CA FE there.
        page->recordByte(200, 0x00); // a hit under pending edits is still found
        w.findWith("CA FE", true);
        w.form.CategoryButtons1Categories2Items0Click();
        QCOMPARE(page->CursorOffset, 200);
    }

    void hitBeyondFourGiBIsShownInTheFirstRow()
    {
        Window w;
        // 4 GiB is 4294967296, so the hit lies at 4294979641, an offset that does not fit in 32
        // bits.
        const int64_t at = (int64_t(4) << 30) + 12345;
        auto* page = w.openSparse("big", (int64_t(4) << 30) + 100000, at, {0xDE, 0xAD, 0xBE, 0xEF});
        // Ten bytes before the hit, so a search from the cursor reaches it.
        page->GotoOffset(at - 10);
        w.findWith("DEADBEEF", false);
        w.form.CategoryButtons1Categories2Items0Click();
        QCOMPARE(page->CursorOffset, at);
        // The row drawn at the top must contain the hit: TopOffset at or before at, and at before
        // TopOffset plus one row of bytes.
        QVERIFY(page->TopOffset() <= at && at < page->TopOffset() + page->BytesPerRow());
    }

    void cancelledSearchLeavesEverythingAsItWas()
    {
        // Declared before the window so the failing driver is in place when the file opens, and
        // removed only after the window is gone.
        HolesUnknown holes;
        Window w;
        // A 3 GiB hole with no data: 01 02 03 never matches, so only the Escape can end this
        // search early.
        auto* page = w.openSparse("huge", int64_t(3) << 30, 0, {});
        page->GotoOffset(4096);
        const int64_t top = page->TopOffset();
        w.findWith("01 02 03", false);
        // Escape arrives from the event loop once the search lets events run.
        bool tabsDisabledDuringSearch = false;
        // A zero-interval timer fires each time the event loop runs, which during a search is at
        // the search's own event pumps.
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            // Ticks outside the search do nothing, so the Escape arrives only while the search is
            // running.
            if (!w.form.searching())
                return;
            tabsDisabledDuringSearch |= !w.form.FilePages->isEnabled();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Sent to the application object rather than to a widget.
            QApplication::sendEvent(QApplication::instance(), &esc);
        });
        probe.start(0);
        // The Find handler returns only after the search has ended, so the checks below see the
        // state after the cancel.
        w.form.CategoryButtons1Categories2Items0Click();
        QVERIFY(tabsDisabledDuringSearch);
        QCOMPARE(page->CursorOffset, 4096);
        QCOMPARE(page->TopOffset(), top);
        // A cancel shows no not-found message and no beep.
        QCOMPARE(w.notFoundMessages(), 0);
        QCOMPARE(w.ui.beeps, 0);
        QVERIFY(w.form.FilePages->isEnabled());
        QVERIFY(!w.form.searching());
    }

    void closeDuringASearchKeepsThePage()
    {
        // Same setup as above: a hole that has to be read, holding no hit.
        HolesUnknown holes;
        Window w;
        w.openSparse("huge", int64_t(2) << 30, 0, {});
        w.findWith("01 02 03", true);
        int closeAttempts = 0;
        QTimer poke;
        QObject::connect(&poke, &QTimer::timeout, [&] {
            if (!w.form.searching())
                return;
            ++closeAttempts;
            // Tried on each tick while the search runs; the tab count must still be 1 straight
            // after every attempt.
            w.form.CategoryButtons1Categories0Items0Click(); // refused while searching
            QCOMPARE(w.form.FilePages->count(), 1);
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(QApplication::instance(), &esc);
        });
        poke.start(0);
        w.form.CategoryButtons1Categories2Items0Click();
        // Shows the close was really tried during the search, not only after it.
        QVERIFY(closeAttempts > 0);
        QCOMPARE(w.form.FilePages->count(), 1);
        QVERIFY(w.form.ActivePageForm() != nullptr);
    }

    // Inside a tebibyte hole that has to be read, Escape and the Stop button
    // beside the progress each end the search at the next pump: within about
    // a million positions of the key, a millisecond or so of reading.
    void escapeAndStopEndASearchInsideATebibyteHole_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("Escape") << false;
        QTest::newRow("Stop") << true;
    }
    void escapeAndStopEndASearchInsideATebibyteHole()
    {
        // true clicks the Stop button, false presses Escape on the hex grid.
        QFETCH(bool, click);
        HolesUnknown holes;
        Window w;
        auto* page = w.openSparse("tebi", int64_t(1) << 40, 0, {});
        w.findWith("01 02 03", true);
        long long readAtKey = -1;
        QString shown;
        QElapsedTimer sinceKey;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            // Looked up by object name on each tick, because the button exists only while a search
            // is running.
            auto* stop = w.form.StatusBar1->findChild<QPushButton*>(QStringLiteral("searchStopButton"));
            auto* text = w.form.StatusBar1->findChild<QLabel*>(QStringLiteral("searchProgressText"));
            // Acts once: readAtKey is set on the first action, and nothing happens until the Stop
            // button is visible and the progress label exists.
            if (readAtKey >= 0 || !stop || !stop->isVisible() || !text)
                return;
            shown = text->text();
            // The driver's byte count at the moment of the key; what is read after it is compared
            // against the limit below.
            readAtKey = holes.fault.bytesRead();
            sinceKey.start();
            if (click)
                QTest::mouseClick(stop, Qt::LeftButton);
            else
                QTest::keyClick(page->BinGrid, Qt::Key_Escape);
        });
        probe.start(0);
        w.form.CategoryButtons1Categories2Items0Click();
        // -1 if the key was never sent.
        const qint64 ms = sinceKey.isValid() ? sinceKey.elapsed() : -1;
        QVERIFY2(readAtKey >= 0, "no Stop button while searching");
        QVERIFY2(shown.startsWith(QStringLiteral("Searching")) && shown.contains(QStringLiteral("Esc")),
                 qPrintable(shown));
        const long long afterKey = holes.fault.bytesRead() - readAtKey;
        // After the key, at most one pump interval plus one File64 window of bytes may be read
        // before the search stops.
        QVERIFY2(afterKey <= FindPumpInterval + QV::util::File64::WindowSize, QByteArray::number(afterKey).constData());
        qInfo("stopped %lld ms after the key, %lld bytes read meanwhile", ms, afterKey);
        // A loose bound that only catches a search that never stops.
        QVERIFY(ms < 10000); // a hang, not a speed
        QCOMPARE(page->CursorOffset, 0);
        QCOMPARE(w.notFoundMessages(), 0);
        QCOMPARE(w.ui.beeps, 0);
        // The Stop button is removed once the search has ended.
        QVERIFY(!w.form.StatusBar1->findChild<QPushButton*>(QStringLiteral("searchStopButton")));
        QVERIFY(w.form.StatusPanels[0]->isVisible()); // the panels are back
        QVERIFY(w.form.FilePages->isEnabled());
    }

    void gotoJumpsAndKeepsItsTexts()
    {
        Window w;
        // 5000 zero bytes, so hex FA0, which is 4000, is within the file.
        auto* big = w.open("big", std::vector<uint8_t>(5000, 0));
        w.ui.modal = [&](QDialog& d) {
            if (&d != w.form.GTForm)
                return int(QDialog::Rejected);
            // Typed key by key into the hex box; the test then expects the decimal box to read
            // 4000.
            QTest::keyClicks(w.form.GTForm->HexEdit, "FA0");
            return int(QDialog::Accepted);
        };
        w.form.CategoryButtons1Categories2Items2Click();
        QCOMPARE(big->CursorOffset, 0xFA0);
        QCOMPARE(w.form.GTForm->DecEdit->text(), QStringLiteral("4000"));

        // A smaller file: the old text is still there and lands on its last byte.
        auto* small = w.open("small", std::vector<uint8_t>(100, 0));
        // Accepted without typing, so the dialog keeps the FA0 from before. 4000 is past the end
        // of this 100-byte file, so the cursor lands on the last byte, 99.
        w.ui.modal = [](QDialog&) { return int(QDialog::Accepted); };
        w.form.CategoryButtons1Categories2Items2Click();
        QCOMPARE(w.form.GTForm->HexEdit->text(), QStringLiteral("FA0"));
        QCOMPARE(small->CursorOffset, 99);

        // Cancel changes nothing.
        small->GotoOffset(5);
        // Rejecting the dialog leaves the cursor where GotoOffset put it.
        w.ui.modal = [](QDialog&) { return int(QDialog::Rejected); };
        w.form.CategoryButtons1Categories2Items2Click();
        QCOMPARE(small->CursorOffset, 5);
    }

    void printGoesToTheChosenPrinter()
    {
        Window w;
        w.open("printed.bin", std::vector<uint8_t>(300, 0x41));
        const QString pdf = QString::fromStdString(w.files.path("sheet.pdf"));
        // Stands in for the print dialog by sending the output to a PDF file; returning true takes
        // the dialog as accepted.
        w.ui.printerChooser = [&](QPrintDialog& dialog) {
            dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog.printer()->setOutputFileName(pdf);
            return true;
        };
        w.form.CategoryButtons1Categories1Items1Click();
        QVERIFY(QFileInfo(pdf).size() > 0);
        QProcess text;
        // The "-" argument makes pdftotext write the text to standard output. If the tool cannot
        // be started, waitForFinished returns false and the test is skipped.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        if (!text.waitForFinished(20000))
            QSKIP("pdftotext is not installed");
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("printed.bin")), qPrintable(out)); // the header names the file
        QVERIFY2(out.contains(QStringLiteral("Vexilator 2.0")), qPrintable(out));
        QVERIFY(w.ui.messages.empty());
    }

    void helpWebAndAboutGoThroughTheDesktop()
    {
        Window w;
        // Help and the web item go out as URLs through the UI, without any dialog.
        w.form.CategoryButtons1Categories3Items0Click();
        w.form.CategoryButtons1Categories3Items2Click();
        // One local file for help and one https address, in the order the commands were given.
        QCOMPARE(w.ui.openedUrls.size(), size_t(2));
        QVERIFY(w.ui.openedUrls[0].isLocalFile());
        QVERIFY(w.ui.openedUrls[0].toLocalFile().endsWith(QStringLiteral("/Help/help.html")));
        QCOMPARE(w.ui.openedUrls[1].scheme(), QStringLiteral("https"));
        QStringList shown;
        w.ui.modal = [&](QDialog& d) {
            shown << d.windowTitle();
            return int(QDialog::Accepted);
        };
        // About is a modal dialog, so it goes through ui.modal, which records its title.
        w.form.CategoryButtons1Categories3Items1Click();
        QCOMPARE(shown, QStringList{QStringLiteral("About")});
    }

    void droppedFilesOpenAsTheOpenDialogDoes_data()
    {
        QTest::addColumn<QString>("over");
        QTest::newRow("window") << "window";
        QTest::newRow("hex grid") << "hex grid";
        QTest::newRow("text grid") << "text grid";
        QTest::newRow("inspector") << "inspector";
        QTest::newRow("banner") << "banner";
        QTest::newRow("tabs") << "tabs";
    }

    void droppedFilesOpenAsTheOpenDialogDoes()
    {
        QFETCH(QString, over);
        TempFiles t;
        const auto first = t.make("first.bin", pattern(300, 1));
        const auto empty = t.make("empty.bin", {});
        const auto locked = t.make("locked.bin", pattern(200, 2));
        // Mode 0444 is read-only for everyone, so this file opens as a read-only page.
        QCOMPARE(::chmod(locked.c_str(), 0444), 0);
        TabCountingUi ui;
        MainWindow form(ui);
        // Set only now because the UI had to be built before the window.
        ui.form = &form;
        form.show();
        // Waits until the window is exposed before any event is sent to it.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.openFile(qpath(first));
        TPageForm* page = form.ActivePageForm();
        QVERIFY(page);
        QWidget* target = partOfWindow(form, *page, over);
        QVERIFY(target);

        // Shift asks for a move; a file is only ever opened, so the drop stays a copy.
        QCOMPARE(dragAndDrop(target, fileUrls({empty, locked}), Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier),
                 Qt::CopyAction);
        // The files may open after the drop event returns, so the count is polled until it reaches
        // 2.
        QTRY_COMPARE(form.FilePages->count(), 2);
        // The empty file's box came first, while only the first tab stood.
        QCOMPARE(messageTexts(ui), QStringList{QStringLiteral("error:Zero file size: empty.bin")});
        // The box came up when only one tab was open, so the empty file was handled before
        // locked.bin opened, in drop order.
        QCOMPARE(ui.tabsAtError, std::vector<int>{1});
        QCOMPARE(tabCaptions(form), (QStringList{"first.bin", "locked.bin"}));
        // The last file opened becomes the current tab.
        QCOMPARE(form.FilePages->currentIndex(), 1);
        TPageForm* opened = form.pageAt(1);
        QVERIFY(opened && opened->ReadOnly);
        QCOMPARE(opened->Path, locked);
        // The read-only tab carries icon index 1, and the first, writable tab -1.
        QCOMPARE(form.tabIcon(1), 1);
        QCOMPARE(form.tabIcon(0), -1);
    }

    void dropsOpenOnlyLocalFiles_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("tabs");
        // A web address, a folder, a missing file and a drop with no address each open nothing. A
        // mix opens just the one real file.
        QTest::newRow("web address") << QStringList{"web"} << QStringList{};
        QTest::newRow("folder") << QStringList{"folder"} << QStringList{};
        QTest::newRow("missing file") << QStringList{"missing"} << QStringList{};
        QTest::newRow("no address") << QStringList{} << QStringList{};
        QTest::newRow("web address, file, folder") << QStringList{"web", "file", "folder"} << QStringList{"real.bin"};
    }

    void dropsOpenOnlyLocalFiles()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, tabs);
        Window w;
        const auto file = w.files.make("real.bin", pattern(100));
        // The temporary folder itself, given by the empty name.
        const QString folder = qpath(w.files.path(""));
        QList<QUrl> urls;
        for (const QString& kind : dropped)
            urls << (kind == "web"           ? QUrl("https://vexilator.example.org/real.bin")
                         : kind == "folder"  ? QUrl::fromLocalFile(folder)
                         : kind == "missing" ? QUrl::fromLocalFile(qpath(w.files.path("gone.bin")))
                                             : QUrl::fromLocalFile(qpath(file)));
        // The drop is taken as a copy only when something can open; otherwise the drag is ignored.
        QCOMPARE(dragAndDrop(&w.form, urls), tabs.isEmpty() ? Qt::IgnoreAction : Qt::CopyAction);
        // Leaves time for any opening that follows the drop before the tabs are compared.
        QTest::qWait(50);
        QCOMPARE(tabCaptions(w.form), tabs);
        QVERIFY(w.ui.messages.empty());
        QCOMPARE(w.ui.beeps, 0);
        // A source that only offers a move is refused.
        QCOMPARE(dragAndDrop(&w.form, fileUrls({file}), Qt::MoveAction), Qt::IgnoreAction);
    }

    void fileRemovedDuringTheDragIsNotTaken()
    {
        Window w;
        const auto file = w.files.make("brief.bin", pattern(100));
        QMimeData data;
        data.setUrls(fileUrls({file}));
        // Shift is held so a move is asked for, as a real drag from a file manager might do.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::ShiftModifier);
        QApplication::sendEvent(&w.form, &enter);
        QVERIFY(enter.isAccepted());
        // The file disappears between enter and drop, so the drop finds no file to open.
        QVERIFY(QFile::remove(qpath(file)));
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(&w.form, &drop);
        QVERIFY(!drop.isAccepted());
        QTest::qWait(50);
        // No tab was opened and no message was shown.
        QCOMPARE(w.form.FilePages->count(), 0);
        QVERIFY(w.ui.messages.empty());
    }

    void openAndDropDuringASearchAreRefused()
    {
        HolesUnknown holes;
        Window w;
        // A 2 GiB hole that has to be read, so the search is still running when the timer fires.
        w.openSparse("huge", int64_t(2) << 30, 0, {});
        const auto small = w.files.make("small.bin", pattern(100));
        w.findWith("01 02 03", true);
        // A drag that entered before the search began and drops during it.
        QMimeData data;
        data.setUrls(fileUrls({small}));
        // Taken in before the search starts; the drop is sent during it.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w.form, &enter);
        QVERIFY(enter.isAccepted());
        int pokes = 0;
        bool dropTaken = true;
        Qt::DropAction laterDrag = Qt::CopyAction;
        QTimer poke;
        QObject::connect(&poke, &QTimer::timeout, [&] {
            // pokes++ > 0 makes only the first tick during the search act; later ticks return at
            // once.
            if (!w.form.searching() || pokes++ > 0)
                return;
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&w.form, &drop);
            dropTaken = drop.isAccepted();
            // A new drag is not even let in; Open shows no dialog.
            laterDrag = dragAndDrop(&w.form, fileUrls({small}));
            w.ui.filesToOpen = {qpath(small)};
            // Open during the search; ui.openDialogs staying 0 shows no file dialog came up.
            w.form.CategoryButtons1Categories0Items1Click();
            // Ends the search, so the Find call below returns.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(QApplication::instance(), &esc);
        });
        poke.start(0);
        w.form.CategoryButtons1Categories2Items0Click();
        QVERIFY(pokes > 0);
        QVERIFY(!dropTaken);
        QCOMPARE(laterDrag, Qt::IgnoreAction);
        QCOMPARE(w.ui.openDialogs, 0);
        // Exactly two beeps are expected from the refused actions in the tick.
        QCOMPARE(w.ui.beeps, 2);
        QTest::qWait(50);
        QCOMPARE(tabCaptions(w.form), QStringList{QStringLiteral("huge")});
        // Once the search is over the same drop opens the file.
        QCOMPARE(dragAndDrop(&w.form, fileUrls({small})), Qt::CopyAction);
        QTRY_COMPARE(w.form.FilePages->count(), 2);
    }

    void f1AndF3WorkWhereverTheFocusIs_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("hex grid") << "hex grid";
        QTest::newRow("text grid") << "text grid";
        QTest::newRow("inspector") << "inspector";
        QTest::newRow("tabs") << "tabs";
    }

    void f1AndF3WorkWhereverTheFocusIs()
    {
        QFETCH(QString, focus);
        Window w;
        // 41 42 at offset 0 and again at 2000, with the cursor at 0, so Next from the cursor
        // should land on 2000.
        auto bytes = bytesWith(3000, 0, {0x41, 0x42});
        bytes[2000] = 0x41;
        bytes[2001] = 0x42;
        auto* page = w.open("keys.bin", bytes);
        w.form.FindForm->HexEdit->setText("4142");
        w.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.form));
        QWidget* target = partOfWindow(w.form, *page, focus);
        QVERIFY(target);
        if (focus == "inspector")
            target = page->DataSG; // the table takes the focus, not its viewport
        target->setFocus();
        // Focus may change only after events run, so it is polled.
        QTRY_COMPARE(QApplication::focusWidget(), target);

        // F3 acts as Next, so the cursor moves from 0 to 2000.
        QTest::keyClick(target, Qt::Key_F3);
        QCOMPARE(page->CursorOffset, 2000);
        // F1 opens the local help file through the UI, as the Help command does.
        QTest::keyClick(target, Qt::Key_F1);
        QCOMPARE(w.ui.openedUrls.size(), size_t(1));
        QVERIFY(w.ui.openedUrls[0].toLocalFile().endsWith(QStringLiteral("/Help/help.html")));
        // The keys type nothing and move nothing else.
        QVERIFY(!page->Edits.hasEdits());
        QCOMPARE(page->CursorOffset, 2000);
        QVERIFY(w.ui.messages.empty());
        // The keys leave the focus where it was.
        QCOMPARE(QApplication::focusWidget(), target);
    }

    void f1AndF3AreNamedInTheHints()
    {
        Window w;
        w.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.form));
        // The hint shown when hovering over the command button, by caption. Next and Help show
        // their key in brackets; Find and Open show their plain hint.
        const std::pair<const char*, const char*> shown[]
            = {{"Next", "find next (F3)"}, {"Help", "help (F1)"}, {"Find", "find first"}, {"Open", "open file"}};
        for (const auto& [caption, text] : shown) {
            QToolButton* b = commandButton(w.form, QString::fromLatin1(caption));
            QVERIFY(b);
            // A tooltip event carries the position both in the button and on the screen.
            QHelpEvent hover(QEvent::ToolTip, b->rect().center(), b->mapToGlobal(b->rect().center()));
            QApplication::sendEvent(b, &hover);
            // The tooltip may only appear after events run, so the text is polled.
            QTRY_COMPARE(QToolTip::text(), QString::fromLatin1(text));
            // Hidden before the next button, so a stale tip cannot satisfy the next comparison.
            QToolTip::hideText();
        }
        // The hint itself stays as it is.
        QCOMPARE(commandButton(w.form, "Next")->toolTip(), QStringLiteral("find next"));
    }

    // No file is open, so there is no tab. Find, Next, Goto and Print must then show no dialog,
    // beep or message, and must not ask for a printer.
    void commandsWithoutATabDoNothing()
    {
        Window w;
        int dialogs = 0;
        w.ui.modal = [&](QDialog&) {
            ++dialogs;
            return int(QDialog::Accepted);
        };
        w.form.FindForm->HexEdit->setText("41");
        w.form.CategoryButtons1Categories2Items0Click();
        w.form.CategoryButtons1Categories2Items1Click();
        w.form.CategoryButtons1Categories2Items2Click();
        bool printerAsked = false;
        // The assignment sets the flag and returns true, so any call to the printer chooser would
        // show up.
        w.ui.printerChooser = [&](QPrintDialog&) { return printerAsked = true; };
        w.form.CategoryButtons1Categories1Items1Click();
        QVERIFY(!printerAsked);
        QCOMPARE(dialogs, 0);
        QCOMPARE(w.ui.beeps, 0);
        QVERIFY(w.ui.messages.empty());
    }
};

VEX_GUI_TEST_MAIN(TestCommands)
#include "test_commands.moc"
