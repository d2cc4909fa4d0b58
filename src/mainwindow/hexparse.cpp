/*
 * Parses what the user types into the find and go-to dialogs. Text is first narrowed to the code
 * page with toCodePage, and blanks are skipped. ParseHexString collects nibbles and pairs them
 * into bytes. Both address parsers share one loop that takes the base and a digit function.
 */
#include "mainwindow/hexparse.h"

#include "util/codepage.h"

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int decDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

int64_t parseAddress(const QString& text, uint64_t base, int (*digit)(char))
{
    // Digits that would carry past 64 bits are refused rather than wrapped:
    // a wrapped value is a small, unrelated offset the user never typed.
    constexpr uint64_t top = UINT64_MAX;
    uint64_t v = 0;
    for (char c : QV::util::toCodePage(text)) {
        if (c == ' ')
            continue;
        const int d = digit(c);
        if (d < 0)
            return -1;
        // v * base + d stays within 64 bits exactly when v <= (max - d) / base, so the check is
        // made before the multiply rather than after a wrap.
        if (v > (top - uint64_t(d)) / base)
            return -1;
        v = v * base + uint64_t(d);
    }
    // A value at or above 2^63 becomes negative here, so the go-to dialog rejects it like a
    // malformed one.
    return int64_t(v);
}

} // namespace

std::vector<uint8_t> ParseHexString(const QString& text)
{
    std::vector<uint8_t> nibbles;
    for (char c : QV::util::toCodePage(text)) {
        if (c == ' ')
            continue;
        const int d = hexDigit(c);
        if (d < 0)
            return {};
        nibbles.push_back(uint8_t(d));
    }
    if (nibbles.size() % 2 != 0)
        nibbles.insert(nibbles.begin(), 0);
    std::vector<uint8_t> bytes(nibbles.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(nibbles[2 * i] * 16 + nibbles[2 * i + 1]);
    return bytes;
}

int64_t ParseHexAddress(const QString& text) { return parseAddress(text, 16, hexDigit); }

int64_t ParseDecAddress(const QString& text) { return parseAddress(text, 10, decDigit); }
