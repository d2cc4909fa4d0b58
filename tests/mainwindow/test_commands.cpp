// The Find, Next and Goto commands of the main window, on real pages.
#include "gui_main.h"
#include "mainwindow/fform.h"
#include "mainwindow/gotoform.h"
#include "mainwindow/mainform.h"
#include "page/page_form.h"
#include "scripted_ui.h"
#include "testfiles.h"

#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace testsupport;

namespace {

struct Window {
    ScriptedUi ui;
    TVXForm form{ui};
    TempFiles files;

    Window()
    {
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
    }

    TPageForm* open(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        form.openFile(QString::fromStdString(files.make(name, bytes)));
        return form.ActivePageForm();
    }
    TPageForm* openSparse(const std::string& name, int64_t size, int64_t at, const std::vector<uint8_t>& bytes)
    {
        const auto path = files.makeSparse(name, size);
        if (!bytes.empty())
            writeAt(path, at, bytes);
        form.openFile(QString::fromStdString(path));
        return form.ActivePageForm();
    }
    // The find dialog answers "Search" with these texts.
    void findWith(const QString& hex, bool fromTop)
    {
        ui.modal = [this, hex, fromTop](QDialog& d) {
            if (&d != form.FindForm)
                return int(QDialog::Rejected);
            form.FindForm->HexEdit->setText(hex);
            (fromTop ? form.FindForm->FromTopRB : form.FindForm->FromCurrentRB)->setChecked(true);
            return int(QDialog::Accepted);
        };
    }
    int notFoundMessages() const
    {
        int n = 0;
        for (const auto& m : ui.messages)
            n += m.text == QStringLiteral("Search string is not found.");
        return n;
    }
};

std::vector<uint8_t> bytesWith(size_t size, size_t at, std::vector<uint8_t> planted)
{
    std::vector<uint8_t> b(size, 0x11);
    std::copy(planted.begin(), planted.end(), b.begin() + long(at));
    return b;
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT

private slots:
    void findFromTopAndFromCursorAndNext()
    {
        Window w;
        auto* page = w.open("a", bytesWith(300, 0, {0x41, 0x41, 0x41}));
        w.findWith("41 41", true);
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
        w.form.CategoryButtons1Categories2Items1Click();
        QCOMPARE(page->CursorOffset, 1);
        QCOMPARE(w.ui.beeps, 1);
        QCOMPARE(w.notFoundMessages(), 1);
        QVERIFY(w.form.FilePages->isEnabled());
    }

    void notFoundLeavesCursorAndView()
    {
        Window w;
        auto* page = w.open("a", bytesWith(5000, 4990, {1, 2, 3}));
        page->GotoOffset(100);
        const int64_t top = page->TopOffset();
        // Longer than what follows the start.
        w.findWith("01 02 03 04 05 06 07 08 09 0A 0B", false);
        w.form.CategoryButtons1Categories2Items0Click();
        QCOMPARE(page->CursorOffset, 100);
        QCOMPARE(page->TopOffset(), top);
        QCOMPARE(w.ui.beeps, 1);
        QCOMPARE(w.notFoundMessages(), 1);
    }

    void nextOnTheLastByteDoesNothingAtAll()
    {
        Window w;
        auto* page = w.open("a", bytesWith(50, 0, {0x41}));
        w.form.FindForm->HexEdit->setText("41");
        page->GotoOffset(49);
        w.form.CategoryButtons1Categories2Items1Click();
        QCOMPARE(page->CursorOffset, 49);
        QCOMPARE(w.ui.beeps, 0);
        QVERIFY(w.ui.messages.empty());
    }

    void nextStopsEarly_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::newRow("empty text") << QString();
        QTest::newRow("invalid text") << QStringLiteral("4G");
    }
    void nextStopsEarly()
    {
        QFETCH(QString, hex);
        Window w;
        auto* page = w.open("a", bytesWith(50, 10, {0x41}));
        w.form.FindForm->HexEdit->setText(hex);
        w.form.CategoryButtons1Categories2Items1Click();
        QCOMPARE(page->CursorOffset, 0);
        QCOMPARE(w.ui.beeps, 0);
        QVERIFY(w.ui.messages.empty());
    }

    void emptyStringGoesToTheStart()
    {
        Window w;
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
        page->recordByte(50, 0xCA);
        page->recordByte(51, 0xFE); // matching pending edits are not seen
        page->recordByte(200, 0x00); // a hit under pending edits is still found
        w.findWith("CA FE", true);
        w.form.CategoryButtons1Categories2Items0Click();
        QCOMPARE(page->CursorOffset, 200);
    }

    void hitBeyondFourGiBIsShownInTheFirstRow()
    {
        Window w;
        const int64_t at = (int64_t(4) << 30) + 12345;
        auto* page = w.openSparse("big", (int64_t(4) << 30) + 100000, at, {0xDE, 0xAD, 0xBE, 0xEF});
        page->GotoOffset(at - 10);
        w.findWith("DEADBEEF", false);
        w.form.CategoryButtons1Categories2Items0Click();
        QCOMPARE(page->CursorOffset, at);
        QVERIFY(page->TopOffset() <= at && at < page->TopOffset() + page->BytesPerRow());
    }

    void cancelledSearchLeavesEverythingAsItWas()
    {
        Window w;
        auto* page = w.openSparse("huge", int64_t(3) << 30, 0, {});
        page->GotoOffset(4096);
        const int64_t top = page->TopOffset();
        w.findWith("01 02 03", false);
        // Escape arrives from the event loop once the search lets events run.
        bool tabsDisabledDuringSearch = false;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (!w.form.searching())
                return;
            tabsDisabledDuringSearch |= !w.form.FilePages->isEnabled();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(QApplication::instance(), &esc);
        });
        probe.start(0);
        w.form.CategoryButtons1Categories2Items0Click();
        QVERIFY(tabsDisabledDuringSearch);
        QCOMPARE(page->CursorOffset, 4096);
        QCOMPARE(page->TopOffset(), top);
        QCOMPARE(w.notFoundMessages(), 0);
        QCOMPARE(w.ui.beeps, 0);
        QVERIFY(w.form.FilePages->isEnabled());
        QVERIFY(!w.form.searching());
    }

    void closeDuringASearchKeepsThePage()
    {
        Window w;
        w.openSparse("huge", int64_t(2) << 30, 0, {});
        w.findWith("01 02 03", true);
        int closeAttempts = 0;
        QTimer poke;
        QObject::connect(&poke, &QTimer::timeout, [&] {
            if (!w.form.searching())
                return;
            ++closeAttempts;
            w.form.CategoryButtons1Categories0Items0Click(); // refused while searching
            QCOMPARE(w.form.FilePages->count(), 1);
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(QApplication::instance(), &esc);
        });
        poke.start(0);
        w.form.CategoryButtons1Categories2Items0Click();
        QVERIFY(closeAttempts > 0);
        QCOMPARE(w.form.FilePages->count(), 1);
        QVERIFY(w.form.ActivePageForm() != nullptr);
    }

    void gotoJumpsAndKeepsItsTexts()
    {
        Window w;
        auto* big = w.open("big", std::vector<uint8_t>(5000, 0));
        w.ui.modal = [&](QDialog& d) {
            if (&d != w.form.GTForm)
                return int(QDialog::Rejected);
            QTest::keyClicks(w.form.GTForm->HexEdit, "FA0");
            return int(QDialog::Accepted);
        };
        w.form.CategoryButtons1Categories2Items2Click();
        QCOMPARE(big->CursorOffset, 0xFA0);
        QCOMPARE(w.form.GTForm->DecEdit->text(), QStringLiteral("4000"));

        // A smaller file: the old text is still there and lands on its last byte.
        auto* small = w.open("small", std::vector<uint8_t>(100, 0));
        w.ui.modal = [](QDialog&) { return int(QDialog::Accepted); };
        w.form.CategoryButtons1Categories2Items2Click();
        QCOMPARE(w.form.GTForm->HexEdit->text(), QStringLiteral("FA0"));
        QCOMPARE(small->CursorOffset, 99);

        // Cancel changes nothing.
        small->GotoOffset(5);
        w.ui.modal = [](QDialog&) { return int(QDialog::Rejected); };
        w.form.CategoryButtons1Categories2Items2Click();
        QCOMPARE(small->CursorOffset, 5);
    }

    void printGoesToTheChosenPrinter()
    {
        Window w;
        w.open("printed.bin", std::vector<uint8_t>(300, 0x41));
        const QString pdf = QString::fromStdString(w.files.path("sheet.pdf"));
        w.ui.printerChooser = [&](QPrintDialog& dialog) {
            dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog.printer()->setOutputFileName(pdf);
            return true;
        };
        w.form.CategoryButtons1Categories1Items1Click();
        QVERIFY(QFileInfo(pdf).size() > 0);
        QProcess text;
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
        w.form.CategoryButtons1Categories3Items0Click();
        w.form.CategoryButtons1Categories3Items2Click();
        QCOMPARE(w.ui.openedUrls.size(), size_t(2));
        QVERIFY(w.ui.openedUrls[0].isLocalFile());
        QVERIFY(w.ui.openedUrls[0].toLocalFile().endsWith(QStringLiteral("/Help/help.html")));
        QCOMPARE(w.ui.openedUrls[1].scheme(), QStringLiteral("https"));
        QStringList shown;
        w.ui.modal = [&](QDialog& d) {
            shown << d.windowTitle();
            return int(QDialog::Accepted);
        };
        w.form.CategoryButtons1Categories3Items1Click();
        QCOMPARE(shown, QStringList{QStringLiteral("About")});
    }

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
