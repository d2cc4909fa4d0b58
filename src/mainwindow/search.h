#pragma once
#include "storage/file64.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Called now and then during a long search with the offset reached; it lets
// the user interface breathe and returns false to stop the search.
using SearchPump = std::function<bool(int64_t position)>;

inline constexpr int64_t FindNotFound = -1;
inline constexpr int64_t FindCancelled = -2;
// Positions scanned between two calls of the pump.
inline constexpr int64_t FindPumpInterval = 1000000;

// The first offset at or after start where the bytes stored in the file
// equal the pattern (pending edits are not seen), FindNotFound, or
// FindCancelled when the pump said stop. An empty pattern is found at start;
// a start before 0 counts as 0.
// The file's window only ever moves forward, each byte read once; when the
// pattern has a byte other than zero, the file's holes are skipped unread.
// The file's read failures propagate. The pump runs about every
// FindPumpInterval positions passed, skipped ones included; it may run
// anything, even a reopen of the file, but must not destroy it.
int64_t FindHex(QV::util::File64& file, const std::vector<uint8_t>& pattern, int64_t start,
                const SearchPump& pump = {});
// The same with the pattern given as the find dialog's hex text.
int64_t FindHex(QV::util::File64& file, const QString& hexText, int64_t start, const SearchPump& pump = {});

// The straightforward scan: every position, byte by byte through the window.
// Same results as FindHex; the pump runs each time more than FindPumpInterval
// positions in a row failed to match.
int64_t FindHexPlain(QV::util::File64& file, const std::vector<uint8_t>& pattern, int64_t start,
                     const SearchPump& pump = {});

namespace QV::search {
// First occurrence of needle in [hay, hay + len), or nullptr. An empty
// needle is found at hay.
const uint8_t* findBytes(const uint8_t* hay, size_t len, const uint8_t* needle, size_t n);
} // namespace QV::search
