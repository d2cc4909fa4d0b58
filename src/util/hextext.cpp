#include "util/hextext.h"

namespace QV::util {

namespace {
constexpr char16_t kDigits[] = u"0123456789ABCDEF";
}

QString offsetText(int64_t offset)
{
    const uint64_t u = uint64_t(offset);
    char16_t text[17];
    for (int i = 0; i < 16; ++i) {
        const int shift = 60 - 4 * i;
        text[i < 8 ? i : i + 1] = kDigits[(u >> shift) & 0xF];
    }
    text[8] = u' ';
    return QString(reinterpret_cast<const QChar*>(text), 17);
}

QString byteText(uint8_t byte)
{
    const char16_t text[2] = {kDigits[byte >> 4], kDigits[byte & 0xF]};
    return QString(reinterpret_cast<const QChar*>(text), 2);
}

} // namespace QV::util
