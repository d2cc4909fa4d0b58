// The banner page as it comes off the network: read in text mode, cut into
// segments, each segment split into lines and wrapped. The first input byte
// chooses the program's own markers or short markers taken from the input.
#include "check.h"
#include "mainwindow/banner_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string withoutCrLf(const std::string& bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            out += bytes[i];
    return out;
}

void checkLines(const std::string& text)
{
    const std::vector<std::string> lines = QV::banner::splitLines(text);
    FUZZ_CHECK(lines.empty() == text.empty(), "%zu lines of %zu bytes", lines.size(), text.size());
    // Every break as one LF, the last one dropped: the lines joined by LF.
    std::string normal = withoutCrLf(text);
    for (char& c : normal)
        if (c == '\r')
            c = '\n';
    if (!normal.empty() && normal.back() == '\n')
        normal.pop_back();
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(lines[i].find_first_of("\r\n") == std::string::npos, "line %zu holds a break", i);
        if (i > 0)
            joined += '\n';
        joined += lines[i];
    }
    FUZZ_CHECK(joined == normal, "lines do not give the text back");
}

void checkWrap(const std::string& segment, const QV::banner::BannerTexts& texts)
{
    const std::string out = QV::banner::wrapSegment(segment, texts.opening, texts.closing);
    const std::string head = texts.opening + "\r\n";
    const std::string tail = texts.closing + "\r\n";
    FUZZ_CHECK(out.size() >= head.size() + tail.size(), "wrapped text too short");
    FUZZ_CHECK(out.compare(0, head.size(), head) == 0, "wrapped text lacks the opening");
    FUZZ_CHECK(out.compare(out.size() - tail.size(), tail.size(), tail) == 0, "wrapped text lacks the closing");
    // The program's wrapping texts hold no breaks, so every break is CR LF,
    // one per line.
    size_t breaks = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r') {
            FUZZ_CHECK(i + 1 < out.size() && out[i + 1] == '\n', "lone CR at %zu", i);
            ++breaks;
        } else if (out[i] == '\n') {
            FUZZ_CHECK(i > 0 && out[i - 1] == '\r', "lone LF at %zu", i);
        }
    }
    FUZZ_CHECK(breaks == QV::banner::splitLines(segment).size() + 2, "%zu breaks", breaks);
}

void checkSegments(const std::string& content, const std::string& start, const std::string& end, bool standard)
{
    const std::vector<std::string> segments = QV::banner::cutBannerSegments(content, start, end);
    const size_t first = content.find(start);
    if (first == std::string::npos) {
        FUZZ_CHECK(segments.empty(), "%zu segments without a start marker", segments.size());
        return;
    }
    size_t at = first;
    for (size_t i = 0; i < segments.size(); ++i) {
        const std::string& s = segments[i];
        FUZZ_CHECK(at + s.size() <= content.size() && content.compare(at, s.size(), s) == 0,
                   "segment %zu is not the content at %zu", i, at);
        FUZZ_CHECK(content.compare(at, start.size(), start) == 0, "segment %zu does not begin at a start marker", i);
        // A marker that recurs within itself can cut a segment shorter than
        // the marker; the program's markers do not.
        if (standard)
            FUZZ_CHECK(s.compare(0, start.size(), start) == 0, "segment %zu does not begin with the start marker", i);
        FUZZ_CHECK(content.compare(at, QV::banner::EndMarkerLength, end) != 0, "segment %zu begins at the end marker",
                   i);
        // The next start marker at or after 4 characters in begins the next segment.
        if (!start.empty())
            FUZZ_CHECK(s.find(start, 4) == std::string::npos, "segment %zu runs over a start marker", i);
        at += s.size();
    }
    // The scan ran to the end of the content or stopped at a start marker
    // followed by the end marker, which no segment holds.
    if (at < content.size() || segments.empty()) {
        FUZZ_CHECK(content.compare(at, start.size(), start) == 0, "the scan stopped at %zu, not at a start marker", at);
        FUZZ_CHECK(content.compare(at, QV::banner::EndMarkerLength, end) == 0,
                   "the scan stopped at %zu, not at the end marker", at);
    }
    if (standard) {
        // These markers cannot overlap themselves, so every start marker up to
        // the first end marker begins a segment.
        const size_t stop = std::min(content.find(end, first), content.size());
        FUZZ_CHECK(at == stop, "segments end at %zu, the end marker stands at %zu", at, stop);
        size_t count = 0;
        for (size_t p = content.find(start, first); p < stop; p = content.find(start, p + 1))
            ++count;
        FUZZ_CHECK(count == segments.size(), "%zu start markers, %zu segments", count, segments.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    static const QV::banner::BannerTexts standardTexts = QV::banner::BannerTexts::standard();
    const bool standard = in.ConsumeBool();
    std::string start = standardTexts.startMarker;
    std::string end = standardTexts.endMarker;
    if (!standard) {
        start = in.ConsumeRandomLengthString(12);
        end = in.ConsumeRandomLengthString(16);
    }
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    const std::string content = QV::banner::textModeContent(bytes);
    FUZZ_CHECK(content == withoutCrLf(bytes), "text mode did not turn each CR LF into LF");

    checkLines(bytes);
    checkSegments(content, start, end, standard);
    if (standard)
        for (const std::string& segment : QV::banner::cutBannerSegments(content, start, end)) {
            checkLines(segment);
            checkWrap(segment, standardTexts);
        }
    return 0;
}
