#pragma once
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The data inspector's texts: the bytes at the cursor read as 21 common types.
// Pure conversions; the page only copies the texts into its grid.
namespace QV::inspector {

// The user's regional settings, as far as the inspector shows them.
struct Regional {
    QString decimalSeparator; // e.g. "."
    QString shortDateFormat; // Qt date format, e.g. "yyyy-MM-dd"
    QString longTimeFormat; // Qt time format with seconds and no time-zone part, e.g. "HH:mm:ss"
    QLocale locale = QLocale::c(); // month, day and AM/PM names and digits used by the formats

    // From QLocale::system(): short date format, decimal point, and the long
    // time format without its time-zone part.
    static Regional system();
};

// A Qt time format without its time-zone fields ('t' runs outside quotes),
// with the blanks and empty brackets they leave behind.
QString withoutTimeZone(const QString& timeFormat);

using Sample = std::array<uint8_t, 8>;

// The sample at an offset: byteAt(offset + i) for i = 0..7, stopping silently
// at the first byte whose fetch throws; unfetched bytes stay 0.
Sample readSample(int64_t offset, const std::function<uint8_t(int64_t)>& byteAt);

struct Row {
    QString type;
    QString value;
};
inline constexpr int RowCount = 21;

// The 21 rows in table order. Each row is converted on its own; the floating,
// DateTime and File Date rows show "invalid" when their conversion fails.
std::array<Row, RowCount> rows(const Sample& sample, const Regional& regional);

// --- floating point -------------------------------------------------------

// The exact decimal expansion of a finite non-zero double's magnitude:
// |x| = 0.digits x 10^exponent, first digit non-zero, no trailing zeros.
struct Decimal {
    std::string digits;
    int exponent = 0;
};
Decimal exactDecimal(double x);
// Rounds to at most 15 significant digits, a remainder of one half or more
// rounding up, and drops trailing zeros.
Decimal roundTo15(const Decimal& exact);

// The floating text of an exactly known value; signallingNaN decides
// "invalid" because widening a signalling NaN would hide it.
QString floatText(double exactValue, bool signallingNaN, const Regional& regional);
QString formatFloat32(uint32_t bits, const Regional& regional);
QString formatFloat64(uint64_t bits, const Regional& regional);

// --- time stamps ----------------------------------------------------------

// The C library's local-time text ("Thu Jan 01 00:00:00 1970\n") of a 32-bit
// time_t in the process's time zone, or empty before local 1970-01-01.
QString timeTText(int32_t t);

// The date in the short date format, and the time in the long time format
// only when hour, minute or second is non-zero.
QString dateTimeText(const QDate& date, const QTime& time, const Regional& regional);

// Days since 1899-12-30 00:00:00; "invalid" for NaN, infinities, a millisecond
// count of 2^63 or more, 2^32 days or more, and years outside 1 to 9999.
QString dateTimeText(double days, const Regional& regional);

// Packed date (high 16 bits) and time (low 16 bits); "invalid" for an
// impossible date or time.
QString fileDateText(uint32_t v, const Regional& regional);

// --- bits, colours, points ------------------------------------------------

QString bin8Text(uint8_t b);
QString rgb555Text(uint16_t w);
QString rgb565Text(uint16_t w);
QString rgb24Text(uint8_t b0, uint8_t b1, uint8_t b2);
QString rgbaText(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
QString rgb32Text(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
QString point16Text(int16_t x, int16_t y);
QString point32Text(int32_t x, int32_t y);

} // namespace QV::inspector
