/*
 * Exercises TFindForm through simulated keys, clicks and clipboard pastes. It checks that the hex
 * box and the text box rewrite each other, that bad hex turns both red and disables searching, and
 * when the dialog closes. Every test builds its own form, so no state carries from one test to the
 * next; within a test, showing and hiding reuse the same form. The expected bytes are checked with
 * ParseHexString, so these rows and the parser's own tests must agree on blanks, odd digit counts
 * and invalid input.
 */
#include "gui_main.h"
#include "mainwindow/fform.h"
#include "mainwindow/hexparse.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {
// The exact red the form must use for rejected hex; colours are compared by value, so any other
// shade fails.
const QColor red(0xFF, 0x00, 0x00);
// Reads the edit's own palette, which is what the form changes when it flags input.
QColor textColour(const QLineEdit* e) { return e->palette().color(QPalette::Text); }
// The application palette for that widget's class, that is, the colour an edit shows when nothing
// has been flagged.
QColor normalColour(const QLineEdit* e) { return QApplication::palette(e).color(QPalette::Text); }
} // namespace

class TestFindForm : public QObject {
    Q_OBJECT

private slots:
    void startsEmptyAndValid()
    {
        // The defaults are checked on a form that has never been shown or typed into.
        TFindForm f;
        QCOMPARE(f.objectName(), QStringLiteral("FindForm"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Find String"));
        QCOMPARE(f.StartPositionRG->title(), QStringLiteral("Start Position"));
        QCOMPARE(f.hexText(), QString());
        // An empty hex box counts as valid, so searching starts enabled.
        QVERIFY(f.searchEnabled());
        QVERIFY(f.startFromTop());
        f.FromCurrentRB->click();
        QVERIFY(!f.startFromTop());
        // Neither button may be default or auto-default, or Return in an edit would press one and
        // close the dialog, which enterAndEscapeDoNotClose rules out.
        QVERIFY(!f.SearchBtn->isDefault() && !f.SearchBtn->autoDefault());
        QVERIFY(!f.CancelBtn->isDefault() && !f.CancelBtn->autoDefault());
    }

    void tabOrderStartsWithTheEdits()
    {
        TFindForm f;
        QList<QWidget*> order;
        QWidget* w = f.HexEdit;
        // Walks the focus chain once round from HexEdit and keeps only widgets that take Tab
        // focus, so labels and the group box drop out.
        do {
            if (w->focusPolicy() & Qt::TabFocus)
                order << w;
            w = w->nextInFocusChain();
        } while (w != f.HexEdit);
        const QList<QWidget*> want{f.HexEdit, f.TextEdit, f.SearchBtn, f.CancelBtn, f.FromTopRB, f.FromCurrentRB};
        QCOMPARE(order, want);
    }

    // Typed hex digits shown as text: printable bytes as their character in
    // the 8-bit code page, the others as '.'.
    void hexShowsAsText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("letter and DEL") << "41 7F"
                                        << "A.";
        QTest::newRow("packed") << "414243"
                                << "ABC";
        // Three digits are an odd count and parse as 0A BC; both bytes fall where these rows
        // expect '.', so three digits give two dots.
        QTest::newRow("odd digits") << "ABC"
                                    << "..";
        QTest::newRow("controls and blank") << "00 1F 20"
                                            << ".. ";
        QTest::newRow("code page 0x80 and 0x9F") << "80 9F" << QStringLiteral("\u20AC\u0178");
        // Here 0xAF and 0xE0 show as characters, while 0xB0, 0xDF and 0xFF show as '.'.
        QTest::newRow("printable edges") << "AF B0 DF E0 FE FF" << QStringLiteral("\u00AF..\u00E0\u00FE.");
    }
    void hexShowsAsText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        TFindForm f;
        QTest::keyClicks(f.HexEdit, typed);
        // The hex box keeps exactly what was typed, blanks included; only the other box is
        // rewritten.
        QCOMPARE(f.HexEdit->text(), typed);
        QCOMPARE(f.TextEdit->text(), text);
        QVERIFY(f.searchEnabled());
        QCOMPARE(textColour(f.HexEdit), normalColour(f.HexEdit));
    }

    void textShowsAsHex_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hex");
        QTest::newRow("AB") << "AB"
                            << "4142";
        // The blank becomes 20 and the hex comes out packed with no blanks: "a 1" gives 61 20 31,
        // written "612031".
        QTest::newRow("blank and digits") << "a 1"
                                          << "612031";
        QTest::newRow("code page") << QStringLiteral("\u20AC\u00E9") << "80E9";
        // A character the code page lacks becomes the single byte 3F.
        QTest::newRow("outside the code page") << QStringLiteral("\u4E2D") << "3F";
    }
    void textShowsAsHex()
    {
        QFETCH(QString, typed);
        QFETCH(QString, hex);
        TFindForm f;
        // keyClicks knows only ASCII keys; other characters are inserted.
        if (typed.toLatin1() == typed.toUtf8())
            QTest::keyClicks(f.TextEdit, typed);
        else
            f.TextEdit->insert(typed);
        QCOMPARE(f.TextEdit->text(), typed);
        QCOMPARE(f.hexText(), hex);
        QVERIFY(f.searchEnabled());
    }

    // Not empty, yet no bytes: blanks alone count as invalid too.
    void invalidHex_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letter") << "4G";
        QTest::newRow("prefix") << "0x41";
        // Blanks parse to no bytes at all, and a non-empty box with no bytes is refused, unlike an
        // empty box.
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("minus") << "-1";
    }
    void invalidHex()
    {
        QFETCH(QString, typed);
        TFindForm f;
        QTest::keyClicks(f.HexEdit, typed);
        QVERIFY(!f.searchEnabled());
        QCOMPARE(textColour(f.HexEdit), red);
        QCOMPARE(textColour(f.TextEdit), red);
        // The text box is emptied rather than keeping a stale rendering of the last valid hex.
        QCOMPARE(f.TextEdit->text(), QString());
    }

    void invalidHexTurnsRedUntilTheHexIsEdited()
    {
        TFindForm f;
        QTest::keyClicks(f.HexEdit, "4G");
        QCOMPARE(textColour(f.HexEdit), red);
        QCOMPARE(textColour(f.TextEdit), red);
        QVERIFY(!f.searchEnabled());
        QCOMPARE(f.TextEdit->text(), QString());

        // Text rewrites the hex with valid digits but leaves the verdict.
        QTest::keyClicks(f.TextEdit, "Z");
        // The edit in the text box replaced the bad hex with "5A", yet both boxes stay red.
        QCOMPARE(f.hexText(), QStringLiteral("5A"));
        QCOMPARE(textColour(f.HexEdit), red);
        QCOMPARE(textColour(f.TextEdit), red);
        QVERIFY(!f.searchEnabled());

        // Appending to the hex parses it again: "5A4" has three digits, so a leading 0 gives bytes
        // 05 A4, shown as '.' and U+00A4, and the red goes away.
        QTest::keyClicks(f.HexEdit, "4");
        QCOMPARE(f.hexText(), QStringLiteral("5A4"));
        QCOMPARE(f.TextEdit->text(), QStringLiteral(".\u00A4"));
        QCOMPARE(textColour(f.HexEdit), normalColour(f.HexEdit));
        QCOMPARE(textColour(f.TextEdit), normalColour(f.TextEdit));
        QVERIFY(f.searchEnabled());

        // Emptied, the hex is valid again.
        QTest::keyClicks(f.HexEdit, "x");
        QVERIFY(!f.searchEnabled());
        // Clearing counts as a hex edit; an empty box is valid and empties the text box.
        f.HexEdit->clear();
        QVERIFY(f.searchEnabled());
        QCOMPARE(f.TextEdit->text(), QString());
    }

    void enterAndEscapeDoNotClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void enterAndEscapeDoNotClose()
    {
        QFETCH(int, key);
        TFindForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTest::keyClicks(f.HexEdit, "41");
        // The key goes to every focusable widget in turn, buttons included, so none of them may
        // react by accepting or rejecting.
        for (QWidget* w : {static_cast<QWidget*>(f.HexEdit), static_cast<QWidget*>(f.TextEdit),
                           static_cast<QWidget*>(f.SearchBtn), static_cast<QWidget*>(f.CancelBtn)}) {
            QTest::keyClick(w, Qt::Key(key));
            QVERIFY(f.isVisible());
        }
        QCOMPARE(f.hexText(), QStringLiteral("41"));
    }

    void buttonsClose()
    {
        TFindForm f;
        f.show();
        // Search accepts and hides the form; the same form is then shown again for Cancel, so
        // result() must reflect the latest close.
        QTest::mouseClick(f.SearchBtn, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));

        f.show();
        QTest::mouseClick(f.CancelBtn, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Rejected));

        // Disabled Search cannot close it; the text stays for next time.
        f.show();
        // "Q" is invalid hex, which disables Search, so the click is ignored.
        QTest::keyClicks(f.HexEdit, "Q");
        QTest::mouseClick(f.SearchBtn, Qt::LeftButton);
        QVERIFY(f.isVisible());
        // Hiding and showing again does not reset the boxes; the invalid text is still there.
        f.hide();
        f.show();
        QCOMPARE(f.hexText(), QStringLiteral("Q"));
    }

    // The boxes have no length limit: a pasted mebibyte of text gives its
    // whole hex text, an even number of digits for exactly those bytes.
    void longTextsAreKeptWhole()
    {
        TFindForm f;
        // 1 << 20 bytes cycling from A to Z, with one byte above 0x7F so the paste also goes
        // through the 8-bit code page.
        QByteArray bytes(1 << 20, 'A');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char('A' + i % 26);
        bytes[12345] = char(0xE9);
        // Latin-1 maps each byte to the character with the same code, so the pasted text has one
        // character per byte.
        QApplication::clipboard()->setText(QString::fromLatin1(bytes));
        f.TextEdit->paste();
        QCOMPARE(f.TextEdit->text().size(), bytes.size());
        // Two hex digits per byte with no blanks: 2 × 1048576 = 2097152 digits.
        QCOMPARE(f.hexText().size(), 2 * bytes.size());
        const std::vector<uint8_t> parsed = ParseHexString(f.hexText());
        QVERIFY(parsed == std::vector<uint8_t>(bytes.begin(), bytes.end()));
        QVERIFY(f.searchEnabled());
        // Typed or pasted into the hex box, long hex stays whole too.
        const QString hex = QString(40001, QLatin1Char('7'));
        f.HexEdit->clear();
        // insert puts the whole string in one step instead of 40001 key events.
        f.HexEdit->insert(hex);
        QCOMPARE(f.hexText(), hex);
        QCOMPARE(f.TextEdit->text().size(), 20001);
    }
};

VEX_GUI_TEST_MAIN(TestFindForm)
#include "test_findform.moc"
