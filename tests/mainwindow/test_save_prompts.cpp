#include "drivers.h"
#include "gui_main.h"
#include "main_window.h"
#include "testfiles.h"

#include <QPointer>

#include <sys/stat.h>

using namespace testsupport;

Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

// A click as the mouse gives it, delivered through the application, so that a
// failure escaping the command reaches the application's failure display.
void clickByMouse(TVXForm& form, const char* caption)
{
    QToolButton* b = commandButton(form, QString::fromLatin1(caption));
    QVERIFY2(b, caption);
    QTest::mouseClick(b, Qt::LeftButton);
}

constexpr uint8_t Old = 0x11;
constexpr uint8_t New = 0xA5;

// A form with one tab per file, each file filled with Old.
struct Fixture {
    TempFiles files;
    ScriptedUi ui;
    MainWindow form{ui};
    std::vector<std::string> paths;

    // readOnly: the index of a file given the read-only attribute, if any.
    explicit Fixture(int count, int64_t size = 4096, int readOnly = -1)
    {
        form.log.expected = true;
        for (int i = 0; i < count; ++i) {
            const auto p = files.make("f" + std::to_string(i) + ".bin", std::vector<uint8_t>(size_t(size), Old));
            if (i == readOnly)
                ::chmod(p.c_str(), 0444);
            paths.push_back(p);
            form.openFile(qpath(p));
        }
    }
    TPageForm* page(int i) { return form.pageAt(i); }
    uint8_t onDisk(int i, int64_t offset) { return readAt(paths[size_t(i)], offset, 1).at(0); }
    // The failure of a write the driver refused, naming the file and the reason.
    QString writeError(int i) const
    {
        return QStringLiteral("file write error\n") + QString::fromStdString(paths[size_t(i)])
            + QStringLiteral(": Input/output error");
    }
};

} // namespace

class TestSavePrompts : public QObject {
    Q_OBJECT
private slots:
    void closeAsksAboutAModifiedPage_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::newRow("yes") << QMessageBox::Yes << true << true;
        QTest::newRow("no") << QMessageBox::No << true << false;
        QTest::newRow("cancel") << QMessageBox::Cancel << false << false;
    }
    void closeAsksAboutAModifiedPage()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        Fixture f(1, 0x30000);
        QPointer<TPageForm> page = f.page(0);
        page->recordByte(7, New);
        page->recordByte(0x20000, New);
        f.ui.answers = {answer};

        command(f.form, "Close");

        QCOMPARE(messageTexts(f.ui), QStringList{confirmText(f.paths[0])});
        QCOMPARE(f.form.FilePages->count(), closes ? 0 : 1);
        QCOMPARE(page.isNull(), closes);
        const uint8_t expected = written ? New : Old;
        QCOMPARE(f.onDisk(0, 7), expected);
        QCOMPARE(f.onDisk(0, 0x20000), expected);
        QCOMPARE(f.onDisk(0, 8), Old);
        if (!closes) {
            // Cancel leaves the page and its edits as they were.
            QCOMPARE(f.form.ActivePageForm(), page.data());
            QCOMPARE(page->Edits.editCount(), int64_t(2));
            QCOMPARE(page->effectiveByte(7), New);
            QCOMPARE(page->effectiveByte(0x20000), New);
        }
    }

    void closingAnUnmodifiedPageAsksNothing()
    {
        Fixture f(1);
        // An edit typed back to the file's value is no edit.
        f.page(0)->recordByte(3, New);
        f.page(0)->recordByte(3, Old);
        command(f.form, "Close");
        QVERIFY(f.ui.messages.empty());
        QCOMPARE(f.form.FilePages->count(), 0);
    }

    // Exit with two modified pages: asked in tab order; Cancel at the second
    // keeps the window open on it, and the first page's Yes stands.
    void exitCancelledAtTheSecondPage()
    {
        Fixture f(2);
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        f.page(0)->recordByte(1, New);
        f.page(1)->recordByte(2, New);
        f.form.FilePages->setCurrentIndex(0);
        f.form.UpdateStatusBar();
        QCOMPARE(f.form.tabIcon(0), 0);
        f.ui.answers = {QMessageBox::Yes, QMessageBox::Cancel};

        command(f.form, "Exit");

        QCOMPARE(messageTexts(f.ui), (QStringList{confirmText(f.paths[0]), confirmText(f.paths[1])}));
        QVERIFY(f.form.isVisible());
        QCOMPARE(f.form.FilePages->count(), 2);
        QCOMPARE(f.form.FilePages->currentIndex(), 1);
        QCOMPARE(f.onDisk(0, 1), New);
        QVERIFY(!f.page(0)->Edits.hasEdits());
        QCOMPARE(f.form.tabIcon(0), -1);
        QCOMPARE(f.onDisk(1, 2), Old);
        QCOMPARE(f.page(1)->effectiveByte(2), New);
    }

    void exitAnsweredForEveryPageCloses()
    {
        Fixture f(3);
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        f.page(0)->recordByte(1, New);
        f.page(2)->recordByte(2, New);
        f.ui.answers = {QMessageBox::No, QMessageBox::Yes};

        QVERIFY(f.form.close());

        // The unmodified middle page is not asked about.
        QCOMPARE(messageTexts(f.ui), (QStringList{confirmText(f.paths[0]), confirmText(f.paths[2])}));
        QVERIFY(!f.form.isVisible());
        QCOMPARE(f.onDisk(0, 1), Old);
        QCOMPARE(f.onDisk(2, 2), New);
    }

    // Save commits every page without asking and sets the icons from each
    // page's mode.
    void saveCommitsAllWithoutAsking()
    {
        Fixture f(3, 4096, 1);
        QVERIFY(f.page(1)->ReadOnly);
        f.page(0)->recordByte(0, New);
        f.page(0)->recordByte(4095, New);
        f.page(2)->recordByte(100, New);
        for (int i = 0; i < 3; ++i) {
            f.form.FilePages->setCurrentIndex(i);
            f.form.UpdateStatusBar();
        }
        QCOMPARE(f.form.tabIcon(0), 0);
        QCOMPARE(f.form.tabIcon(1), 1);
        QCOMPARE(f.form.tabIcon(2), 0);

        command(f.form, "Save");

        QVERIFY(f.ui.messages.empty());
        QCOMPARE(f.onDisk(0, 0), New);
        QCOMPARE(f.onDisk(0, 4095), New);
        QCOMPARE(f.onDisk(2, 100), New);
        QCOMPARE(f.onDisk(1, 100), Old);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!f.page(i)->Edits.hasEdits());
        QCOMPARE(f.form.tabIcon(0), -1);
        QCOMPARE(f.form.tabIcon(1), 1);
        QCOMPARE(f.form.tabIcon(2), -1);
        // The pages read the bytes just written.
        QCOMPARE(f.page(0)->originalByte(4095), New);
    }

    // A commit that fails under the save question stops the closing: the
    // window stays open, nothing is lost, and the pages after it are not
    // asked.
    void exitStopsWhenTheCommitFails()
    {
        FaultDriver fault;
        ScopedDriver scope(fault.loader());
        Fixture f(2);
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        f.page(0)->recordByte(1, New);
        f.page(1)->recordByte(2, New);
        f.ui.answers = {QMessageBox::Yes, QMessageBox::Yes};
        fault.fail("write", 1, -1, true);

        clickByMouse(f.form, "Exit");

        QCOMPARE(f.form.log.failures, QStringList{f.writeError(0)});
        QCOMPARE(messageTexts(f.ui), QStringList{confirmText(f.paths[0])});
        QVERIFY(f.form.isVisible());
        QCOMPARE(f.form.FilePages->count(), 2);
        QCOMPARE(f.onDisk(0, 1), Old);
        QCOMPARE(f.page(0)->effectiveByte(1), New);
        QCOMPARE(f.page(1)->effectiveByte(2), New);

        // Once the disk takes writes again, the same Exit goes through.
        fault.reset();
        f.ui.answers = {QMessageBox::Yes, QMessageBox::Yes};
        clickByMouse(f.form, "Exit");
        QCOMPARE(f.form.log.failures.size(), 1);
        QVERIFY(!f.form.isVisible());
        QCOMPARE(f.onDisk(0, 1), New);
        QCOMPARE(f.onDisk(1, 2), New);
    }

    void closeKeepsTheTabWhenTheCommitFails()
    {
        FaultDriver fault;
        ScopedDriver scope(fault.loader());
        Fixture f(1);
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        f.page(0)->recordByte(5, New);
        f.ui.answers = {QMessageBox::Yes};
        fault.fail("write", 1, -1, true);

        clickByMouse(f.form, "Close");

        QCOMPARE(f.form.log.failures, QStringList{f.writeError(0)});
        QCOMPARE(f.form.FilePages->count(), 1);
        QCOMPARE(f.page(0)->Edits.editCount(), int64_t(1));
        QCOMPARE(f.onDisk(0, 5), Old);
    }

    // Save stops at the page whose commit fails, and the message names that
    // page's file; the pages after it keep their edits and their files are
    // untouched.
    void saveStopsAtTheFailingPage()
    {
        FaultDriver fault;
        ScopedDriver scope(fault.loader());
        Fixture f(3);
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        for (int i = 0; i < 3; ++i)
            f.page(i)->recordByte(9, New);
        // The first page's window goes down in one write; the second's fails.
        fault.fail("write", 2, -1, true);

        clickByMouse(f.form, "Save");

        QCOMPARE(f.form.log.failures, QStringList{f.writeError(1)});
        QVERIFY(f.ui.messages.empty());
        QCOMPARE(f.onDisk(0, 9), New);
        QVERIFY(!f.page(0)->Edits.hasEdits());
        QCOMPARE(f.onDisk(1, 9), Old);
        QVERIFY(f.page(1)->Edits.hasEdits());
        QCOMPARE(f.onDisk(2, 9), Old);
        QVERIFY(f.page(2)->Edits.hasEdits());
    }

    // The page's own close handler asks the same question, and a failed
    // commit keeps the page as a Cancel does.
    void pageCloseHandler_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("failWrite");
        QTest::addColumn<bool>("closes");
        QTest::newRow("yes") << QMessageBox::Yes << false << true;
        QTest::newRow("cancel") << QMessageBox::Cancel << false << false;
        QTest::newRow("yes, write fails") << QMessageBox::Yes << true << false;
    }
    void pageCloseHandler()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, failWrite);
        QFETCH(bool, closes);
        FaultDriver fault;
        ScopedDriver scope(fault.loader());
        Fixture f(1);
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        TPageForm* page = f.page(0);
        page->recordByte(5, New);
        f.ui.answers = {answer};
        if (failWrite)
            fault.fail("write", 1, -1, true);

        QCOMPARE(page->close(), closes);

        QCOMPARE(messageTexts(f.ui), QStringList{confirmText(f.paths[0])});
        QCOMPARE(page->isVisible(), !closes);
        QCOMPARE(f.form.log.failures, failWrite ? QStringList{f.writeError(0)} : QStringList{});
        QCOMPARE(page->Edits.hasEdits(), !closes);
    }
};

VEX_GUI_TEST_MAIN(TestSavePrompts)
#include "test_save_prompts.moc"
