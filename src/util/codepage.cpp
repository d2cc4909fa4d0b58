/*
 * Maps single bytes to characters and back, with a 32-entry table for 0x80-0x9F and an identity
 * mapping for every other byte. byteFromChar is the inverse of charFromByte, found by a linear
 * search of the same table.
 */
#include "util/codepage.h"

#include <array>

namespace QV::util {

namespace {
// 0x80-0x9F; the five bytes that code page 1252 leaves undefined map to the
// matching C1 control, so every byte survives a round trip.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QChar charFromByte(uint8_t byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHigh[byte - 0x80]);
    return QChar(char16_t(byte));
}

uint8_t byteFromChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return uint8_t(u);
    // A character in U+0080..U+009F or above U+00FF comes back only if the table holds it;
    // anything else becomes '?'.
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == u)
            return uint8_t(0x80 + i);
    return '?';
}

std::string toCodePage(const QString& text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar c : text)
        out.push_back(char(byteFromChar(c)));
    return out;
}

QString fromCodePage(const std::string& bytes)
{
    QString out;
    out.reserve(qsizetype(bytes.size()));
    for (char b : bytes)
        out.append(charFromByte(uint8_t(b)));
    return out;
}

// Returns false for 0x00-0x1F, 0x7F, 0xB0-0xDF and 0xFF.
bool isPrintable(uint8_t b) { return (b >= 0x20 && b <= 0x7E) || (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xFE); }

} // namespace QV::util
