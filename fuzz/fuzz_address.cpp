// ParseHexAddress and ParseDecAddress on arbitrary text, against a reading
// that accumulates in 128 bits and refuses anything above 2^64 - 1.
#include "check.h"
#include "mainwindow/hexparse.h"
#include "text_readings.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using U128 = unsigned __int128;

// Returns the value of one UTF-16 unit as a digit in the given base, or -1 if it is not one. For
// example, 'b' gives 11 in base 16, but in base 10 the 11 is not below the base, so it gives -1.
int digitValue(char16_t u, unsigned base)
{
    int d = -1;
    if (u >= u'0' && u <= u'9')
        d = u - u'0';
    else if (u >= u'A' && u <= u'F')
        d = u - u'A' + 10;
    else if (u >= u'a' && u <= u'f')
        d = u - u'a' + 10;
    return d >= 0 && unsigned(d) < base ? d : -1;
}

// Blanks are skipped wherever they stand, and any other non-digit refuses the whole text. Empty or
// all-blank text gives 0. The 128-bit sum cannot wrap before it is tested: the largest step is
// (2^64 - 1) * 16 + 15.
int64_t reference(const QString& text, unsigned base)
{
    U128 v = 0;
    for (QChar c : text) {
        if (c.unicode() == u' ')
            continue;
        const int d = digitValue(c.unicode(), base);
        if (d < 0)
            return -1;
        v = v * base + unsigned(d);
        if (v > U128(UINT64_MAX))
            return -1;
    }
    // A value from 2^63 up comes back as a negative int64_t, so 0xFFFFFFFFFFFFFFFF comes back as
    // -1.
    return int64_t(uint64_t(v));
}

void check(const QString& text)
{
    const int64_t hex = ParseHexAddress(text);
    const int64_t hexWant = reference(text, 16);
    FUZZ_CHECK(hex == hexWant, "hex: got %lld, want %lld", (long long)hex, (long long)hexWant);
    const int64_t dec = ParseDecAddress(text);
    const int64_t decWant = reference(text, 10);
    FUZZ_CHECK(dec == decWant, "dec: got %lld, want %lld", (long long)dec, (long long)decWant);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    forEachReading(data, size, [](const QString& text) { check(text); });
    return 0;
}
