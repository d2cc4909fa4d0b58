/*
 * Unit tests for the byte inspector's text rows. Each case builds a Sample of up to eight
 * little-endian bytes, asks rows() or a single formatter for text, and compares it with an
 * expected string. Float and double text are also checked against referenceText, a separate
 * 15-digit, round-half-up rounding of printf's full decimal expansion, on thousands of generated
 * values. Date, file-date and time_t cases probe range limits and regional formats. time_t output
 * depends on the TZ variable, which init resets to UTC before every test. The last test drives
 * readSample with fake byte fetchers that throw to imitate end of file or a read error.
 */
#include "page/inspector.h"
#include "util/error.h"

#include <QtTest>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

using namespace QV::inspector;

namespace {

// Fields are the decimal separator, the short date format and the long time format, in the order
// the comma variant in floatingTextUsesTheRegionalSeparator rebuilds them; this is the default
// Regional for valueOf.
const Regional Iso{QStringLiteral("."), QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")};
// Shows milliseconds, so their rounding becomes visible.
const Regional IsoMs{QStringLiteral("."), QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss.zzz")};

// Changes the process time zone for code that reads local time. tzset is called after setenv so
// the C library rereads TZ instead of keeping the zone it loaded before.
void setZone(const char* tz)
{
    setenv("TZ", tz, 1);
    tzset();
}

// Starts from a zero-filled Sample and copies at most the first eight bytes, so a shorter array
// acts like a cursor near the end of the file: the missing bytes read as zero.
Sample sampleOf(const QByteArray& bytes)
{
    Sample s{};
    for (int i = 0; i < bytes.size() && i < 8; ++i)
        s[size_t(i)] = uint8_t(bytes[i]);
    return s;
}

// Lays out the bit pattern least significant byte first, whatever the host byte order. For
// example, 1.0 has bits 0x3FF0000000000000 and gives the bytes 00 00 00 00 00 00 F0 3F.
QByteArray bytesOf(double d)
{
    const auto bits = std::bit_cast<uint64_t>(d);
    QByteArray b;
    for (int i = 0; i < 8; ++i)
        b.append(char((bits >> (8 * i)) & 0xFF));
    return b;
}

// Returns the first row whose type matches. A missing row gives a placeholder that names the type,
// so a failed QCOMPARE shows which row was absent instead of matching some expected text by
// chance.
QString valueOf(const Sample& s, const QString& type, const Regional& regional = Iso)
{
    for (const auto& row : rows(s, regional))
        if (row.type == type)
            return row.value;
    return QStringLiteral("<no row %1>").arg(type);
}

// Independent of the code under test: glibc's printf gives the exact decimal
// expansion at this precision; the rounding is floor(v + half a unit in the
// 15th digit), done on the digit string.
QString referenceText(double x)
{
    // Zero, including negative zero, is handled first because the steps below need a nonzero
    // leading digit.
    if (x == 0)
        return QStringLiteral("0");
    char buf[1024];
    // %.800e writes one digit, a point, 800 digits, then 'e' and a signed exponent at buf+803.
    // That is enough places for the whole expansion of any double.
    std::snprintf(buf, sizeof buf, "%.800e", std::fabs(x));
    // Drops the decimal point at buf[1], leaving 801 significant digits.
    std::string all = std::string(1, buf[0]) + std::string(buf + 2, 800);
    const int e = std::atoi(buf + 803) + 1; // |x| = 0.all x 10^e

    // Adding 5 to the 16th digit and keeping the first 15 digits rounds half up. Digits after the
    // 16th can't cause an extra carry, so 16 digits are enough.
    std::string head = all.substr(0, 16);
    int carry = 5;
    for (int i = 15; i >= 0 && carry != 0; --i) {
        const int d = head[size_t(i)] - '0' + carry;
        head[size_t(i)] = char('0' + d % 10);
        carry = d / 10;
    }
    int exponent = e;
    // A carry out of the top digit means every digit was 9. For example, 9999999999999995 becomes
    // 1 followed by 16 zeros, and the exponent rises from 16 to 17.
    if (carry != 0) {
        head.insert(head.begin(), '1');
        ++exponent;
    }
    std::string digits = head.substr(0, 15);
    // Trailing zeros are trimmed. The first digit is never '0' here, so at least one digit always
    // remains.
    digits.erase(digits.find_last_not_of('0') + 1);

    std::string text = x < 0 ? "-" : "";
    // With |x| = 0.d × 10^exponent, fixed notation covers exponents -3 through 15, that is, from
    // 0.0001 up to just below 1E15. For example, 0.0001 has exponent -3 and becomes "0." + "000" +
    // "1", while 0.00001 has exponent -4 and goes to scientific.
    if (exponent >= -3 && exponent <= 15) {
        if (exponent <= 0) {
            text += "0." + std::string(size_t(-exponent), '0') + digits;
        } else {
            // Large integers may have fewer significant digits than integer places. For example,
            // 1e14 has digits "1" and exponent 15, so 14 zeros are padded on.
            std::string padded = digits;
            if (padded.size() < size_t(exponent))
                padded.append(size_t(exponent) - padded.size(), '0');
            text += padded.substr(0, size_t(exponent));
            if (padded.size() > size_t(exponent))
                text += "." + padded.substr(size_t(exponent));
        }
    } else {
        text += digits.substr(0, 1);
        if (digits.size() > 1)
            text += "." + digits.substr(1);
        // The exponent is lowered by one to move from the 0.d form to the d.ddd form. For example,
        // the carried nines case ends with digits "1" and exponent 17, giving "1E16".
        text += "E" + std::to_string(exponent - 1);
    }
    return QString::fromStdString(text);
}

// The exact expansion straight from printf: digits without trailing zeros.
Decimal referenceExpansion(double x)
{
    char buf[1024];
    std::snprintf(buf, sizeof buf, "%.800e", std::fabs(x));
    std::string all = std::string(1, buf[0]) + std::string(buf + 2, 800);
    all.erase(all.find_last_not_of('0') + 1);
    return {all, std::atoi(buf + 803) + 1};
}

} // namespace

// Each *_data slot fills a table that Qt Test runs the slot of the same name on, once per row.
class TestInspector : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function, so a zone set by timeT can't reach later
    // tests.
    void init() { setZone("UTC0"); }

    void floatingText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        // Float hex is written in memory order, least significant byte first: "0000803F" is the
        // float 1.0 with bits 0x3F800000.
        auto f = [](const char* name, const char* hex, const char* want) {
            QTest::newRow(name) << QByteArray::fromHex(hex) << QStringLiteral("float") << QString::fromUtf8(want);
        };
        auto d = [](const char* name, const QByteArray& bytes, const char* want) {
            QTest::newRow(name) << bytes << QStringLiteral("double") << QString::fromUtf8(want);
        };
        f("float 1", "0000803F", "1");
        f("float 0.1", "CDCCCC3D", "0.100000001490116");
        f("float 1.1", "CDCC8C3F", "1.10000002384186");
        f("float max", "FFFF7F7F", "3.40282346638529E38");
        f("float smallest subnormal", "01000000", "1.40129846432482E-45");
        // The sign bit never matters for NaNs. A quiet NaN (top mantissa bit set) prints NAN,
        // while a signalling one prints invalid.
        f("float quiet NaN", "0000C07F", "NAN");
        f("float negative quiet NaN", "0000C0FF", "NAN");
        f("float signalling NaN low", "0100807F", "invalid");
        f("float signalling NaN high", "FFFFBF7F", "invalid");
        f("float negative signalling NaN low", "010080FF", "invalid");
        f("float negative signalling NaN high", "FFFFBFFF", "invalid");
        f("float all ones is quiet", "FFFFFFFF", "NAN");
        f("float -INF", "000080FF", "-INF");
        f("float INF", "0000807F", "INF");
        f("float negative zero", "00000080", "0");
        f("float -2.5", "000020C0", "-2.5");
        // 2^-22 = 2.384185791015625E-7 exactly: a tie that printf's rounding
        // would send to ...562.
        f("float tie 2^-22", "00008034", "2.38418579101563E-7");

        // 2^52 = 4503599627370496 has 16 digits. Rounding its 16th digit (6) up gives
        // 450359962737050, which trims to 4.5035996273705E15.
        d("double 2^52", QByteArray::fromHex("0000000000003043"), "4.5035996273705E15");
        d("double 0.0001", bytesOf(0.0001), "0.0001");
        d("double 0.00001", bytesOf(0.00001), "1E-5");
        d("double 123456789012345", bytesOf(123456789012345.0), "123456789012345");
        d("double 1234567890123456", bytesOf(1234567890123456.0), "1.23456789012346E15");
        d("double 1.5e-7", bytesOf(1.5e-7), "1.5E-7");
        d("double 0.001 fixed", bytesOf(0.001), "0.001");
        d("double 1e14 fixed", bytesOf(1e14), "100000000000000");
        d("double 1e15 scientific", bytesOf(1e15), "1E15");
        d("double 1e300", bytesOf(1e300), "1E300");
        d("double -0.5", bytesOf(-0.5), "-0.5");
        d("double 12.25", bytesOf(12.25), "12.25");
        // The 16th digit of 1234567890123445 is an exact 5, so the 15th digit goes from 4 to 5
        // even though rounding half to even would keep the 4.
        d("double tie rounds up", bytesOf(1234567890123445.0), "1.23456789012345E15");
        d("double tie carries through nines", bytesOf(9999999999999995.0), "1E16");
        // Fifteen nines have no 16th digit to round, so no carry happens and the value stays in
        // fixed notation.
        d("double 15 nines stay", bytesOf(999999999999999.0), "999999999999999");
        d("double smallest subnormal", QByteArray::fromHex("0100000000000000"), "4.94065645841247E-324");
        d("double max", QByteArray::fromHex("FFFFFFFFFFFFEF7F"), "1.79769313486232E308");
        d("double negative zero", QByteArray::fromHex("0000000000000080"), "0");
        d("double INF", QByteArray::fromHex("000000000000F07F"), "INF");
        d("double -INF", QByteArray::fromHex("000000000000F0FF"), "-INF");
        d("double quiet NaN", QByteArray::fromHex("000000000000F87F"), "NAN");
        d("double negative quiet NaN", QByteArray::fromHex("000000000000F8FF"), "NAN");
        d("double signalling NaN low", QByteArray::fromHex("010000000000F07F"), "invalid");
        d("double signalling NaN high", QByteArray::fromHex("FFFFFFFFFFFFF77F"), "invalid");
        d("double negative signalling NaN", QByteArray::fromHex("010000000000F0FF"), "invalid");
    }
    // Every row runs through rows() with Iso, so these cases test the float and double rows as
    // they appear in the table.
    void floatingText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        QCOMPARE(valueOf(sampleOf(bytes), type), expected);
    }

    // The separator replaces the decimal point in fixed notation and in the scientific mantissa
    // too. formatFloat64 and formatFloat32 take raw bit patterns, not floating values.
    void floatingTextUsesTheRegionalSeparator()
    {
        const Regional comma{QStringLiteral(","), Iso.shortDateFormat, Iso.longTimeFormat};
        QCOMPARE(formatFloat64(std::bit_cast<uint64_t>(-1.5), comma), QStringLiteral("-1,5"));
        QCOMPARE(formatFloat64(std::bit_cast<uint64_t>(1.5e-7), comma), QStringLiteral("1,5E-7"));
        QCOMPARE(formatFloat64(std::bit_cast<uint64_t>(0.0001), comma), QStringLiteral("0,0001"));
        QCOMPARE(formatFloat32(0x3DCCCCCD, comma), QStringLiteral("0,100000001490116"));
    }

    // Thousands of values against the independent reference, including
    // constructed exact ties at the 16th digit across fixed and scientific.
    void randomValuesMatchTheExactRule()
    {
        // A fixed seed makes any failure repeatable from the hex pattern in the message.
        std::mt19937_64 rng(20240517);
        QString failure;
        // Prints the value's 64-bit double pattern as 16 zero-padded hex digits. Float inputs are
        // shown after widening to double.
        auto hex
            = [](double x) { return QStringLiteral("%1").arg(std::bit_cast<uint64_t>(x), 16, 16, QLatin1Char('0')); };
        // Records the first mismatch; false once one is found.
        auto check = [&](double x, const QString& actual, const char* kind) {
            const QString want = referenceText(x);
            if (actual != want && failure.isEmpty())
                failure = QStringLiteral("%1 %2: got %3, want %4").arg(QLatin1String(kind), hex(x), actual, want);
            return failure.isEmpty();
        };
        // Compares the exact expansion separately from the rounded text, so an error hidden by the
        // rounding still fails.
        auto checkExpansion = [&](double x) {
            if (x == 0)
                return failure.isEmpty();
            const Decimal got = exactDecimal(x);
            const Decimal want = referenceExpansion(x);
            if ((got.digits != want.digits || got.exponent != want.exponent) && failure.isEmpty())
                failure = QStringLiteral("expansion of %1 differs").arg(hex(x));
            return failure.isEmpty();
        };

        // Random 64-bit patterns cover every exponent, subnormals included. Infinities and NaNs
        // are skipped because referenceText has no text for them.
        for (int i = 0; i < 4000 && failure.isEmpty(); ++i) {
            const uint64_t bits = rng();
            const double x = std::bit_cast<double>(bits);
            if (std::isfinite(x))
                check(x, formatFloat64(bits, Iso), "double") && checkExpansion(x);
        }
        // Widening a float to double is exact, so the double's reference text is the float's. The
        // expansion check is only run on doubles.
        for (int i = 0; i < 4000 && failure.isEmpty(); ++i) {
            const auto bits = uint32_t(rng());
            const float f = std::bit_cast<float>(bits);
            if (std::isfinite(f))
                check(double(f), formatFloat32(bits, Iso), "float");
        }
        // Full mantissas near 1, where fixed notation and its boundaries live.
        std::uniform_int_distribution<int> scale(-60, 60);
        for (int i = 0; i < 3000 && failure.isEmpty(); ++i) {
            // rng() >> 11 keeps 53 random bits, and dividing by 2^53 gives a value in [0, 1) with
            // a full mantissa. Scaling by 2^-60 to 2^60 (about 1E-18 to 1E18) crosses both
            // fixed-notation limits, and the sign is random.
            const double x
                = std::ldexp(double(rng() >> 11) / 9007199254740992.0, scale(rng)) * ((rng() & 1) ? -1.0 : 1.0);
            check(x, formatFloat64(std::bit_cast<uint64_t>(x), Iso), "double") && checkExpansion(x);
        }
        // Exact ties: N x 2^-k with N odd has N x 5^k x 10^-k as its expansion,
        // ending in 5; with N x 5^k of 16 digits the 16th digit is that 5.
        for (int i = 0; i < 3000 && failure.isEmpty(); ++i) {
            // k stops at 22 because 5^22 is about 2.4E15, which still fits in a uint64 and leaves
            // n at least 1.
            const int k = 1 + int(rng() % 22);
            uint64_t p = 1;
            for (int j = 0; j < k; ++j)
                p *= 5;
            // lo and hi bound n so that n × 5^k has exactly 16 digits. For example, k = 1 gives lo
            // = 2E14 and hi = 1999999999999999.
            const uint64_t lo = (1000000000000000ull + p - 1) / p;
            const uint64_t hi = (10000000000000000ull - 1) / p;
            uint64_t n = lo + rng() % (hi - lo + 1);
            // An even n would make the last digit 0 rather than 5. If stepping to an odd number
            // leaves the range, the n < lo test below drops the case.
            if ((n & 1) == 0)
                n = n + 1 <= hi ? n + 1 : n - 1;
            if (n < lo)
                continue;
            // n is below 2E15, which is less than 2^53, so n × 2^-k is exact in a double and the
            // tie is real.
            const double x = std::ldexp(double(n), -k);
            check(x, formatFloat64(std::bit_cast<uint64_t>(x), Iso), "double tie");
            // Below 2^24 the integer n fits a float's 24-bit significand, so the float is the same
            // tie.
            if (n < (1u << 24)) {
                const float f = float(x);
                check(double(f), formatFloat32(std::bit_cast<uint32_t>(f), Iso), "float tie");
            }
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void integerColourAndPointRows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        struct Case {
            const char* type;
            const char* value;
        };
        // Each case becomes one data row, named from the input name and the row type, so a failure
        // points to a single type.
        auto add = [](const char* name, const char* hex, std::initializer_list<Case> cases) {
            for (const auto& c : cases)
                QTest::addRow("%s: %s", name, c.type)
                    << QByteArray::fromHex(hex) << QString::fromLatin1(c.type) << QString::fromLatin1(c.value);
        };
        add("eight FF", "FFFFFFFFFFFFFFFF",
            {{"bin8", "11111111"},
             {"int8", "-1"},
             {"uint8", "255"},
             {"int16", "-1"},
             {"uint16", "65535"},
             {"int32", "-1"},
             {"uint32", "4294967295"},
             {"int64", "-1"},
             {"uint64", "18446744073709551615"},
             {"RGB 5:5:5", "R: 31, G: 31, B: 31"},
             {"RGB 5:6:5", "R: 31, G: 63, B: 31"},
             {"RGB24", "R: 255, G: 255, B: 255"},
             {"RGBA", "R: 255, G: 255, B: 255, A: 255"},
             {"RGB32", "invalid"},
             {"Point16", "X: -1, Y: -1"},
             {"Point32", "X: -1, Y: -1"}});
        // Worked example on bytes 10 20 30 00 read little-endian. int16 is 0x2010 = 8208. For RGB
        // 5:5:5 it gives B = bits 0-4 = 16, G = bits 5-9 = 0 and R = bits 10-14 = 8. RGB24 takes
        // B, G and R from bytes 0, 1 and 2, RGBA adds A from byte 3, and Point16 is the int16
        // pairs 0x2010 and 0x0030.
        add("10 20 30 00", "10203000",
            {{"bin8", "00010000"},
             {"int16", "8208"},
             {"uint32", "3153936"},
             {"RGB 5:5:5", "R: 8, G: 0, B: 16"},
             {"RGB 5:6:5", "R: 4, G: 0, B: 16"},
             {"RGB24", "R: 48, G: 32, B: 16"},
             {"RGBA", "R: 48, G: 32, B: 16, A: 0"},
             {"RGB32", "R: 48, G: 32, B: 16"},
             {"Point16", "X: 8208, Y: 48"},
             {"Point32", "X: 3153936, Y: 0"}});
        // The cursor on the last byte: the rest of the sample is zero.
        add("only byte 0 = FF", "FF",
            {{"bin8", "11111111"},
             {"int8", "-1"},
             {"uint8", "255"},
             {"int16", "255"},
             {"uint16", "255"},
             {"int32", "255"},
             {"uint32", "255"},
             {"int64", "255"},
             {"uint64", "255"},
             {"Point16", "X: 255, Y: 0"},
             {"RGBA", "R: 0, G: 0, B: 255, A: 0"}});
        add("05", "05", {{"bin8", "00000101"}});
        // 5:5:5 reads only 15 bits, so bit 15 is lost. In 5:6:5 that bit is the top of R: 0x8000
        // >> 11 = 16.
        add("bit 15 ignored by 5:5:5", "0080", {{"RGB 5:5:5", "R: 0, G: 0, B: 0"}, {"RGB 5:6:5", "R: 16, G: 0, B: 0"}});
        // In 0x07E0, 5:6:5 finds G = (0x7E0 >> 5) & 63 = 63. 5:5:5 splits the same bits into G =
        // 31 and R = 1.
        add("5:6:5 green only", "E007", {{"RGB 5:6:5", "R: 0, G: 63, B: 0"}, {"RGB 5:5:5", "R: 1, G: 31, B: 0"}});
        // RGB32 has text only when byte 3 is zero. RGBA shows that byte as alpha.
        add("alpha makes RGB32 invalid", "01020301", {{"RGB32", "invalid"}, {"RGBA", "R: 3, G: 2, B: 1, A: 1"}});
        add("int64 minimum", "0000000000000080",
            {{"int64", "-9223372036854775808"},
             {"uint64", "9223372036854775808"},
             {"Point32", "X: 0, Y: -2147483648"}});
        add("int32 minimum", "00000080",
            {{"int32", "-2147483648"}, {"uint32", "2147483648"}, {"Point16", "X: 0, Y: -32768"}});
    }
    void integerColourAndPointRows()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        QCOMPARE(valueOf(sampleOf(bytes), type), expected);
    }

    // Eight zero bytes, all 21 rows: the type column in table order too.
    void zeroSampleShowsEveryRow()
    {
        // The zero time_t row assumes the UTC zone set by init. Zero days shows the date alone.
        // File Date is invalid because month 0 doesn't exist.
        const QStringList want = {"bin8",      "00000000",
                                  "int8",      "0",
                                  "uint8",     "0",
                                  "int16",     "0",
                                  "uint16",    "0",
                                  "int32",     "0",
                                  "uint32",    "0",
                                  "int64",     "0",
                                  "uint64",    "0",
                                  "float",     "0",
                                  "double",    "0",
                                  "time_t",    "Thu Jan 01 00:00:00 1970\n",
                                  "DateTime",  "1899-12-30",
                                  "File Date", "invalid",
                                  "RGB 5:5:5", "R: 0, G: 0, B: 0",
                                  "RGB 5:6:5", "R: 0, G: 0, B: 0",
                                  "RGB24",     "R: 0, G: 0, B: 0",
                                  "RGBA",      "R: 0, G: 0, B: 0, A: 0",
                                  "RGB32",     "R: 0, G: 0, B: 0",
                                  "Point16",   "X: 0, Y: 0",
                                  "Point32",   "X: 0, Y: 0"};
        QStringList got;
        for (const auto& row : rows(Sample{}, Iso))
            got << row.type << row.value;
        QCOMPARE(got, want);
    }

    void dateTimeText_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<bool>("showMs");
        QTest::addColumn<QString>("expected");
        // Days count from day zero. A negative value counts whole days back by its integer part
        // and then goes forward by its fraction: -1.25 gives day -1 at 06:00, and -0.5 stays on
        // day zero at 12:00.
        QTest::newRow("zero") << 0.0 << false << "1899-12-30";
        QTest::newRow("-1.25 counts back, fraction forward") << -1.25 << false << "1899-12-29 06:00:00";
        QTest::newRow("1.25") << 1.25 << false << "1899-12-31 06:00:00";
        QTest::newRow("-0.5 stays on day zero") << -0.5 << false << "1899-12-30 12:00:00";
        QTest::newRow("2000-01-01") << 36526.0 << false << "2000-01-01";
        QTest::newRow("one second") << 1.0 / 86400 << false << "1899-12-30 00:00:01";
        // Half a second, with a time format that has no milliseconds, gives the date alone.
        QTest::newRow("milliseconds alone show no time") << 0.5 / 86400 << false << "1899-12-30";
        // 1/2048 day is exactly 42187.5 ms. The tie goes to the even 42188, and 3/2048 day
        // (126562.5 ms) goes to 126562.
        QTest::newRow("tie to even, up") << 1.0 / 2048 << true << "1899-12-30 00:00:42.188";
        QTest::newRow("tie to even, down") << 3.0 / 2048 << true << "1899-12-30 00:02:06.562";
        QTest::newRow("negative tie") << -3.0 / 2048 << true << "1899-12-30 00:02:06.562";
        // Exactly 3456000006170.5 + 2^-27 ms: a product rounded to double
        // first would make this a tie and round down to .170.
        QTest::newRow("exact product decides")
            << std::bit_cast<double>(uint64_t(0x40E388000095C627)) << true << "2009-07-06 00:00:06.171";
        // These four rows are the edges of the valid range: any time on the last valid day is
        // accepted and the next whole day is not, and the same holds at the lower end.
        QTest::newRow("last day of 9999") << 2958465.75 << false << "9999-12-31 18:00:00";
        QTest::newRow("first day of year 1") << -693593.5 << false << "0001-01-01 12:00:00";
        QTest::newRow("year 10000") << 2958466.0 << false << "invalid";
        QTest::newRow("before year 1") << -693594.0 << false << "invalid";
        QTest::newRow("NaN") << std::nan("") << false << "invalid";
        QTest::newRow("INF") << HUGE_VAL << false << "invalid";
        QTest::newRow("-INF") << -HUGE_VAL << false << "invalid";
        // Values out of range, and values whose millisecond count would not fit in 64 bits, both
        // give invalid.
        QTest::newRow("2^32 days") << 4294967296.0 << false << "invalid";
        QTest::newRow("-2^32 days") << -4294967296.0 << false << "invalid";
        QTest::newRow("ms beyond 2^63") << 1e300 << false << "invalid";
        QTest::newRow("negative ms beyond 2^63") << -1.1e14 << false << "invalid";
        QTest::newRow("smallest subnormal") << std::bit_cast<double>(uint64_t(1)) << false << "1899-12-30";
    }
    void dateTimeText()
    {
        QFETCH(double, days);
        QFETCH(bool, showMs);
        QFETCH(QString, expected);
        QCOMPARE(QV::inspector::dateTimeText(days, showMs ? IsoMs : Iso), expected);
        // The DateTime row always uses Iso, so it is only checked when the expected text has no
        // milliseconds.
        if (!showMs)
            QCOMPARE(valueOf(sampleOf(bytesOf(days)), QStringLiteral("DateTime")), expected);
    }

    void dateTimeUsesTheRegionalFormats()
    {
        const Regional other{QStringLiteral(","), QStringLiteral("d MMM yyyy"), QStringLiteral("h.mm.ss AP")};
        QCOMPARE(QV::inspector::dateTimeText(-1.25, other), QStringLiteral("29 Dec 1899 6.00.00 AM"));
        // 0x00218C01 is a date word 0x0021 (1980 + 0 years, month 1, day 1) and a time word
        // 0x8C01: hour 35841 >> 11 = 17, minute (35841 >> 5) & 63 = 32, and 1 half second = 2 s,
        // so 5.32.02 PM.
        QCOMPARE(fileDateText(0x00218C01, other), QStringLiteral("1 Jan 1980 5.32.02 PM"));
    }

    void fileDate_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // Builds the packed file date: 7 bits of years since 1980, 4 bits of month, 5 of day, then
        // 5 bits of hour, 6 of minute and 5 of half seconds. The date word is the high half, and
        // the value is written little-endian, so the time bytes come first.
        auto packed = [](int year, int month, int day, int hour, int minute, int halfSeconds) {
            const uint32_t date = uint32_t(((year - 1980) << 9) | (month << 5) | day);
            const uint32_t time = uint32_t((hour << 11) | (minute << 5) | halfSeconds);
            const uint32_t v = (date << 16) | time;
            QByteArray b;
            for (int i = 0; i < 4; ++i)
                b.append(char((v >> (8 * i)) & 0xFF));
            return b;
        };
        QTest::newRow("zero: month 0") << QByteArray(8, '\0') << "invalid";
        QTest::newRow("00 00 21 00") << QByteArray::fromHex("00002100") << "1980-01-01";
        QTest::newRow("01 00 21 00") << QByteArray::fromHex("01002100") << "1980-01-01 00:00:02";
        QTest::newRow("Feb 29 2000") << packed(2000, 2, 29, 0, 0, 0) << "2000-02-29";
        // 2000 and 2096 are leap years but 2100 is not, so 29 February is only accepted in the
        // first two.
        QTest::newRow("Feb 29 2096") << packed(2096, 2, 29, 12, 30, 15) << "2096-02-29 12:30:30";
        QTest::newRow("Feb 29 2100") << packed(2100, 2, 29, 0, 0, 0) << "invalid";
        QTest::newRow("Feb 28 2100") << packed(2100, 2, 28, 0, 0, 0) << "2100-02-28";
        QTest::newRow("Feb 29 2001") << packed(2001, 2, 29, 0, 0, 0) << "invalid";
        QTest::newRow("Apr 31") << packed(1999, 4, 31, 0, 0, 0) << "invalid";
        QTest::newRow("Apr 30") << packed(1999, 4, 30, 0, 0, 0) << "1999-04-30";
        QTest::newRow("day 0") << packed(1999, 5, 0, 0, 0, 0) << "invalid";
        QTest::newRow("month 13") << packed(1999, 13, 1, 0, 0, 0) << "invalid";
        // The largest year field (127) gives 2107, and 29 half seconds shows as 58 seconds.
        QTest::newRow("latest moment") << packed(2107, 12, 31, 23, 59, 29) << "2107-12-31 23:59:58";
        QTest::newRow("hour 24") << packed(1999, 1, 1, 24, 0, 0) << "invalid";
        QTest::newRow("minute 60") << packed(1999, 1, 1, 0, 60, 0) << "invalid";
        // 30 half seconds would be second 60, so it is invalid even though the 5-bit field can
        // hold it.
        QTest::newRow("second 60") << packed(1999, 1, 1, 0, 0, 30) << "invalid";
        QTest::newRow("second 62") << packed(1999, 1, 1, 0, 0, 31) << "invalid";
    }
    void fileDate()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(valueOf(sampleOf(bytes), QStringLiteral("File Date")), expected);
    }

    void timeT_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("t");
        QTest::addColumn<QString>("expected");
        // The expected text is the asctime layout with its trailing newline. The text is empty
        // when the local time falls before local midnight at the start of 1970, so the zone
        // decides the cutoff: -3600 is still valid at UTC+1, and 17999 is not valid at UTC-5.
        QTest::newRow("UTC epoch") << QByteArray("UTC0") << 0 << "Thu Jan 01 00:00:00 1970\n";
        QTest::newRow("UTC before epoch") << QByteArray("UTC0") << -1 << "";
        QTest::newRow("UTC int32 min") << QByteArray("UTC0") << INT_MIN << "";
        QTest::newRow("UTC int32 max") << QByteArray("UTC0") << INT_MAX << "Tue Jan 19 03:14:07 2038\n";
        QTest::newRow("east epoch") << QByteArray("CET-1") << 0 << "Thu Jan 01 01:00:00 1970\n";
        QTest::newRow("east local midnight") << QByteArray("CET-1") << -3600 << "Thu Jan 01 00:00:00 1970\n";
        QTest::newRow("east before local epoch") << QByteArray("CET-1") << -3601 << "";
        QTest::newRow("east int32 min") << QByteArray("CET-1") << INT_MIN << "";
        QTest::newRow("west epoch") << QByteArray("<-05>5") << 0 << "";
        QTest::newRow("west just before local epoch") << QByteArray("<-05>5") << 17999 << "";
        QTest::newRow("west local midnight") << QByteArray("<-05>5") << 18000 << "Thu Jan 01 00:00:00 1970\n";
        QTest::newRow("west int32 min") << QByteArray("<-05>5") << INT_MIN << "";
        // At this time summer time (UTC+2) applies, so the local hour is two ahead of UTC rather
        // than one.
        QTest::newRow("daylight saving") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << 1000000000
                                         << "Sun Sep 09 03:46:40 2001\n";
    }
    void timeT()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, t);
        QFETCH(QString, expected);
        setZone(zone.constData());
        QCOMPARE(timeTText(t), expected);
        // Only the low four bytes are set, and the empty result for INT_MIN requires the row to
        // read them as a signed 32-bit count.
        Sample s{};
        for (int i = 0; i < 4; ++i)
            s[size_t(i)] = uint8_t(uint32_t(t) >> (8 * i));
        QCOMPARE(valueOf(s, QStringLiteral("time_t")), expected);
    }

    void timeZoneIsDroppedFromTheTimeFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trailing") << "h:mm:ss AP t"
                                  << "h:mm:ss AP";
        QTest::newRow("leading") << "t HH:mm:ss"
                                 << "HH:mm:ss";
        QTest::newRow("bracketed") << "H:mm:ss (t)"
                                   << "H:mm:ss";
        QTest::newRow("long zone name") << "HH:mm:ss tttt"
                                        << "HH:mm:ss";
        // A dot that follows a quoted literal stays, and only the zone field and the space before
        // it are removed.
        QTest::newRow("after a literal") << "H:mm:ss '\xd1\x87'. t"
                                         << "H:mm:ss '\xd1\x87'.";
        // Quoted text is literal, so a 't' inside quotes is kept. A doubled quote inside quotes is
        // an escaped quote and doesn't end the literal.
        QTest::newRow("t inside quotes stays") << "'at' HH:mm:ss t"
                                               << "'at' HH:mm:ss";
        QTest::newRow("escaped quote") << "'o''t' HH:mm t"
                                       << "'o''t' HH:mm";
        QTest::newRow("no zone") << "HH:mm:ss"
                                 << "HH:mm:ss";
    }
    void timeZoneIsDroppedFromTheTimeFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(withoutTimeZone(format), expected);
    }

    void sampleStopsAtTheFirstFailedFetch()
    {
        // Three bytes of file: the rest reads as zero.
        auto shortFile = [](int64_t offset) -> uint8_t {
            // Throwing from offset 3 on imitates a file of three bytes.
            if (offset >= 3)
                throw QV::util::Error(QV::util::errors::Assertion);
            return uint8_t(0xA0 + offset);
        };
        QCOMPARE(readSample(0, shortFile), (Sample{0xA0, 0xA1, 0xA2, 0, 0, 0, 0, 0}));
        QCOMPARE(readSample(2, shortFile), (Sample{0xA2, 0, 0, 0, 0, 0, 0, 0}));

        // A read error in the middle stops the fetching even if later bytes would read.
        int calls = 0;
        // Counts fetches to show that nothing is asked for after the first throw.
        auto failingOnce = [&calls](int64_t offset) -> uint8_t {
            ++calls;
            if (offset == 1)
                throw QV::util::Error(QV::util::errors::Read);
            return 0x11;
        };
        QCOMPARE(readSample(0, failingOnce), (Sample{0x11, 0, 0, 0, 0, 0, 0, 0}));
        // One fetch at offset 0 succeeds, the one at offset 1 throws, and no third call is made,
        // so bytes 2 to 7 stay zero.
        QCOMPARE(calls, 2);

        // No offset beyond the largest one is ever asked for.
        auto anyByte = [](int64_t offset) -> uint8_t { return uint8_t(offset & 0xFF); };
        // Only offsets INT64_MAX - 1 and INT64_MAX are fetched. The remaining bytes stay zero
        // instead of pushing an offset past the largest int64.
        QCOMPARE(readSample(INT64_MAX - 1, anyByte), (Sample{0xFE, 0xFF, 0, 0, 0, 0, 0, 0}));
    }
};

// Creates a console application without a GUI and runs every private slot as a test.
QTEST_GUILESS_MAIN(TestInspector)
#include "test_inspector.moc"
