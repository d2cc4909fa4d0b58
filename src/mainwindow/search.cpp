#include "mainwindow/search.h"

#include "mainwindow/hexparse.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace search {

namespace {

const uint8_t* viaMemmem(const uint8_t* hay, size_t len, const uint8_t* needle, size_t n)
{
    return static_cast<const uint8_t*>(::memmem(hay, len, needle, n));
}

} // namespace

const uint8_t* findBytes(const uint8_t* hay, size_t len, const uint8_t* needle, size_t n)
{
    if (n == 0)
        return hay;
    if (n > len)
        return nullptr;
    if (n == 1)
        return static_cast<const uint8_t*>(::memchr(hay, needle[0], len));
#if defined(__SSE2__)
    // Sixteen candidates at a time: those whose first and last bytes both
    // match are compared in full. On most data that leaves almost nothing to
    // compare; where it does not (long runs of one byte value), memmem's
    // linear-time search takes over before the comparisons get costly.
    const size_t last = len - n; // the last candidate
    const __m128i first = _mm_set1_epi8(char(needle[0]));
    const __m128i final = _mm_set1_epi8(char(needle[n - 1]));
    size_t i = 0;
    size_t compared = 0;
    for (; i + 16 <= last + 1; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + n - 1));
        unsigned bits = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final))));
        while (bits != 0) {
            const size_t k = size_t(__builtin_ctz(bits));
            if (std::memcmp(hay + i + k + 1, needle + 1, n - 2) == 0)
                return hay + i + k;
            bits &= bits - 1;
            ++compared;
        }
        if (compared > 64 + i / 8)
            return viaMemmem(hay + i + 16, len - i - 16, needle, n);
    }
    return viaMemmem(hay + i, len - i, needle, n);
#else
    return viaMemmem(hay, len, needle, n);
#endif
}

} // namespace search

int64_t FindHex(QV::util::File64& file, const std::vector<uint8_t>& pattern, int64_t start,
                const SearchPump& pump)
{
    const size_t n = pattern.size();
    if (n == 0)
        return start;
    start = std::max<int64_t>(start, 0);
    const int64_t size = file.size();
    if (int64_t(n) > size || start > size - int64_t(n))
        return FindNotFound;

    // The file is read window after window, each starting where the last one
    // ended. A hit that spans two or more windows is found in `carry`: the
    // last n - 1 bytes seen, the only ones that can still begin a hit, joined
    // with the head of the next window.
    std::vector<uint8_t> carry;
    std::vector<uint8_t> joined;
    int64_t carryStart = start;
    int64_t next = start;
    int64_t sincePump = 0;
    while (next < size) {
        // Fetched afresh each time: the pump may have reopened the file.
        auto& imp = file.imp();
        const int32_t at = imp.locate(next);
        const uint8_t* chunk = imp.windowData() + at;
        const size_t len = size_t(imp.validLength() - at);

        if (!carry.empty()) {
            joined.assign(carry.begin(), carry.end());
            joined.insert(joined.end(), chunk, chunk + std::min(len, n - 1));
            if (const uint8_t* hit = search::findBytes(joined.data(), joined.size(), pattern.data(), n))
                return carryStart + (hit - joined.data());
        }
        if (const uint8_t* hit = search::findBytes(chunk, len, pattern.data(), n))
            return next + (hit - chunk);

        if (len >= n - 1) {
            carry.assign(chunk + len - (n - 1), chunk + len);
        } else {
            carry.insert(carry.end(), chunk, chunk + len);
            if (carry.size() > n - 1)
                carry.erase(carry.begin(), carry.end() - std::ptrdiff_t(n - 1));
        }
        next += int64_t(len);
        carryStart = next - int64_t(carry.size());

        sincePump += int64_t(len);
        if (pump && sincePump >= FindPumpInterval && next < size) {
            sincePump = 0;
            if (!pump(next))
                return FindCancelled;
        }
    }
    return FindNotFound;
}

int64_t FindHex(QV::util::File64& file, const QString& hexText, int64_t start, const SearchPump& pump)
{
    return FindHex(file, ParseHexString(hexText), start, pump);
}

int64_t FindHexPlain(QV::util::File64& file, const std::vector<uint8_t>& pattern, int64_t start,
                     const SearchPump& pump)
{
    const int64_t n = int64_t(pattern.size());
    if (n == 0)
        return start;
    const int64_t limit = file.size() - n + 1;
    int64_t counter = 0;
    for (int64_t p = std::max<int64_t>(start, 0); p < limit; ++p) {
        int64_t k = 0;
        while (k < n && file.imp().readByte(p + k) == pattern[size_t(k)])
            ++k;
        if (k == n)
            return p;
        if (counter > FindPumpInterval) {
            if (pump && !pump(p))
                return FindCancelled;
            counter = 0;
        }
        ++counter;
    }
    return FindNotFound;
}
