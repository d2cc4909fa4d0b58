/*
 * Tests the text parsers on their own: ParseHexString turns hex digits into bytes, and
 * ParseHexAddress and ParseDecAddress turn a hex or decimal number into a qint64. No widgets are
 * involved, so the runner needs no application object. The rows fix the shared rules: spaces
 * anywhere are skipped, any other stray character makes the whole text fail, and text of nothing
 * but spaces gives no bytes or the address 0.
 */
#include "mainwindow/hexparse.h"

#include <QtTest>

class TestHexParse : public QObject {
    Q_OBJECT

private slots:
    void hexString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray abc("\x41\x42\x43");
        QTest::newRow("pairs with blanks") << "41 42 43" << abc;
        QTest::newRow("packed") << "414243" << abc;
        // Spaces may split a pair, because digits are paired only after all blanks are removed, so
        // "4 14 243" reads as 414243.
        QTest::newRow("blanks anywhere") << "4 14 243" << abc;
        // With an odd digit count the zero goes in front, not at the end: "ABC" is 0A BC, not AB
        // C0.
        QTest::newRow("odd count gets a leading 0") << "ABC" << QByteArray("\x0A\xBC");
        QTest::newRow("lower case") << "abc" << QByteArray("\x0A\xBC");
        QTest::newRow("one digit") << "7" << QByteArray("\x07");
        QTest::newRow("zero byte") << "00" << QByteArray(1, '\0');
        QTest::newRow("high bytes") << " ff 80 " << QByteArray("\xFF\x80");
        QTest::newRow("bad digit") << "4G" << QByteArray();
        // A bad digit anywhere throws away the bytes already parsed; no partial result is
        // returned.
        QTest::newRow("bad digit after good ones") << "414243Z" << QByteArray();
        QTest::newRow("blanks only") << "   " << QByteArray();
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("prefix") << "0x41" << QByteArray();
        // Only the space character is skipped; a tab counts as an invalid character.
        QTest::newRow("tab is not a blank") << "\t41" << QByteArray();
        // Digits must be ASCII: a full-width 1 or a Latin letter is refused rather than read by
        // its Unicode value.
        QTest::newRow("full-width digit") << QStringLiteral("4\uFF11") << QByteArray();
        QTest::newRow("latin letter") << QStringLiteral("4\u00E9") << QByteArray();
    }
    void hexString()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const auto got = ParseHexString(text);
        // Copies the returned uint8_t vector into a QByteArray so that QCOMPARE can print both
        // sides when a row fails.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(got.data()), qsizetype(got.size())), bytes);
    }

    void addresses_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        // An empty or blank address parses as 0, while an invalid one gives -1.
        QTest::newRow("hex empty") << true << "" << qint64(0);
        QTest::newRow("hex blanks") << true << "   " << qint64(0);
        QTest::newRow("hex 1F") << true << "1F" << qint64(31);
        QTest::newRow("hex blanks and lower case") << true << "ff ff" << qint64(65535);
        QTest::newRow("hex prefix") << true << "0x10" << qint64(-1);
        QTest::newRow("hex dollar") << true << "$10" << qint64(-1);
        QTest::newRow("hex suffix") << true << "10h" << qint64(-1);
        QTest::newRow("hex minus") << true << "-1" << qint64(-1);
        QTest::newRow("hex full-width") << true << QStringLiteral("\uFF11") << qint64(-1);
        QTest::newRow("hex largest") << true << "7FFFFFFFFFFFFFFF" << std::numeric_limits<qint64>::max();
        // Values from 2^63 to 2^64−1 fit in 64 bits and come back wrapped into negative qint64:
        // 2^63 as the minimum, all ones as -1.
        QTest::newRow("hex 2^63 is negative") << true << "8000000000000000" << std::numeric_limits<qint64>::min();
        QTest::newRow("hex all ones") << true << "FFFF FFFF FFFF FFFF" << qint64(-1);
        // Leading zeros do not count toward the overflow; only the value's size is checked, so 24
        // digits can still give 18.
        QTest::newRow("hex leading zeros never overflow") << true << "0000 0000 0000 0000 0000 0012" << qint64(18);
        // 17 digits: would wrap to 0 and 5 without the overflow check.
        QTest::newRow("hex 2^64 overflows") << true << "10000000000000000" << qint64(-1);
        QTest::newRow("hex 2^64+5 overflows") << true << "10000000000000005" << qint64(-1);
        // A value that overflows and then has junk after it still gives -1.
        QTest::newRow("hex overflow then junk") << true << "FFFFFFFFFFFFFFFFF" << qint64(-1);

        QTest::newRow("dec empty") << false << "" << qint64(0);
        QTest::newRow("dec blanks inside") << false << "1 000" << qint64(1000);
        QTest::newRow("dec hex digit") << false << "1A" << qint64(-1);
        QTest::newRow("dec plus") << false << "+5" << qint64(-1);
        QTest::newRow("dec largest") << false << "9223372036854775807" << std::numeric_limits<qint64>::max();
        QTest::newRow("dec 2^63 is negative") << false << "9223372036854775808" << std::numeric_limits<qint64>::min();
        // 2^64−1 wraps to -1, the same value the refused rows give.
        QTest::newRow("dec 2^64-1") << false << "18446744073709551615" << qint64(-1);
        QTest::newRow("dec 2^64 overflows") << false << "18446744073709551616" << qint64(-1);
        QTest::newRow("dec 2^64+5 overflows") << false << "18446744073709551621" << qint64(-1);
        // Twenty nines exceed 2^64−1 and are refused.
        QTest::newRow("dec 20 nines overflow") << false << "99999999999999999999" << qint64(-1);
        QTest::newRow("dec leading zeros") << false << "000000000000000000000042" << qint64(42);
    }
    void addresses()
    {
        QFETCH(bool, hex);
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(hex ? ParseHexAddress(text) : ParseDecAddress(text), value);
    }
};

// QTEST_APPLESS_MAIN creates no QApplication, which is enough here because only plain functions
// are called.
QTEST_APPLESS_MAIN(TestHexParse)
#include "test_hexparse.moc"
