#pragma once
// The truth a byte search is checked against: the whole file in memory and
// the standard library's search. Shared by the tests and the fuzz targets.
#include "mainwindow/search.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testsupport {

inline int64_t referenceFind(const std::vector<uint8_t>& hay, const std::vector<uint8_t>& needle, int64_t start)
{
    if (needle.empty())
        return start;
    start = std::max<int64_t>(start, 0);
    if (start > int64_t(hay.size()))
        return FindNotFound;
    const auto it = std::search(hay.begin() + start, hay.end(), needle.begin(), needle.end());
    return it == hay.end() ? FindNotFound : int64_t(it - hay.begin());
}

} // namespace testsupport
