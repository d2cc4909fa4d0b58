// Message boxes shown while a file is being opened: the window's timers and
// commands keep running behind them and must not meet a half-built page.
#include "drivers.h"
#include "gui_main.h"
#include "main_window.h"
#include "testfiles.h"

#include <QLabel>
#include <QTabWidget>
#include <QtTest>

using namespace testsupport;

namespace {

const QString missingText = QStringLiteral("Failed to load qvru100.dll\nReinstall software");

struct Seen {
    int messages = 0;
    int activePages = 0;
    int newestTabPages = 0;
};

// The driver's message stands for a modal box: the status bar refresh runs
// while it is up, as its timer would.
void watchDuringMessage(DllLoader& driver, testsupport::ScriptedUi& ui, TVXForm& form, Seen& seen,
                        TPageForm* expectedActive)
{
    driver.missingDriverHook = [&, expectedActive](const char* text, const char* caption) {
        ui.error(&form, QString::fromLatin1(caption), QString::fromLatin1(text));
        ++seen.messages;
        form.UpdateStatusBar();
        seen.activePages += form.ActivePageForm() != nullptr && form.ActivePageForm() != expectedActive;
        seen.newestTabPages += form.pageAt(form.FilePages->count() - 1) != nullptr;
    };
}

QStringList texts(const testsupport::ScriptedUi& ui)
{
    QStringList out;
    for (const auto& m : ui.messages)
        out << m.caption + "|" + m.text;
    return out;
}

} // namespace

class TestOpenMessages : public QObject {
    Q_OBJECT

private slots:
    void missingDriverMessagesSeeNoPage()
    {
        ScriptedUi ui;
        MainWindow form(ui);
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
        TempFiles files;
        const auto path = files.make("f.bin", pattern(100));

        auto partial = partialDriver();
        QVERIFY(!partial->complete());
        Seen seen;
        watchDuringMessage(*partial, ui, form, seen, nullptr);
        {
            ScopedDriver scope(*partial);
            form.openFile(QString::fromStdString(path));
        }

        // The first try and the read-only retry each meet the missing driver.
        QCOMPARE(seen.messages, 2);
        QCOMPARE(seen.activePages, 0);
        QCOMPARE(seen.newestTabPages, 0);
        QCOMPARE(texts(ui), QStringList({"Error|" + missingText, "Error|" + missingText, "Error|Can't open file"}));
        QCOMPARE(form.FilePages->count(), 0);
        QVERIFY(form.ActivePageForm() == nullptr);
        QVERIFY(form.StatusPanels[1]->text().isEmpty());
    }

    void anOpenPageStaysActiveBehindTheMessages()
    {
        ScriptedUi ui;
        MainWindow form(ui);
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
        TempFiles files;
        const auto first = files.make("first.bin", pattern(100));
        const auto second = files.make("second.bin", pattern(200));
        form.openFile(QString::fromStdString(first));
        TPageForm* page = form.ActivePageForm();
        QVERIFY(page != nullptr);

        auto partial = partialDriver();
        Seen seen;
        watchDuringMessage(*partial, ui, form, seen, page);
        {
            ScopedDriver scope(*partial);
            form.openFile(QString::fromStdString(second));
        }

        QCOMPARE(seen.messages, 2);
        QCOMPARE(seen.activePages, 0);
        // While the second file's tab exists, it has no page yet.
        QCOMPARE(seen.newestTabPages, 0);
        QCOMPARE(form.FilePages->count(), 1);
        QCOMPARE(form.ActivePageForm(), page);
        QCOMPARE(form.pageAt(0), page);
        form.UpdateStatusBar();
        QCOMPARE(form.StatusPanels[1]->text(), QString::fromStdString(first));
        QCOMPARE(form.StatusPanels[2]->text(), QStringLiteral("100 bytes"));
    }
};

VEX_GUI_TEST_MAIN(TestOpenMessages)
#include "test_openmessages.moc"
