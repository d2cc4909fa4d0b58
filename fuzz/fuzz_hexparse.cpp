// ParseHexString on arbitrary text, read from the input as UTF-8, as
// Latin-1 and as raw UTF-16 (lone surrogates included).
#include "check.h"
#include "mainwindow/hexparse.h"
#include "text_readings.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The reading of the text, worked out on its UTF-16 units: only U+0020 is a
// blank and only ASCII hex digits are digits; nothing outside ASCII narrows
// to either.
struct Expected {
    bool valid = true;
    std::string digits; // upper case
};

Expected expect(const QString& text)
{
    Expected e;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ')
            continue;
        if (u >= u'0' && u <= u'9')
            e.digits += char(u);
        else if (u >= u'A' && u <= u'F')
            e.digits += char(u);
        else if (u >= u'a' && u <= u'f')
            e.digits += char(u - u'a' + u'A');
        else
            e.valid = false;
    }
    return e;
}

void check(const QString& text)
{
    const std::vector<uint8_t> bytes = ParseHexString(text);
    const Expected e = expect(text);
    const bool empty = !e.valid || e.digits.empty();
    FUZZ_CHECK(bytes.empty() == empty, "valid=%d digits=%zu result=%zu", int(e.valid), e.digits.size(), bytes.size());
    if (empty)
        return;
    FUZZ_CHECK(bytes.size() == (e.digits.size() + 1) / 2, "digits=%zu result=%zu", e.digits.size(), bytes.size());
    // Written back as hex, the bytes are the digits with a 0 in front of an
    // odd count.
    static const char Hex[] = "0123456789ABCDEF";
    std::string back;
    for (uint8_t b : bytes) {
        back += Hex[b >> 4];
        back += Hex[b & 15];
    }
    const std::string want = (e.digits.size() % 2 ? "0" : "") + e.digits;
    FUZZ_CHECK(back == want, "got %s, want %s", back.c_str(), want.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    forEachReading(data, size, [](const QString& text) { check(text); });
    return 0;
}
