#include "mainwindow/search.h"

#include "mainwindow/hexparse.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace QV::search {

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

} // namespace QV::search

namespace {

// The bytes of the file as the search passes them, piece after piece in
// ascending order. A hit that spans pieces is found in `carry`: the last
// n - 1 bytes seen, the only ones that can still begin a hit, joined with the
// head of the next piece.
class ScanStream {
public:
    explicit ScanStream(const std::vector<uint8_t>& pattern)
        : pattern_(pattern)
        , keep_(pattern.size() - 1)
    {
    }

    // The offset of the first hit that ends in this piece, or FindNotFound.
    int64_t feed(const uint8_t* piece, size_t len, int64_t at)
    {
        const size_t n = pattern_.size();
        if (!carry_.empty()) {
            joined_.assign(carry_.begin(), carry_.end());
            joined_.insert(joined_.end(), piece, piece + std::min(len, keep_));
            if (const uint8_t* hit = QV::search::findBytes(joined_.data(), joined_.size(), pattern_.data(), n))
                return carryStart_ + (hit - joined_.data());
        }
        if (const uint8_t* hit = QV::search::findBytes(piece, len, pattern_.data(), n))
            return at + (hit - piece);
        if (len >= keep_) {
            carry_.assign(piece + len - keep_, piece + len);
        } else {
            carry_.insert(carry_.end(), piece, piece + len);
            if (carry_.size() > keep_)
                carry_.erase(carry_.begin(), carry_.end() - std::ptrdiff_t(keep_));
        }
        carryStart_ = at + int64_t(len) - int64_t(carry_.size());
        return FindNotFound;
    }

private:
    const std::vector<uint8_t>& pattern_;
    const size_t keep_;
    std::vector<uint8_t> carry_;
    std::vector<uint8_t> joined_;
    int64_t carryStart_ = 0;
};

} // namespace

int64_t FindHex(QV::util::File64& file, const std::vector<uint8_t>& pattern, int64_t start, const SearchPump& pump)
{
    const size_t n = pattern.size();
    if (n == 0)
        return start;
    start = std::max<int64_t>(start, 0);
    const int64_t size = file.size();
    if (int64_t(n) > size || start > size - int64_t(n))
        return FindNotFound;

    // A hole reads as zeros, so a pattern with another byte never lies wholly
    // inside one: such a search passes over holes without reading them.
    const bool skipHoles = std::any_of(pattern.begin(), pattern.end(), [](uint8_t b) { return b != 0; });
    const std::vector<uint8_t> zeros(skipHoles ? n - 1 : 0);
    const int64_t edge = int64_t(n - 1);

    ScanStream stream(pattern);
    int64_t next = start;
    int64_t sincePump = 0;
    while (next < size) {
        // Fetched afresh each time: the pump may have reopened the file.
        auto& imp = file.imp();
        const bool inWindow = imp.windowStart() <= next && next < imp.windowStart() + imp.validLength();
        const int64_t data = skipHoles && !inWindow ? imp.nextData(next) : next;
        int64_t hit = FindNotFound;
        if (data > next) {
            // Only the hole's first and last n - 1 bytes can be part of a
            // hit. Those in between are zeros like the ones fed on either
            // side, so passing over them cannot make a false hit.
            const int64_t hole = data - next;
            const int64_t head = std::min(hole, edge);
            hit = stream.feed(zeros.data(), size_t(head), next);
            if (hit == FindNotFound && hole > head) {
                const int64_t tail = std::min(hole - head, edge);
                hit = stream.feed(zeros.data(), size_t(tail), data - tail);
            }
            sincePump += hole;
            next = data;
        } else {
            const int32_t at = imp.locate(next);
            const size_t len = size_t(imp.validLength() - at);
            hit = stream.feed(imp.windowData() + at, len, next);
            sincePump += int64_t(len);
            next += int64_t(len);
        }
        if (hit != FindNotFound)
            return hit;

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

int64_t FindHexPlain(QV::util::File64& file, const std::vector<uint8_t>& pattern, int64_t start, const SearchPump& pump)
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
