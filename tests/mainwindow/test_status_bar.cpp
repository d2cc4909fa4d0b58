/*
 * Tests MainWindow's status bar, made of five labels in StatusPanels: the cursor offset, the path,
 * the size, the state ("modified", "read only" or empty), and a notice. The tests also check
 * tabIcon, where -1 means no icon, 0 means modified and 1 means read only. UpdateStatusBar
 * refreshes all of these from the active page. The tests call it directly, or let Timer1 call it
 * every 200 ms when the window is built with StatusTimer::Running. Pages are driven through
 * openFile, GotoOffset, recordByte and CommitEdits, and panel texts and widths are then compared.
 */
#include "drivers.h"
#include "gui_main.h"
#include "main_window.h"
#include "testfiles.h"

#include <sys/stat.h>

using namespace testsupport;

namespace {

// Collects the panel texts in order, so one comparison checks all five.
QStringList panels(const TVXForm& form)
{
    QStringList out;
    for (QLabel* l : form.StatusPanels)
        out << l->text();
    return out;
}

} // namespace

class TestStatusBar : public QObject {
    Q_OBJECT

private slots:
    void panelsOfTheActivePage_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("cursor");
        QTest::addColumn<QString>("offsetText");
        QTest::addColumn<QString>("sizeText");
        // Offsets show as two 8-digit upper-case hex halves, and sizes show in decimal with
        // "bytes", even for a size of 1.
        QTest::newRow("start") << qint64(1024) << qint64(0) << "00000000 00000000"
                               << "1024 bytes";
        QTest::newRow("in the low half") << qint64(200000) << qint64(0x1A2F0) << "00000000 0001A2F0"
                                         << "200000 bytes";
        QTest::newRow("2^32") << qint64(5000000000) << (qint64(1) << 32) << "00000001 00000000"
                              << "5000000000 bytes";
        // 4999999999 is 0x12A05F1FF: the high half is 00000001 and the low half is 2A05F1FF.
        QTest::newRow("last byte of 5,000,000,000") << qint64(5000000000) << qint64(4999999999) << "00000001 2A05F1FF"
                                                    << "5000000000 bytes";
        QTest::newRow("1 byte") << qint64(1) << qint64(0) << "00000000 00000000"
                                << "1 bytes";
    }
    void panelsOfTheActivePage()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, cursor);
        QFETCH(QString, offsetText);
        QFETCH(QString, sizeText);
        TempFiles t;
        // The file is sparse, so sizes like 5,000,000,000 need no real disk space.
        const auto p = t.makeSparse("sparse.bin", size);
        ScriptedUi ui;
        MainWindow form(ui);
        // The notice is read before any file is open, and it must not change afterwards.
        const QString notice = form.StatusPanels[4]->text();
        QVERIFY(!notice.isEmpty());
        form.openFile(qpath(p));
        form.ActivePageForm()->GotoOffset(cursor);
        QCOMPARE(form.ActivePageForm()->CursorOffset, int64_t(cursor));

        form.UpdateStatusBar();

        // A writable page with no edits leaves the state panel empty and gets no tab icon.
        QCOMPARE(panels(form), (QStringList{offsetText, qpath(p), sizeText, QString(), notice}));
        QCOMPARE(form.tabIcon(0), -1);
    }

    // The largest offset and size (2^63 - 1) are shown whole.
    void widestTextsFit()
    {
        ScriptedUi ui;
        MainWindow form(ui);
        form.show();
        for (const auto& [panel, text] :
             {std::pair{0, "7FFFFFFF FFFFFFFE"}, std::pair{2, "9223372036854775807 bytes"}}) {
            QLabel* label = form.StatusPanels[size_t(panel)];
            label->setText(QLatin1String(text));
            // Each text is measured in the label's own font against its contents area, not its
            // outer width.
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(), text);
        }
        // The path gives way to the others, never beyond its designed width.
        QVERIFY(form.StatusPanels[1]->width() <= 400);
    }

    void readOnlyPageIsNeverModified()
    {
        TempFiles t;
        const auto p = t.make("ro.bin", pattern(100));
        // With mode 0444 the file cannot be written, so the page opens ReadOnly.
        QCOMPARE(::chmod(p.c_str(), 0444), 0);
        ScriptedUi ui;
        MainWindow form(ui);
        form.openFile(qpath(p));
        TPageForm* page = form.ActivePageForm();
        QVERIFY(page->ReadOnly);
        form.UpdateStatusBar();
        QCOMPARE(form.StatusPanels[3]->text(), QStringLiteral("read only"));
        QCOMPARE(form.tabIcon(0), 1);

        // Even with an edit in its map, read-only wins.
        page->recordByte(3, uint8_t(~pattern(100)[3]));
        QVERIFY(page->Edits.hasEdits());
        form.UpdateStatusBar();
        QCOMPARE(form.StatusPanels[3]->text(), QStringLiteral("read only"));
        QCOMPARE(form.tabIcon(0), 1);
    }

    // The refresh runs on its own from the window's timer: an edit shows as
    // "modified" with icon 0, a commit clears both.
    void timerShowsEditAndCommit()
    {
        TempFiles t;
        const auto bytes = pattern(300);
        const auto p = t.make("w.bin", bytes);
        ScriptedUi ui;
        // Running starts Timer1, so the QTRY checks below wait for its ticks instead of calling
        // UpdateStatusBar.
        MainWindow form(ui, MainWindow::StatusTimer::Running);
        QVERIFY(form.Timer1->isActive());
        QCOMPARE(form.Timer1->interval(), 200);
        form.openFile(qpath(p));
        TPageForm* page = form.ActivePageForm();
        QTRY_COMPARE(form.StatusPanels[1]->text(), qpath(p));
        QCOMPARE(form.StatusPanels[3]->text(), QString());
        QCOMPARE(form.tabIcon(0), -1);

        // XOR with 0xFF guarantees the new byte differs from the old one.
        page->recordByte(0x2A, uint8_t(bytes[0x2A] ^ 0xFF));
        page->GotoOffset(0x2A);
        QTRY_COMPARE(form.StatusPanels[3]->text(), QStringLiteral("modified"));
        QCOMPARE(form.tabIcon(0), 0);
        QTRY_COMPARE(form.StatusPanels[0]->text(), QStringLiteral("00000000 0000002A"));

        page->CommitEdits();
        QTRY_COMPARE(form.StatusPanels[3]->text(), QString());
        QCOMPARE(form.tabIcon(0), -1);
        // The commit wrote the changed byte to the file on disk.
        QCOMPARE(readAt(p, 0x2A, 1).at(0), uint8_t(bytes[0x2A] ^ 0xFF));
    }

    // Switching tabs shows the new tab's values; the tab left behind keeps
    // the icon it had.
    void switchingTabs()
    {
        TempFiles t;
        const auto a = t.make("a.bin", pattern(100, 1));
        // A size of 3,000,000,000 lets the view go to 0x89ABCDEF, past the 32-bit signed range.
        const auto b = t.makeSparse("b.bin", 3000000000);
        ScriptedUi ui;
        MainWindow form(ui);
        form.openFile(qpath(a));
        form.openFile(qpath(b));
        // Only tab 0 is edited, and only tab 1 moves its cursor, so each panel can be traced to
        // its tab.
        form.pageAt(0)->recordByte(1, uint8_t(pattern(100, 1)[1] ^ 1));
        form.pageAt(1)->GotoOffset(0x89ABCDEF);

        form.FilePages->setCurrentIndex(0);
        form.UpdateStatusBar();
        QCOMPARE(panels(form).mid(0, 4), (QStringList{"00000000 00000000", qpath(a), "100 bytes", "modified"}));
        QCOMPARE(form.tabIcon(0), 0);
        QCOMPARE(form.tabIcon(1), -1);

        form.FilePages->setCurrentIndex(1);
        form.UpdateStatusBar();
        QCOMPARE(panels(form).mid(0, 4), (QStringList{"00000000 89ABCDEF", qpath(b), "3000000000 bytes", ""}));
        QCOMPARE(form.tabIcon(0), 0);
        QCOMPARE(form.tabIcon(1), -1);

        // A tab whose state changes while another is active keeps its old icon.
        form.pageAt(0)->Edits.clearEdits();
        form.UpdateStatusBar();
        QCOMPARE(form.tabIcon(0), 0);
    }

    void panelsKeepTheirTextsWithNoTab()
    {
        TempFiles t;
        const auto p = t.makeSparse("last.bin", 70000);
        ScriptedUi ui;
        MainWindow form(ui, MainWindow::StatusTimer::Running);
        form.openFile(qpath(p));
        form.ActivePageForm()->GotoOffset(0x10001);
        form.UpdateStatusBar();
        const QStringList before = panels(form);
        QCOMPARE(before.mid(0, 3), (QStringList{"00000000 00010001", qpath(p), "70000 bytes"}));

        // Closing the only open tab leaves no page for the status bar to read.
        command(form, "Close");
        QCOMPARE(form.FilePages->count(), 0);
        form.UpdateStatusBar();
        QCOMPARE(panels(form), before);
        // Nor do the timer's ticks change them.
        QTest::qWait(3 * form.Timer1->interval());
        QCOMPARE(panels(form), before);
    }

    // The notice and "read only" show whole in the status bar's font, at the
    // window's designed width.
    void panelsShowWholeTexts()
    {
        TempFiles t;
        const auto path = t.makeSparse("ro.bin", 4096);
        ::chmod(path.c_str(), 0444);
        ScriptedUi ui;
        MainWindow form(ui);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.openFile(qpath(path));
        form.UpdateStatusBar();
        QCOMPARE(form.StatusPanels[3]->text(), QString("read only"));
        auto fits = [](QLabel* l, const QString& text) {
            return l->fontMetrics().horizontalAdvance(text) <= l->contentsRect().width();
        };
        QVERIFY(fits(form.StatusPanels[4], form.StatusPanels[4]->text()));
        QVERIFY(fits(form.StatusPanels[3], form.StatusPanels[3]->text()));
        QVERIFY(fits(form.StatusPanels[0], QStringLiteral("00000000 00000000")));
        // At the designed window width the notice lies whole in the window;
        // the path gives way, never beyond its designed width.
        QLabel* last = form.StatusPanels[4];
        // The right edge of the notice, mapped into window coordinates, must lie within the
        // window's width.
        QVERIFY(last->mapTo(&form, QPoint(last->width(), 0)).x() <= form.width());
        QVERIFY(form.StatusPanels[1]->width() <= 400);
        // The offset panel keeps at least 120 pixels while the path shrinks.
        QVERIFY(form.StatusPanels[0]->width() >= 120);
    }
};

VEX_GUI_TEST_MAIN(TestStatusBar)
#include "test_status_bar.moc"
