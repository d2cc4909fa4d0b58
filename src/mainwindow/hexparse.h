#pragma once
#include <QString>
#include <cstdint>
#include <vector>

// Readings of what the user types into the find and go-to dialogs. Every text
// is narrowed to the 8-bit code page first; blanks are skipped wherever they
// stand.

// Hex digit pairs to bytes; an odd digit count reads as if a 0 led it. Any
// character other than a blank or a hex digit gives nothing at all.
std::vector<uint8_t> ParseHexString(const QString& text);

// An address in hex or decimal; empty or blank text is 0. Anything but
// blanks and digits, or a value that needs more than 64 bits, gives -1. The
// result is the 64 bits read as signed, so 2^63 and above come out negative.
int64_t ParseHexAddress(const QString& text);
int64_t ParseDecAddress(const QString& text);
