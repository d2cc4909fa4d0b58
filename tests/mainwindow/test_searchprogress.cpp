/*
 * Tests SearchProgress, which shows a search's progress in a status bar and gives the search a
 * SearchPump to call with its current offset. Each pump call runs pending events, updates the
 * percentage once the delay in the fourth constructor argument has passed, and returns false once
 * the search should stop. Escape, the Stop button, the cancel slot, or deleting an object given to
 * watch all cancel the search. The label and button live only as long as the SearchProgress
 * object. FindHex reports a stopped search as FindCancelled.
 */
#include "drivers.h"
#include "gui_main.h"
#include "mainwindow/searchprogress.h"
#include "storage/file64.h"
#include "testfiles.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

using QV::util::File64;
using namespace testsupport;

namespace {
void postEscape(QWidget* to)
{
    // The key is posted, not sent, so it arrives only when something processes events, which here
    // is the pump.
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}
} // namespace

class TestSearchProgress : public QObject {
    Q_OBJECT

private slots:
    void showsHowFarOnlyAfterTheDelay()
    {
        QStatusBar bar;
        {
            // With a delay of 3600 * 1000, the pump still returns true but shows no text and
            // creates no Stop button.
            SearchProgress late(&bar, 0, 1000, 3600 * 1000);
            QVERIFY(late.pump()(500));
            QCOMPARE(late.shownText(), QString());
            QVERIFY(!late.stopButton());
        }
        {
            SearchProgress p(&bar, 1000, 3000, 0);
            const SearchPump pump = p.pump();
            // The percentage is measured within the range: (2000 - 1000) / (3000 - 1000) gives 50
            // %.
            QVERIFY(pump(2000));
            QCOMPARE(p.shownText(), SearchProgress::message(50));
            QCOMPARE(p.shownText(), QStringLiteral("Searching\u2026 50 % (Esc to stop)"));
            QVERIFY(pump(3000));
            QCOMPARE(p.shownText(), SearchProgress::message(100));
        }
        // Gone when the search ends.
        QVERIFY(!bar.findChild<QLabel*>(QStringLiteral("searchProgressText")));

        // Huge offsets do not overflow the percentage.
        const int64_t top = std::numeric_limits<int64_t>::max();
        SearchProgress huge(&bar, 0, top, 0);
        // top / 4 * 3 is about 6.9e18, so 100 times it would exceed int64_t, yet the shown value
        // must be 75.
        QVERIFY(huge.pump()(top / 4 * 3));
        QCOMPARE(huge.shownText(), SearchProgress::message(75));
    }

    void runsPendingEvents()
    {
        // With no status bar, the pump still works and shows nothing.
        SearchProgress p(nullptr, 0, 10, 0);
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        // The zero-delay timer fires only because the pump processes pending events.
        QVERIFY(p.pump()(5));
        QVERIFY(ran);
    }

    // Escape stops the search and reaches nothing else meanwhile; once the
    // search is over, Escape works as before.
    void escapeCancels()
    {
        QDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        {
            SearchProgress p(nullptr, 0, 10, 0);
            const SearchPump pump = p.pump();
            QVERIFY(pump(1));
            QVERIFY(!p.cancelled());
            postEscape(&dialog);
            // The pump consumes the Escape, so the dialog, which closes on Escape, stays open.
            QVERIFY(!pump(2));
            QVERIFY(p.cancelled());
            QVERIFY(dialog.isVisible());
        }
        // Once p is destroyed, Escape reaches the dialog again and closes it.
        postEscape(&dialog);
        QCoreApplication::processEvents();
        QVERIFY(!dialog.isVisible());
    }

    // The progress shows with a Stop button right after its text; the
    // button stops the search and goes with the progress, and the panels
    // hidden meanwhile come back.
    void stopButtonBesideTheText()
    {
        QWidget window;
        window.resize(600, 60);
        auto* bar = new QStatusBar(&window);
        bar->setGeometry(0, 30, 600, 22);
        auto* panel = new QLabel(QStringLiteral("panel"), bar);
        bar->addWidget(panel);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        {
            SearchProgress p(bar, 0, 100, 0);
            const SearchPump pump = p.pump();
            QVERIFY(pump(40));
            QAbstractButton* stop = p.stopButton();
            QVERIFY(stop);
            QCOMPARE(stop->text(), QStringLiteral("Stop"));
            auto* text = bar->findChild<QLabel*>(QStringLiteral("searchProgressText"));
            QVERIFY(text);
            QCOMPARE(text->text(), SearchProgress::message(40));
            // Showing and laying out happen through events, so the check retries until the panel
            // has been hidden.
            QTRY_VERIFY(stop->isVisible() && text->isVisible() && !panel->isVisible());
            const QRect t = text->geometry(), b = stop->geometry();
            QVERIFY(t.right() < b.left() && b.left() - t.right() < 30); // beside it
            QVERIFY(text->width() >= text->sizeHint().width()); // not cut

            // The click is queued so that it happens inside the pump's event processing.
            QTimer::singleShot(0, [&] { QTest::mouseClick(stop, Qt::LeftButton); });
            QVERIFY(!pump(50));
            QVERIFY(p.cancelled());
        }
        QVERIFY(!bar->findChild<QAbstractButton*>());
        QTRY_VERIFY(panel->isVisible());
    }

    void cancelSlot()
    {
        SearchProgress p(nullptr, 0, 10, 0);
        // The cancel slot runs during the first pump call, so that call already returns false.
        QTimer::singleShot(0, &p, &SearchProgress::cancel);
        QVERIFY(!p.pump()(1));
    }

    // A page closed while the search waits in the pump ends the search
    // before its file is touched again.
    void stopsWhenTheSearchedObjectGoes()
    {
        auto real = realDriver();
        ScopedDriver scope(*real);
        TempFiles t;
        const auto path = t.make("f", pattern(3000000, 61));
        auto file = std::make_unique<File64>(path, true);
        auto owner = std::make_unique<QObject>();

        SearchProgress p(nullptr, 0, 3000000, 0);
        p.watch(owner.get());
        QTimer::singleShot(0, [&] {
            file.reset();
            owner.reset();
        });
        // The reference dangles once the timer resets file, so FindHex must stop before it reads
        // again.
        File64& searched = *file;
        QCOMPARE(FindHex(searched, pattern(8, 62), 0, p.pump()), FindCancelled);
        QVERIFY(!file && p.cancelled());
    }

    void stopsARealSearch()
    {
        auto real = realDriver();
        ScopedDriver scope(*real);
        TempFiles t;
        const int64_t size = 6000000;
        auto bytes = pattern(size_t(size), 51);
        const auto needle = pattern(8, 52);
        // The needle sits at 5,500,000, so a finished search would find it there.
        std::copy(needle.begin(), needle.end(), bytes.begin() + 5500000);
        File64 f(t.make("f", bytes), true);

        QStatusBar bar;
        SearchProgress p(&bar, 0, size, 0);
        // Escape is posted before the search starts and takes effect at the first pump call.
        postEscape(&bar);
        QCOMPARE(FindHex(f, needle, 0, p.pump()), FindCancelled);
        QVERIFY(p.shownText().startsWith(QStringLiteral("Searching")));

        // A fresh SearchProgress is unaffected by the earlier cancel and lets the same search
        // finish.
        SearchProgress again(&bar, 0, size, 0);
        QCOMPARE(FindHex(f, needle, 0, again.pump()), 5500000);
    }
};

VEX_GUI_TEST_MAIN(TestSearchProgress)
#include "test_searchprogress.moc"
