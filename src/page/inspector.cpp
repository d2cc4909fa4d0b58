/*
 * Turns the bytes at one file offset into the rows of a data inspector. readSample copies the
 * bytes and leaves zeros where reading stops. rows then reads them as little-endian integers,
 * floats, time stamps, colours and points, giving one text per row. Floats are shown from their
 * exact decimal expansion rounded to 15 significant digits. Dates follow the system locale
 * captured by Regional::system, with the zone letters removed from its long time format.
 * Conversions that can throw run through guarded, so a failure turns only its own row into
 * "invalid".
 */
#include "page/inspector.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>

namespace QV::inspector {

namespace {

const QString Invalid = QStringLiteral("invalid");

template <typename T>
T readLE(const Sample& s, int first = 0)
{
    using U = std::make_unsigned_t<T>;
    U v = 0;
    // Builds the value from the highest byte down, so the first byte is the lowest. Bytes 0x34,
    // 0x12 read as uint16 give 0x1234.
    for (int i = int(sizeof(T)) - 1; i >= 0; --i)
        v = U((uint64_t(v) << 8) | s[size_t(first + i)]);
    return T(v);
}

// A failing conversion costs its own row only.
template <typename F>
QString guarded(F&& convert)
{
    try {
        return convert();
    } catch (const std::exception&) {
        return Invalid;
    }
}

// --- exact decimal expansion ------------------------------------------------

QString decimalText(const Decimal& d, bool negative, const QString& separator)
{
    const QString digits = QString::fromLatin1(d.digits.data(), qsizetype(d.digits.size()));
    const int n = int(digits.size());
    const int e = d.exponent;
    QString out = negative ? QStringLiteral("-") : QString();
    // d stands for 0.digits × 10^exponent. Values from 0.0001 to just below 10^15 are written out
    // in full: digits "15" with exponent 1 give "1.5", and with exponent -2 they give "0.0015".
    if (e >= -3 && e <= 15) {
        if (e <= 0) {
            out += QLatin1Char('0') + separator + QString(-e, QLatin1Char('0')) + digits;
        } else if (n <= e) {
            out += digits + QString(e - n, QLatin1Char('0'));
        } else {
            out += digits.left(e) + separator + digits.mid(e);
        }
    } else {
        // Uses one leading digit and E with exponent - 1, because of the 0.digits form: digits
        // "15" with exponent 21 give "1.5E20".
        out += digits.left(1);
        if (n > 1)
            out += separator + digits.mid(1);
        out += QLatin1Char('E') + QString::number(e - 1);
    }
    return out;
}

// --- DateTime ------------------------------------------------------------------

constexpr int64_t MsPerDay = 86400000;

// A double as mantissa x 2^exponent, exactly (subnormals included).
struct Binary {
    uint64_t mantissa;
    int exponent;
    int field; // the raw exponent bits
    bool negative;
};

Binary decompose(double x)
{
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    Binary b{bits & ((uint64_t(1) << 52) - 1), -1074, int((bits >> 52) & 0x7FF), (bits >> 63) != 0};
    // The value is mantissa × 2^exponent. A subnormal has no hidden bit and the fixed exponent
    // -1074. A normal value adds bit 52 and takes field - 1075: 1.0 has field 1023, mantissa 2^52
    // and exponent -52.
    if (b.field != 0) {
        b.mantissa |= uint64_t(1) << 52;
        b.exponent = b.field - 1075;
    }
    return b;
}

// days x 86,400,000 rounded to the nearest millisecond, ties to even, computed
// on the exact binary value so no intermediate rounding can move a tie.
// None when the magnitude reaches 2^63.
std::optional<int64_t> millisecondsOf(double days)
{
    if (!std::isfinite(days))
        return std::nullopt;
    const Binary b = decompose(days);
    const bool negative = b.negative;
    uint64_t m = b.mantissa;
    int q = b.exponent;
    if (m == 0)
        return 0;
    using U128 = unsigned __int128;
    const U128 limit = U128(1) << 63;
    // The mantissa is below 2^53 and 86,400,000 is below 2^27, hence the bound.
    const U128 product = U128(m) * uint64_t(MsPerDay); // below 2^80
    U128 ms;
    if (q >= 0) {
        // product >= 2^26, so from 2^37 on it is out of range anyway.
        if (q >= 37)
            return std::nullopt;
        ms = product << q;
    } else if (-q > 100) {
        ms = 0; // below 2^-20
    } else {
        // shift runs from 1 to 100 here, so every 128-bit shift is defined. A rest above half
        // rounds up, and a rest equal to half rounds to an even count.
        const int shift = -q;
        ms = product >> shift;
        const U128 rest = product & ((U128(1) << shift) - 1);
        const U128 half = U128(1) << (shift - 1);
        if (rest > half || (rest == half && (ms & 1) != 0))
            ++ms;
    }
    // Checked before negating so that the int64 conversion cannot overflow.
    if (ms >= limit)
        return std::nullopt;
    return negative ? -int64_t(ms) : int64_t(ms);
}

QString rgbText(int r, int g, int b) { return QStringLiteral("R: %1, G: %2, B: %3").arg(r).arg(g).arg(b); }

} // namespace

Regional Regional::system()
{
    const QLocale locale = QLocale::system();
    Regional r;
    r.decimalSeparator = locale.decimalPoint();
    r.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    r.longTimeFormat = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    r.locale = locale;
    return r;
}

QString withoutTimeZone(const QString& format)
{
    // Removes each run of the zone letter t, the blanks before it and a bracket pair around it,
    // and leaves quoted text alone. "HH:mm:ss (t)" becomes "HH:mm:ss", and "t HH:mm" becomes
    // "HH:mm".
    QString out;
    bool dropBlanks = false; // after a zone at the very start
    auto trimEnd = [&out] {
        while (!out.isEmpty() && out.back().isSpace())
            out.chop(1);
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            // A quoted literal, with '' standing for one quote, is copied whole.
            const qsizetype start = i++;
            while (i < format.size()) {
                if (format[i] == QLatin1Char('\'')) {
                    if (i + 1 < format.size() && format[i + 1] == QLatin1Char('\''))
                        i += 2;
                    else
                        break;
                } else {
                    ++i;
                }
            }
            // Steps past the closing quote, or stops at the end when the literal is unterminated.
            i = qMin(i + 1, format.size());
            out += format.mid(start, i - start);
            dropBlanks = false;
            continue;
        }
        if (c == QLatin1Char('t')) {
            while (i < format.size() && format[i] == QLatin1Char('t'))
                ++i;
            trimEnd();
            // An opening bracket just before the zone and a closing one just after it are removed
            // only as a pair.
            const bool bracketed = !out.isEmpty() && i < format.size()
                && ((out.back() == QLatin1Char('(') && format[i] == QLatin1Char(')'))
                    || (out.back() == QLatin1Char('[') && format[i] == QLatin1Char(']')));
            if (bracketed) {
                out.chop(1);
                ++i;
                trimEnd();
            }
            dropBlanks = out.isEmpty();
            continue;
        }
        if (!(dropBlanks && c.isSpace())) {
            out += c;
            dropBlanks = false;
        }
        ++i;
    }
    trimEnd();
    return out;
}

Sample readSample(int64_t offset, const std::function<uint8_t(int64_t)>& byteAt)
{
    // Bytes beyond an offset that would overflow, or beyond the point where byteAt throws, stay
    // zero.
    Sample sample{};
    for (int i = 0; i < int(sample.size()); ++i) {
        if (offset > std::numeric_limits<int64_t>::max() - i)
            break;
        try {
            sample[size_t(i)] = byteAt(offset + i);
        } catch (const std::exception&) {
            break;
        }
    }
    return sample;
}

// --- floating point ---------------------------------------------------------------

Decimal exactDecimal(double x)
{
    // Zero and non-finite values give an empty expansion; floatText handles them before it gets
    // here.
    if (x == 0 || !std::isfinite(x))
        return {};
    // 767 significant digits hold the exact value of every double, so this
    // is the exact expansion, not a rounding of it; the longest text,
    // d.<766 digits>e-308, fits the buffer.
    std::array<char, 800> text{};
    // Precision 766 after the point gives 767 significant digits, in the form d.ddd…e±xx.
    const auto end
        = std::to_chars(text.data(), text.data() + text.size(), std::fabs(x), std::chars_format::scientific, 766).ptr;
    const std::string_view s(text.data(), size_t(end - text.data()));
    const size_t e = s.find('e');
    Decimal d;
    d.digits.reserve(e);
    d.digits += s[0];
    d.digits.append(s.substr(2, e - 2));
    // from_chars accepts a minus sign but not a plus, so a plus is skipped.
    const char* exponent = s.data() + e + 1 + (s[e + 1] == '+');
    int power = 0;
    std::from_chars(exponent, s.data() + s.size(), power);
    // One more than the scientific power, to match the 0.digits form.
    d.exponent = power + 1;
    while (d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

Decimal roundTo15(const Decimal& exact)
{
    Decimal d = exact;
    if (d.digits.size() > 15) {
        // Only the 16th digit decides, so an exact halfway value rounds away from zero.
        const bool up = d.digits[15] >= '5';
        d.digits.resize(15);
        if (up) {
            int i = 14;
            for (; i >= 0 && d.digits[size_t(i)] == '9'; --i)
                d.digits[size_t(i)] = '0';
            if (i >= 0) {
                ++d.digits[size_t(i)];
            } else {
                // Every kept digit was 9: 0.999…9 × 10^1 becomes 0.1 × 10^2, that is 10.
                d.digits.assign(1, '1');
                ++d.exponent;
            }
        }
    }
    // Also drops the zeros a carry leaves behind.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

QString floatText(double exactValue, bool signallingNaN, const Regional& regional)
{
    if (signallingNaN)
        return Invalid;
    if (std::isnan(exactValue))
        return QStringLiteral("NAN");
    if (std::isinf(exactValue))
        return exactValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero compares equal to 0 and also prints as "0".
    if (exactValue == 0)
        return QStringLiteral("0");
    return decimalText(roundTo15(exactDecimal(exactValue)), std::signbit(exactValue), regional.decimalSeparator);
}

QString formatFloat32(uint32_t bits, const Regional& regional)
{
    // NaNs are found in the bits, since converting to double need not keep a signalling NaN. A
    // clear top fraction bit marks a signalling NaN: 0x7FC00000 shows "NAN", and 0x7F800001 shows
    // "invalid".
    const bool nan = (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0;
    if (nan)
        return floatText(std::numeric_limits<double>::quiet_NaN(), (bits & 0x00400000u) == 0, regional);
    // A float converts to double exactly, so 0.1f shows as "0.100000001490116".
    return floatText(double(std::bit_cast<float>(bits)), false, regional);
}

QString formatFloat64(uint64_t bits, const Regional& regional)
{
    constexpr uint64_t Exponent = uint64_t(0x7FF) << 52;
    constexpr uint64_t Fraction = (uint64_t(1) << 52) - 1;
    const bool nan = (bits & Exponent) == Exponent && (bits & Fraction) != 0;
    if (nan)
        return floatText(std::numeric_limits<double>::quiet_NaN(), (bits & (uint64_t(1) << 51)) == 0, regional);
    return floatText(std::bit_cast<double>(bits), false, regional);
}

// --- time stamps ------------------------------------------------------------------

QString timeTText(int32_t t)
{
    static constexpr const char* Days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* Months[12]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Refreshes the zone settings that ::timezone and localtime_r use.
    tzset();
    // Local standard time before 1970-01-01 has no result; timezone is the
    // standard offset west of UTC.
    if (int64_t(t) < int64_t(::timezone))
        return {};
    const time_t value = t;
    struct tm local;
    std::memset(&local, 0, sizeof local);
    if (localtime_r(&value, &local) == nullptr)
        return {};
    // Guards the day and month table lookups.
    if (local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 || local.tm_mon > 11)
        return {};
    // Uses fixed English names, a two-digit day and a trailing newline, whatever the locale.
    return QString::asprintf("%s %s %02d %02d:%02d:%02d %4d\n", Days[local.tm_wday], Months[local.tm_mon],
                             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
}

QString dateTimeText(const QDate& date, const QTime& time, const Regional& regional)
{
    QString text = regional.locale.toString(date, regional.shortDateFormat);
    // Midnight adds no time, and milliseconds are not checked.
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += QLatin1Char(' ') + regional.locale.toString(time, regional.longTimeFormat);
    return text;
}

QString dateTimeText(double days, const Regional& regional)
{
    const auto ms = millisecondsOf(days);
    if (!ms)
        return Invalid;
    // Negative values are split on their magnitude. -1.25 gives the day before the base day at
    // 06:00, not 18:00 two days before.
    const uint64_t magnitude = *ms < 0 ? uint64_t(0) - uint64_t(*ms) : uint64_t(*ms);
    const uint64_t wholeDays = magnitude / MsPerDay;
    if (wholeDays >= (uint64_t(1) << 32))
        return Invalid;
    const int64_t signedDays = *ms < 0 ? -int64_t(wholeDays) : int64_t(wholeDays);
    const QDate date = QDate(1899, 12, 30).addDays(signedDays);
    // Outside these years the calendar gives no date worth showing.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return Invalid;
    // The remainder is below 86,400,000, so it fits an int.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(magnitude % MsPerDay));
    return dateTimeText(date, time, regional);
}

QString fileDateText(uint32_t v, const Regional& regional)
{
    // The high half is the date: bits 9 to 15 are years since 1980, bits 5 to 8 the month and bits
    // 0 to 4 the day. The low half is the time: bits 11 to 15 the hour, bits 5 to 10 the minute,
    // and bits 0 to 4 the seconds halved. A month or day of 0, or a seconds field of 30 or more,
    // gives "invalid".
    const uint32_t date = v >> 16;
    const uint32_t time = v & 0xFFFF;
    const int year = int(date >> 9) + 1980;
    const int month = int((date >> 5) & 15);
    const int day = int(date & 31);
    const int hour = int(time >> 11);
    const int minute = int((time >> 5) & 63);
    const int second = int(time & 31) * 2;
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return Invalid;
    return dateTimeText(QDate(year, month, day), QTime(hour, minute, second), regional);
}

// --- bits, colours, points ----------------------------------------------------------

QString bin8Text(uint8_t b)
{
    QString s(8, QLatin1Char('0'));
    // Most significant bit first: 5 gives "00000101".
    for (int bit = 0; bit < 8; ++bit)
        if (b & (1u << bit))
            s[7 - bit] = QLatin1Char('1');
    return s;
}

// The top bit is ignored, and five bits each give red, green and blue from high to low.
QString rgb555Text(uint16_t w) { return rgbText((w >> 10) & 31, (w >> 5) & 31, w & 31); }

QString rgb565Text(uint16_t w) { return rgbText((w >> 11) & 31, (w >> 5) & 63, w & 31); }

// The bytes are taken as blue, green, red, so the third byte is red.
QString rgb24Text(uint8_t b0, uint8_t b1, uint8_t b2) { return rgbText(b2, b1, b0); }

QString rgbaText(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    return rgb24Text(b0, b1, b2) + QStringLiteral(", A: ") + QString::number(b3);
}

// A nonzero fourth byte makes the whole reading invalid.
QString rgb32Text(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) { return b3 != 0 ? Invalid : rgb24Text(b0, b1, b2); }

QString point16Text(int16_t x, int16_t y) { return QStringLiteral("X: %1, Y: %2").arg(x).arg(y); }

QString point32Text(int32_t x, int32_t y) { return QStringLiteral("X: %1, Y: %2").arg(x).arg(y); }

// --- the table ------------------------------------------------------------------------

std::array<Row, RowCount> rows(const Sample& s, const Regional& regional)
{
    // Every reading starts at the sample's first byte, little-endian, and the 64-bit readings use
    // eight bytes.
    const auto u16 = readLE<uint16_t>(s);
    const auto u32 = readLE<uint32_t>(s);
    const auto u64 = readLE<uint64_t>(s);
    // time_t runs without guarded and shows an empty text where it has no result. Point16 takes
    // its Y from bytes 2 and 3, and Point32 from bytes 4 to 7.
    return {{
        {QStringLiteral("bin8"), bin8Text(s[0])},
        {QStringLiteral("int8"), QString::number(int8_t(s[0]))},
        {QStringLiteral("uint8"), QString::number(s[0])},
        {QStringLiteral("int16"), QString::number(int16_t(u16))},
        {QStringLiteral("uint16"), QString::number(u16)},
        {QStringLiteral("int32"), QString::number(int32_t(u32))},
        {QStringLiteral("uint32"), QString::number(u32)},
        {QStringLiteral("int64"), QString::number(qint64(u64))},
        {QStringLiteral("uint64"), QString::number(quint64(u64))},
        {QStringLiteral("float"), guarded([&] { return formatFloat32(u32, regional); })},
        {QStringLiteral("double"), guarded([&] { return formatFloat64(u64, regional); })},
        {QStringLiteral("time_t"), timeTText(int32_t(u32))},
        {QStringLiteral("DateTime"), guarded([&] { return dateTimeText(std::bit_cast<double>(u64), regional); })},
        {QStringLiteral("File Date"), guarded([&] { return fileDateText(u32, regional); })},
        {QStringLiteral("RGB 5:5:5"), rgb555Text(u16)},
        {QStringLiteral("RGB 5:6:5"), rgb565Text(u16)},
        {QStringLiteral("RGB24"), rgb24Text(s[0], s[1], s[2])},
        {QStringLiteral("RGBA"), rgbaText(s[0], s[1], s[2], s[3])},
        {QStringLiteral("RGB32"), rgb32Text(s[0], s[1], s[2], s[3])},
        {QStringLiteral("Point16"), point16Text(readLE<int16_t>(s), readLE<int16_t>(s, 2))},
        {QStringLiteral("Point32"), point32Text(readLE<int32_t>(s), readLE<int32_t>(s, 4))},
    }};
}

} // namespace QV::inspector
