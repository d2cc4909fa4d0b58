// The find command's search: findBytes on bytes from the input against a
// plain search, and FindHex over a real file of up to a few windows against
// the same plain search on the file's bytes in memory. Bytes come from a
// small alphabet when the input says so, for long runs and near misses.
#include "mainwindow/search.h"
#include "reference_search.h"
#include "storage/file64.h"
#include "support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int64_t Window = QV::util::File64::WindowSize;

void toAlphabet(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& alphabet)
{
    if (!alphabet.empty())
        for (uint8_t& b : bytes)
            b = alphabet[b % alphabet.size()];
}

std::vector<uint8_t> pickAlphabet(FuzzedDataProvider& in)
{
    const size_t count = in.ConsumeIntegralInRange<size_t>(0, 4); // 0: all 256 values
    return in.ConsumeBytes<uint8_t>(count);
}

int64_t plainFind(const std::vector<uint8_t>& hay, const std::vector<uint8_t>& needle, int64_t start)
{
    return testsupport::referenceFind(hay, needle, start);
}

// findBytes on buffers of exactly their size, so a read past either end is
// caught.
void checkFindBytes(FuzzedDataProvider& in)
{
    const std::vector<uint8_t> alphabet = pickAlphabet(in);
    std::vector<uint8_t> needle = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 64));
    std::vector<uint8_t> hay = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 4096));
    toAlphabet(needle, alphabet);
    toAlphabet(hay, alphabet);
    for (int planted = in.ConsumeIntegralInRange(0, 3); planted > 0 && needle.size() <= hay.size(); --planted) {
        const size_t at = in.ConsumeIntegralInRange<size_t>(0, hay.size() - needle.size());
        std::copy(needle.begin(), needle.end(), hay.begin() + std::ptrdiff_t(at));
    }
    const std::vector<uint8_t> exactHay(hay.begin(), hay.end());
    const std::vector<uint8_t> exactNeedle(needle.begin(), needle.end());
    const uint8_t* hit
        = QV::search::findBytes(exactHay.data(), exactHay.size(), exactNeedle.data(), exactNeedle.size());
    if (needle.empty()) {
        // Found at the start, even of an empty buffer that has no address.
        FUZZ_CHECK(hit == exactHay.data(), "an empty needle is not found at the start");
        return;
    }
    const int64_t got = hit ? int64_t(hit - exactHay.data()) : FindNotFound;
    const int64_t want = plainFind(hay, needle, 0);
    FUZZ_CHECK(got == want, "findBytes of %zu bytes in %zu: %lld, want %lld", needle.size(), hay.size(), (long long)got,
               (long long)want);
}

QString hexText(const std::vector<uint8_t>& bytes, FuzzedDataProvider& in)
{
    QString text;
    for (uint8_t b : bytes) {
        text += QString::asprintf(in.ConsumeBool() ? "%02x" : "%02X", b);
        if (in.ConsumeBool())
            text += QLatin1Char(' ');
    }
    return text;
}

void checkFindHex(FuzzedDataProvider& in)
{
    fuzzsupport::useRealDriver();
    const std::vector<uint8_t> alphabet = pickAlphabet(in);
    int64_t size = in.ConsumeIntegralInRange<int64_t>(0, 3) * Window + in.ConsumeIntegralInRange<int64_t>(-300, 300);
    size = std::max<int64_t>(size, 0);
    std::vector<uint8_t> content(static_cast<size_t>(size));
    uint32_t seed = in.ConsumeIntegral<uint32_t>() | 1;
    for (uint8_t& b : content) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        b = uint8_t(seed >> 7);
    }
    toAlphabet(content, alphabet);

    // A pattern that is in the file, often across a window's edge, maybe
    // with one byte changed; or bytes from the input.
    std::vector<uint8_t> pattern;
    if (size > 0 && in.ConsumeBool()) {
        const int64_t length = in.ConsumeIntegralInRange<int64_t>(1, std::min<int64_t>(size, 300));
        int64_t at = in.ConsumeBool()
            ? in.ConsumeIntegralInRange<int64_t>(1, 3) * Window - in.ConsumeIntegralInRange<int64_t>(0, length)
            : in.ConsumeIntegralInRange<int64_t>(0, size);
        at = std::clamp<int64_t>(at, 0, size - length);
        pattern.assign(content.begin() + at, content.begin() + at + length);
        if (in.ConsumeBool())
            pattern[in.ConsumeIntegralInRange<size_t>(0, pattern.size() - 1)]
                ^= in.ConsumeIntegralInRange<uint8_t>(1, 255);
    } else {
        pattern = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 40));
        toAlphabet(pattern, alphabet);
    }
    int64_t start = 0;
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        start = in.ConsumeIntegralInRange<int64_t>(-5, size + 5);
        break;
    case 1:
        start = in.ConsumeIntegralInRange<int64_t>(0, 3) * Window + in.ConsumeIntegralInRange<int64_t>(-300, 300);
        break;
    case 2:
        start = in.ConsumeIntegral<int64_t>();
        break;
    default:
        break;
    }

    fuzzsupport::writeFile(fuzzsupport::tempFile(), content);
    QV::util::File64 file(fuzzsupport::tempFile(), true);
    const int64_t want = plainFind(content, pattern, start);
    const int64_t got = FindHex(file, pattern, start);
    FUZZ_CHECK(got == want, "FindHex of %zu bytes from %lld in %lld: %lld, want %lld", pattern.size(), (long long)start,
               (long long)size, (long long)got, (long long)want);
    if (in.ConsumeBool()) {
        const int64_t viaText = FindHex(file, hexText(pattern, in), start);
        FUZZ_CHECK(viaText == want, "FindHex of the hex text: %lld, want %lld", (long long)viaText, (long long)want);
    }
    if (size <= 4 * 1024 || pattern.size() <= 2) {
        const int64_t plain = FindHexPlain(file, pattern, start);
        FUZZ_CHECK(plain == want, "FindHexPlain: %lld, want %lld", (long long)plain, (long long)want);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool())
        checkFindHex(in);
    else
        checkFindBytes(in);
    return 0;
}
