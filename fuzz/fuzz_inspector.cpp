// The data inspector on arbitrary 8 bytes in one of a few time zones: every
// row converted, and the floating, time_t, DateTime and File Date texts read
// back and compared with the bytes they came from.
#include "check.h"
#include "page/inspector.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

namespace {

namespace chr = std::chrono;

// west counts seconds west of UTC, so UTC+5:45 has west -20700 (5 * 3600 + 45 * 60 with the sign
// turned).
struct Zone {
    const char* tz; // POSIX TZ string, so no zone database is needed
    int32_t west; // standard offset west of UTC, seconds
    int32_t dstShift; // seconds that daylight-saving time adds; 0 for none
};

// Covers whole, quarter-hour and half-hour offsets and the extremes +14 and -12. Three zones have
// daylight saving, one of them with a 30-minute shift whose saving period starts in October and
// ends in April.
constexpr Zone Zones[] = {
    {"UTC0", 0, 0},
    {"<+0545>-5:45", -20700, 0},
    {"<-0930>9:30", 34200, 0},
    {"<+14>-14", -50400, 0},
    {"<-12>12", 43200, 0},
    {"EST5EDT,M3.2.0,M11.1.0", 18000, 3600},
    {"CET-1CEST,M3.5.0,M10.5.0/3", -3600, 3600},
    {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", -37800, 1800},
};

// Fixed settings, so the texts can be predicted: the '.' separator and the date and time patterns
// match dateText and the sscanf pattern below.
QV::inspector::Regional regional()
{
    QV::inspector::Regional r;
    r.decimalSeparator = QStringLiteral(".");
    r.shortDateFormat = QStringLiteral("yyyy-MM-dd");
    r.longTimeFormat = QStringLiteral("HH:mm:ss");
    r.locale = QLocale::c();
    return r;
}

std::string str(const QString& s) { return s.toStdString(); }

// --- floating text ------------------------------------------------------------

// A finite non-zero value's text: at most 15 significant digits, fixed
// notation exactly for magnitudes from 0.0001 up to 10^15, and within
// rounding of the last digit of the value.
void checkFiniteText(const std::string& text, double value)
{
    // Walks the sign, then digits with at most one '.', then an optional 'E' exponent. Significant
    // digits are counted from the first non-zero digit, so the zeros leading 0.00012 do not count.
    const char* p = text.c_str();
    const bool negative = *p == '-';
    FUZZ_CHECK(negative == std::signbit(value), "%s: sign", p);
    if (negative)
        ++p;
    size_t significant = 0;
    bool seenNonZero = false;
    bool point = false;
    const char* lastDigit = nullptr;
    for (; *p && *p != 'E'; ++p) {
        if (*p == '.') {
            FUZZ_CHECK(!point, "%s: two separators", text.c_str());
            point = true;
            continue;
        }
        FUZZ_CHECK(*p >= '0' && *p <= '9', "%s: not a digit", text.c_str());
        seenNonZero = seenNonZero || *p != '0';
        if (seenNonZero)
            ++significant;
        lastDigit = p;
    }
    FUZZ_CHECK(lastDigit != nullptr && seenNonZero, "%s: no digits", text.c_str());
    FUZZ_CHECK(significant <= 15, "%s: %zu significant digits", text.c_str(), significant);
    // A trailing zero is refused only after a separator, so "100" passes.
    FUZZ_CHECK(!point || *lastDigit != '0', "%s: trailing zero after the separator", text.c_str());
    const bool scientific = *p == 'E';
    if (scientific) {
        ++p;
        if (*p == '-')
            ++p;
        // The exponent has no '+' and no leading zero: "1E-5" passes, "1E-05" fails.
        FUZZ_CHECK(*p >= '1' && *p <= '9', "%s: exponent", text.c_str());
        for (; *p; ++p)
            FUZZ_CHECK(*p >= '0' && *p <= '9', "%s: exponent", text.c_str());
        const char* m = text.c_str() + (negative ? 1 : 0);
        // In scientific form the mantissa is one non-zero digit followed by '.' or 'E', as in
        // "1.5E20" or "2E20".
        FUZZ_CHECK(m[0] >= '1' && m[0] <= '9' && (m[1] == '.' || m[1] == 'E'), "%s: mantissa", text.c_str());
    }

    // long double holds every double's text exactly enough, subnormals too.
    const long double parsed = std::strtold(text.c_str(), nullptr);
    const long double x = value;
    const long double magnitude = std::fabs(parsed);
    FUZZ_CHECK(scientific == (magnitude < 1e-4L || magnitude >= 1e15L), "%s: notation", text.c_str());
    const long double error = std::fabs(parsed - x);
    // Half a unit in the 15th significant digit, at most 5e-15 of the value, with a little slack
    // for the long double arithmetic. For example, 1.0000000000000049 rounds to "1" with an error
    // of 4.9e-15.
    FUZZ_CHECK(error <= 5e-15L * std::fabs(x) * (1 + 1e-12L), "%s: off by %Lg relative", text.c_str(),
               error / std::fabs(x));
}

// Zero of either sign must read "0", since -0.0 == 0 also holds.
void checkFloatText(const std::string& text, double value, bool nan, bool signalling)
{
    if (nan) {
        FUZZ_CHECK(text == (signalling ? "invalid" : "NAN"), "NaN shows %s", text.c_str());
    } else if (std::isinf(value)) {
        FUZZ_CHECK(text == (value < 0 ? "-INF" : "INF"), "infinity shows %s", text.c_str());
    } else if (value == 0) {
        FUZZ_CHECK(text == "0", "zero shows %s", text.c_str());
    } else {
        checkFiniteText(text, value);
    }
}

void checkFloats(uint32_t u32, uint64_t u64, const QV::inspector::Regional& r)
{
    // NaN means an exponent of all ones and a non-zero fraction. It is signalling when fraction
    // bit 22 is clear: 0x7F800001 must show "invalid", and 0x7FC00000 must show "NAN".
    const bool nan32 = ((u32 >> 23) & 0xFF) == 0xFF && (u32 & 0x7FFFFF) != 0;
    // A float widens to double exactly, so the text is judged against the float's own value.
    checkFloatText(str(QV::inspector::formatFloat32(u32, r)), double(std::bit_cast<float>(u32)), nan32,
                   (u32 & 0x400000) == 0);
    // The same test for double: 11 exponent bits, and bit 51 marks a quiet NaN.
    const bool nan64 = ((u64 >> 52) & 0x7FF) == 0x7FF && (u64 & ((uint64_t(1) << 52) - 1)) != 0;
    checkFloatText(str(QV::inspector::formatFloat64(u64, r)), std::bit_cast<double>(u64), nan64,
                   (u64 & (uint64_t(1) << 51)) == 0);
}

// --- dates and times -------------------------------------------------------------

std::string dateText(int y, unsigned m, unsigned d, int hh, int mm, int ss)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
    std::string s = buf;
    if (hh || mm || ss) {
        std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", hh, mm, ss);
        s += buf;
    }
    return s;
}

void checkFileDate(uint32_t v, const QV::inspector::Regional& r)
{
    const std::string text = str(QV::inspector::fileDateText(v, r));
    // The date sits in the high 16 bits and the time in the low 16. For example, 0x58216C25 gives
    // year 44 + 1980 = 2024, month 1 and day 1, then 13 hours, 33 minutes and 5 * 2 = 10 seconds,
    // so "2024-01-01 13:33:10".
    const unsigned date = v >> 16, time = v & 0xFFFF;
    const int year = int(date >> 9) + 1980;
    const unsigned month = (date >> 5) & 15, day = date & 31;
    const int hh = int(time >> 11), mm = int((time >> 5) & 63), ss = int(time & 31) * 2;
    // The year always lies in 1980..2107. Month 0 or 13-15, day 0 or a day past the month's end,
    // hours 24-31, minutes 60-63 and seconds 60-62 all make the value "invalid".
    const bool valid
        = chr::year_month_day(chr::year(year), chr::month(month), chr::day(day)).ok() && hh < 24 && mm < 60 && ss < 60;
    const std::string want = valid ? dateText(year, month, day, hh, mm, ss) : "invalid";
    FUZZ_CHECK(text == want, "File Date %08X: got %s, want %s", v, text.c_str(), want.c_str());
}

// Day 0 of the DateTime count, from which the day numbers below are measured.
const chr::sys_days DayZero = chr::sys_days(chr::year(1899) / 12 / 30);

void checkDateTime(double d, const QV::inspector::Regional& r)
{
    const std::string text = str(QV::inspector::dateTimeText(d, r));
    if (!std::isfinite(d)) {
        FUZZ_CHECK(text == "invalid", "%g shows %s", d, text.c_str());
        return;
    }
    // Days 0001-01-02 to 9999-12-31 always convert.
    if (d >= -693592 && d <= 2958465)
        FUZZ_CHECK(text != "invalid", "%.17g shows invalid", d);
    if (text == "invalid")
        return;
    int y = 0, mo = 0, da = 0, hh = 0, mi = 0, ss = 0;
    char tail = 0;
    // The trailing %c catches any extra text. n is 3 for a date alone and 6 with a time, and the
    // length test pins every field to its width.
    const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &da, &hh, &mi, &ss, &tail);
    FUZZ_CHECK((n == 3 && text.size() == 10) || (n == 6 && text.size() == 19), "%.17g shows %s", d, text.c_str());
    FUZZ_CHECK(n == 3 || hh || mi || ss, "%.17g shows a zero time: %s", d, text.c_str());
    const chr::year_month_day ymd{chr::year(y), chr::month(unsigned(mo)), chr::day(unsigned(da))};
    FUZZ_CHECK(y >= 1 && y <= 9999 && ymd.ok(), "%.17g shows %s", d, text.c_str());
    const long long days = (chr::sys_days(ymd) - DayZero).count();
    // A negative value counts days back from day zero, with the time taken from the fraction's
    // magnitude. For example, -1.25 shows 1899-12-29 06:00:00: shown = (86400 + 21600) * 1000 =
    // 108000000 ms = 1.25 * 86400000. A value between -1 and 0 stays on day zero.
    FUZZ_CHECK(days == 0 || (days < 0) == (d < 0), "%.17g shows %s", d, text.c_str());
    // Milliseconds are not shown: the whole milliseconds of |d| lie within
    // the second shown, give or take the rounding to a millisecond.
    const long double shown = (std::llabs(days) * 86400.0L + hh * 3600 + mi * 60 + ss) * 1000;
    const long double ms = std::fabs(static_cast<long double>(d)) * 86400000.0L;
    FUZZ_CHECK(ms >= shown - 0.5001L && ms < shown + 999.5001L, "%.17g shows %s", d, text.c_str());
}

const char* const DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The text of local seconds since 1970, worked out on the civil calendar.
std::string cTimeText(int64_t local)
{
    const auto tp = chr::sys_seconds(chr::seconds(local));
    const auto day = chr::floor<chr::days>(tp);
    const chr::year_month_day ymd(day);
    const chr::hh_mm_ss hms(tp - day);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %s %02u %02d:%02d:%02d %4d\n", DayNames[chr::weekday(day).c_encoding()],
                  MonthNames[unsigned(ymd.month()) - 1], unsigned(ymd.day()), int(hms.hours().count()),
                  int(hms.minutes().count()), int(hms.seconds().count()), int(ymd.year()));
    return buf;
}

void checkTimeT(int32_t t, const Zone& zone)
{
    const std::string text = str(QV::inspector::timeTText(t));
    // Local standard time before 1970 must give empty text. In EST (west 18000), t = 17999 is
    // empty and t = 18000 gives "Thu Jan 01 00:00:00 1970". East of UTC, t may go negative: for
    // UTC+14, t = -50400 is local 0.
    if (int64_t(t) < zone.west) {
        FUZZ_CHECK(text.empty(), "time_t %d in %s: %s", t, zone.tz, text.c_str());
        return;
    }
    const int64_t standard = int64_t(t) - zone.west;
    if (zone.dstShift == 0) {
        const std::string want = cTimeText(standard);
        FUZZ_CHECK(text == want, "time_t %d in %s: got %s want %s", t, zone.tz, text.c_str(), want.c_str());
        return;
    }
    // With daylight saving the text is standard time or standard time plus the shift.
    FUZZ_CHECK(text == cTimeText(standard) || text == cTimeText(standard + zone.dstShift), "time_t %d in %s: %s", t,
               zone.tz, text.c_str());
}

// --- the table ----------------------------------------------------------------------

void checkRows(const QV::inspector::Sample& s, const QV::inspector::Regional& r)
{
    // Only the row names are checked for the RGB and Point rows.
    const auto rows = QV::inspector::rows(s, r);
    static const char* const Types[] = {"bin8",      "int8",      "uint8", "int16",  "uint16", "int32",    "uint32",
                                        "int64",     "uint64",    "float", "double", "time_t", "DateTime", "File Date",
                                        "RGB 5:5:5", "RGB 5:6:5", "RGB24", "RGBA",   "RGB32",  "Point16",  "Point32"};
    for (int i = 0; i < QV::inspector::RowCount; ++i)
        FUZZ_CHECK(str(rows[size_t(i)].type) == Types[i], "row %d is %s", i + 1, str(rows[size_t(i)].type).c_str());

    uint64_t u64 = 0;
    // Bytes are read little-endian: s[0] is the lowest, so bytes 01 02 give u16 = 0x0201 = 513.
    for (int i = 7; i >= 0; --i)
        u64 = (u64 << 8) | s[size_t(i)];
    const uint32_t u32 = uint32_t(u64);
    const uint16_t u16 = uint16_t(u64);
    const std::string want[] = {
        std::to_string(int8_t(s[0])), std::to_string(s[0]), std::to_string(int16_t(u16)), std::to_string(u16),
        std::to_string(int32_t(u32)), std::to_string(u32),  std::to_string(int64_t(u64)), std::to_string(u64),
    };
    for (int i = 0; i < 8; ++i)
        FUZZ_CHECK(str(rows[size_t(i + 1)].value) == want[i], "row %d: %s, want %s", i + 2,
                   str(rows[size_t(i + 1)].value).c_str(), want[i].c_str());
    std::string bits;
    for (int b = 7; b >= 0; --b)
        bits += (s[0] >> b) & 1 ? '1' : '0';
    FUZZ_CHECK(str(rows[0].value) == bits, "bin8: %s", str(rows[0].value).c_str());

    // The converting rows are the single conversions.
    FUZZ_CHECK(rows[9].value == QV::inspector::formatFloat32(u32, r), "float row");
    FUZZ_CHECK(rows[10].value == QV::inspector::formatFloat64(u64, r), "double row");
    FUZZ_CHECK(rows[11].value == QV::inspector::timeTText(int32_t(u32)), "time_t row");
    FUZZ_CHECK(rows[12].value == QV::inspector::dateTimeText(std::bit_cast<double>(u64), r), "DateTime row");
    FUZZ_CHECK(rows[13].value == QV::inspector::fileDateText(u32, r), "File Date row");
}

// The sample near the end of the address range, and where a fetch fails.
void checkReadSample(int64_t offset, int64_t failAt)
{
    // Offsets from failAt up throw. Any other offset holds the low byte of offset * 37 + 11, so
    // each position's byte is known.
    const auto byteAt = [failAt](int64_t at) -> uint8_t {
        if (at >= failAt)
            throw std::runtime_error("file seek error");
        return uint8_t(uint64_t(at) * 37 + 11);
    };
    const QV::inspector::Sample s = QV::inspector::readSample(offset, byteAt);
    bool stopped = false;
    // Once a byte is past INT64_MAX or at or after failAt, it and every later byte of the sample
    // must be 0. For example, with offset INT64_MAX - 2 and failAt INT64_MAX, bytes 0 and 1 follow
    // the pattern and bytes 2 to 7 are 0.
    for (int i = 0; i < 8; ++i) {
        // offset + i, past the largest offset, is never asked for.
        stopped = stopped || offset > INT64_MAX - i || offset + i >= failAt;
        const uint8_t want = stopped ? 0 : uint8_t(uint64_t(offset + i) * 37 + 11);
        FUZZ_CHECK(s[size_t(i)] == want, "sample byte %d at %lld", i, (long long)offset);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // The zone is picked first. ConsumeData leaves the zero-initialised bytes of a short input as
    // zeros.
    const Zone& zone = Zones[in.ConsumeIntegralInRange<size_t>(0, std::size(Zones) - 1)];
    QV::inspector::Sample sample{};
    in.ConsumeData(sample.data(), sample.size());
    // The process time zone is set before any conversion runs.
    setenv("TZ", zone.tz, 1);
    tzset();

    static const QV::inspector::Regional r = regional();
    uint64_t u64 = 0;
    for (int i = 7; i >= 0; --i)
        u64 = (u64 << 8) | sample[size_t(i)];
    const uint32_t u32 = uint32_t(u64);

    checkRows(sample, r);
    checkFloats(u32, u64, r);
    checkDateTime(std::bit_cast<double>(u64), r);
    checkFileDate(u32, r);
    checkTimeT(int32_t(u32), zone);

    // Both the offset and the failing point sit within 20 of INT64_MAX, and then an arbitrary pair
    // follows, negative values included.
    const int64_t nearTop = INT64_MAX - in.ConsumeIntegralInRange<int64_t>(0, 20);
    checkReadSample(nearTop, INT64_MAX - in.ConsumeIntegralInRange<int64_t>(0, 20));
    checkReadSample(in.ConsumeIntegral<int64_t>(), in.ConsumeIntegral<int64_t>());
    return 0;
}
