#pragma once
// The news banner's texts and the cutting of its page into segments.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QV::banner {

// The banner's fixed texts. The program's own values are kept scrambled in
// the executable and come out only at run time.
struct BannerTexts {
    std::string address; // the banner page
    std::string startMarker; // begins every segment
    std::string endMarker; // ends the list; begins with startMarker
    std::string fixedAddress; // shown for choice 0
    std::string opening; // wraps a segment before it is shown
    std::string closing;

    static BannerTexts standard();
};

// A reversible byte-wise transform, done at compile time for the stored texts.
constexpr unsigned char scrambleKey(size_t i) { return static_cast<unsigned char>(0xA7u + 0x3Du * i); }

template <size_t N>
consteval std::array<unsigned char, N - 1> scramble(const char (&text)[N])
{
    std::array<unsigned char, N - 1> out{};
    for (size_t i = 0; i + 1 < N; ++i)
        out[i] = static_cast<unsigned char>(static_cast<unsigned char>(text[i]) ^ scrambleKey(i));
    return out;
}

std::string unscramble(const unsigned char* bytes, size_t count);
template <size_t N>
std::string unscramble(const std::array<unsigned char, N>& bytes)
{
    return unscramble(bytes.data(), N);
}

// The generator behind the temporary names and the segment choices: draws
// 0 to 32767.
class BannerRandom {
public:
    void seed(uint32_t value) { state_ = value; }
    uint32_t next()
    {
        state_ = state_ * 214013u + 2531011u;
        return (state_ >> 16) & 0x7FFFu;
    }

private:
    uint32_t state_ = 1;
};

// A name for the downloaded page: a letter a-t and two decimal numbers, from
// three draws.
std::string bannerTempName(BannerRandom& random);

// How many characters from a start marker are compared with the end marker.
inline constexpr size_t EndMarkerLength = 12;

// The segments of a page: each runs from one start marker to the next; the
// list ends at the first start marker where the end marker stands.
std::vector<std::string> cutBannerSegments(const std::string& content, const std::string& startMarker,
                                           const std::string& endMarker);

// Lines of a text, broken at CR LF, a lone LF and a lone CR; a break at the
// very end adds no empty line.
std::vector<std::string> splitLines(const std::string& text);

// A segment as shown: the opening line, the segment's lines and the closing
// line, each followed by CR LF.
std::string wrapSegment(const std::string& segment, const std::string& opening, const std::string& closing);

// A file's bytes as read in text mode: CR LF becomes LF.
std::string textModeContent(const std::string& bytes);

} // namespace QV::banner
