/*
 * Formats offsets and bytes as upper-case hex from one digit table. Byte texts come from a
 * 256-entry table built at compile time, so byteText returns views over constant storage.
 */
#include "util/hextext.h"

#include <array>

namespace QV::util {

namespace {
constexpr char16_t kDigits[] = u"0123456789ABCDEF";

// Each entry is the high nibble's digit then the low one's, e.g. 0x3C gives {'3','C'}.
constexpr std::array<std::array<char16_t, 2>, 256> kByteTexts = [] {
    std::array<std::array<char16_t, 2>, 256> t{};
    for (size_t b = 0; b < t.size(); ++b)
        t[b] = {kDigits[b >> 4], kDigits[b & 0xF]};
    return t;
}();
} // namespace

QString offsetText(int64_t offset)
{
    // Negative offsets print as their two's complement: -1 gives "FFFFFFFF FFFFFFFF".
    const uint64_t u = uint64_t(offset);
    char16_t text[17];
    // The shift walks from bit 60 down to 0; digits 8-15 skip index 8, which holds the space, e.g.
    // 0x1ABCD gives "00000000 0001ABCD".
    for (int i = 0; i < 16; ++i) {
        const int shift = 60 - 4 * i;
        text[i < 8 ? i : i + 1] = kDigits[(u >> shift) & 0xF];
    }
    text[8] = u' ';
    return QString(reinterpret_cast<const QChar*>(text), 17);
}

QString byteText(uint8_t byte)
{
    // A repaint asks for thousands of these: texts over a constant table cost
    // no allocation.
    return QString::fromRawData(reinterpret_cast<const QChar*>(kByteTexts[byte].data()), 2);
}

QStringList widestOffsetTexts()
{
    QStringList texts;
    for (uint64_t d = 0; d < 16; ++d)
        texts << offsetText(int64_t(d * 0x1111111111111111ULL));
    return texts;
}

} // namespace QV::util
