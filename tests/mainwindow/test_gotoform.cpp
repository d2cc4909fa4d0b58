/*
 * Checks TGTForm, a dialog whose hex box and decimal box mirror each other. Each keystroke or
 * setText in one box rewrites the other and judges the value against the limit given to
 * SetMaxAddress. A value that is out of range or cannot be parsed disables BitBtn1, the OK button,
 * and turns both boxes red; Return closes the dialog only while OK is enabled. The box the user
 * types in is never rewritten, and a refused value is still mirrored unless it cannot be read at
 * all.
 */
#include "gui_main.h"
#include "mainwindow/gotoform.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
const QColor red(0xFF, 0x00, 0x00);
// Valid input is expected in plain black, compared by value, not in the palette's default text
// colour.
const QColor black(Qt::black);
QColor textColour(const QLineEdit* e) { return e->palette().color(QPalette::Text); }
} // namespace

class TestGotoForm : public QObject {
    Q_OBJECT

private slots:
    void startsEmptyWithOkEnabled()
    {
        TGTForm g;
        QCOMPARE(g.objectName(), QStringLiteral("GTForm"));
        QCOMPARE(g.windowTitle(), QStringLiteral("Goto Address"));
        // A fresh form has limit 0, yet OK starts enabled with both boxes empty and GetAddress
        // giving 0.
        QCOMPARE(g.maxAddress(), 0);
        QVERIFY(g.BitBtn1->isEnabled());
        QVERIFY(g.BitBtn1->isDefault());
        QCOMPARE(g.GetAddress(), 0);

        // Focus order starts at OK and alternates with the edits: OK, hex, the second button,
        // decimal.
        QList<QWidget*> order;
        QWidget* w = g.BitBtn1;
        do {
            if (w->focusPolicy() & Qt::TabFocus)
                order << w;
            w = w->nextInFocusChain();
        } while (w != g.BitBtn1);
        const QList<QWidget*> want{g.BitBtn1, g.HexEdit, g.BitBtn2, g.DecEdit};
        QCOMPARE(order, want);
    }

    // Typed one key at a time; after each key the other edit and OK are
    // checked, so a refusal is seen at the very digit that causes it.
    void mirrorsWhileTyping_data()
    {
        QTest::addColumn<qint64>("maxAddress");
        QTest::addColumn<bool>("intoHex");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("mirrored");
        QTest::addColumn<QList<bool>>("okAfter");
        // With the largest qint64 as the limit, only the parse decides whether a value is
        // accepted.
        const qint64 big = std::numeric_limits<qint64>::max();

        QTest::newRow("1F") << big << true << "1F" << QStringList{"1", "31"} << QList<bool>{true, true};
        // Blanks are skipped, so "1", "1 ", "1 0", "1 00" and "1 000" are 1, 1, 10, 100 and 1000,
        // shown in hex as 1, 1, A, 64 and 3E8.
        QTest::newRow("1 000 decimal") << big << false << "1 000" << QStringList{"1", "1", "A", "64", "3E8"}
                                       << QList<bool>{true, true, true, true, true};
        QTest::newRow("ff ff") << big << true << "ff ff" << QStringList{"15", "255", "255", "4095", "65535"}
                               << QList<bool>{true, true, true, true, true};
        // "0" is valid; from "0x" on the text is refused, the decimal mirror falls back to "0" and
        // OK is disabled.
        QTest::newRow("0x10") << big << true << "0x10" << QStringList{"0", "0", "0", "0"}
                              << QList<bool>{true, false, false, false};
        QTest::newRow("FF within 255") << qint64(255) << true << "FF" << QStringList{"15", "255"}
                                       << QList<bool>{true, true};
        // The mirror still shows the refused value: hex 100 is 256, one past the limit of 255, so
        // OK goes off while the decimal box shows "256".
        QTest::newRow("100 beyond 255") << qint64(255) << true << "100" << QStringList{"1", "16", "256"}
                                        << QList<bool>{true, true, false};
        // 256 in decimal mirrors as hex 100 and is refused against 255, just like the hex row
        // above.
        QTest::newRow("256 decimal beyond 255")
            << qint64(255) << false << "256" << QStringList{"2", "19", "100"} << QList<bool>{true, true, false};
        // A minus sign is refused at once, so even "-" alone mirrors as "0".
        QTest::newRow("minus") << big << false << "-1" << QStringList{"0", "0"} << QList<bool>{false, false};
    }
    void mirrorsWhileTyping()
    {
        QFETCH(qint64, maxAddress);
        QFETCH(bool, intoHex);
        QFETCH(QString, typed);
        QFETCH(QStringList, mirrored);
        QFETCH(QList<bool>, okAfter);
        TGTForm g;
        g.SetMaxAddress(maxAddress);
        // into is the box being typed in; other is the box checked for the mirror.
        QLineEdit* into = intoHex ? g.HexEdit : g.DecEdit;
        QLineEdit* other = intoHex ? g.DecEdit : g.HexEdit;
        for (qsizetype i = 0; i < typed.size(); ++i) {
            // One character per keyClicks call, so the checks run after every key.
            QTest::keyClicks(into, typed.mid(i, 1));
            QCOMPARE(other->text(), mirrored[i]);
            QCOMPARE(g.BitBtn1->isEnabled(), okAfter[i]);
            const QColor want = okAfter[i] ? black : red;
            QCOMPARE(textColour(g.HexEdit), want);
            QCOMPARE(textColour(g.DecEdit), want);
        }
        QCOMPARE(into->text(), typed); // never rewritten under the user
    }

    // Whole texts, including values beyond 64 bits, which are refused
    // instead of wrapping to a small address.
    void wholeTexts_data()
    {
        QTest::addColumn<bool>("intoHex");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mirrored");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("address");
        // 2^63 fits in 64 bits but not in qint64, so it reads as the minimum qint64; being
        // negative, it is refused and mirrored as "0".
        QTest::newRow("2^63 in hex is negative") << true << "8000000000000000"
                                                 << "0" << false << std::numeric_limits<qint64>::min();
        QTest::newRow("largest") << true << "7FFFFFFFFFFFFFFF"
                                 << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        // 17 digits exceed 64 bits, so the value is refused rather than wrapped, and "…05" does
        // not become 5.
        QTest::newRow("17 hex digits") << true << "10000000000000000"
                                       << "0" << false << qint64(-1);
        QTest::newRow("17 hex digits, would wrap to 5") << true << "10000000000000005"
                                                        << "0" << false << qint64(-1);
        // In these rows GetAddress matches the hex box: refused decimal input leaves "0" in the
        // hex mirror and GetAddress gives 0, while refused hex input gives its own parse, the
        // minimum or -1.
        QTest::newRow("2^64 decimal") << false << "18446744073709551616"
                                      << "0" << false << qint64(0);
        QTest::newRow("2^64-1 decimal") << false << "18446744073709551615"
                                        << "0" << false << qint64(0);
        QTest::newRow("decimal largest") << false << "9223372036854775807"
                                         << "7FFFFFFFFFFFFFFF" << true << std::numeric_limits<qint64>::max();
    }
    void wholeTexts()
    {
        QFETCH(bool, intoHex);
        QFETCH(QString, text);
        QFETCH(QString, mirrored);
        QFETCH(bool, ok);
        QFETCH(qint64, address);
        TGTForm g;
        // The widest limit, so only the parse decides.
        g.SetMaxAddress(std::numeric_limits<qint64>::max());
        (intoHex ? g.HexEdit : g.DecEdit)->setText(text);
        QCOMPARE((intoHex ? g.DecEdit : g.HexEdit)->text(), mirrored);
        QCOMPARE(g.BitBtn1->isEnabled(), ok);
        QCOMPARE(textColour(g.HexEdit), ok ? black : red);
        QCOMPARE(g.GetAddress(), address);
    }

    void closesOnlyWithAValidAddress()
    {
        TGTForm g;
        g.SetMaxAddress(255);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        g.HexEdit->setFocus();
        // "100" in hex is 256, past 255, so Return must not close the dialog.
        QTest::keyClicks(g.HexEdit, "100");
        QTest::keyClick(g.HexEdit, Qt::Key_Return);
        QVERIFY(g.isVisible());
        // Backspace leaves "10", which is 16 and within 255, so Return now accepts and GetAddress
        // gives 16.
        QTest::keyClick(g.HexEdit, Qt::Key_Backspace);
        QTest::keyClick(g.HexEdit, Qt::Key_Return);
        QVERIFY(!g.isVisible());
        QCOMPARE(g.result(), int(QDialog::Accepted));
        QCOMPARE(g.GetAddress(), 16);

        // Shown again: the texts and OK's state are as they were, even for a
        // smaller file, until a text changes.
        g.SetMaxAddress(7);
        g.show();
        QCOMPARE(g.HexEdit->text(), QStringLiteral("10"));
        QCOMPARE(g.DecEdit->text(), QStringLiteral("16"));
        QVERIFY(g.BitBtn1->isEnabled());
        // Escape rejects the dialog even though OK is enabled.
        QTest::keyClick(g.HexEdit, Qt::Key_Escape);
        QVERIFY(!g.isVisible());
        QCOMPARE(g.result(), int(QDialog::Rejected));
        g.show();
        // The "0" lands after the kept "16", giving 160, which is hex A0; it is checked against
        // the limit of 7 and refused.
        QTest::keyClicks(g.DecEdit, "0");
        QCOMPARE(g.HexEdit->text(), QStringLiteral("A0"));
        QVERIFY(!g.BitBtn1->isEnabled());
    }
};

VEX_GUI_TEST_MAIN(TestGotoForm)
#include "test_gotoform.moc"
