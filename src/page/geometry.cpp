/*
 * Maps grid cells and scroll bar steps onto 64-bit file offsets. trunc64 and the saturating
 * helpers clamp at the ends of the int64 range, and rowStart, cellOffset and scrollTop build on
 * them, so moves near either end stop there. layoutGrids sizes the grids from font metrics, and
 * syncScrollBar maps offsets onto ScrollMax steps.
 */
#include "page/geometry.h"

#include "util/error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QV::geometry {

int64_t trunc64(double v)
{
    // Converting a double outside int64's range has no defined result, so NaN gives 0 and both
    // limits are checked first. The first constant is 2^63 as a double.
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

int64_t saturatingSub(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

std::optional<int64_t> rowStart(int64_t topOffset, int row, int bytesPerRow)
{
    int64_t r;
    if (__builtin_mul_overflow(int64_t(row), int64_t(bytesPerRow), &r) || __builtin_add_overflow(topOffset, r, &r))
        return std::nullopt;
    return r;
}

int64_t cellOffset(int64_t topOffset, int row, int column, int bytesPerRow)
{
    const auto start = rowStart(topOffset, row, bytesPerRow);
    if (!start)
        return std::numeric_limits<int64_t>::max();
    // Column 0 shows the row's first byte, and column c shows byte c - 1. With top 4096, row 2,
    // column 3 and 16 bytes a row, the result is 4128 + 2 = 4130.
    return column == 0 ? *start : saturatingAdd(*start, column - 1);
}

GridLayout layoutGrids(int panelWidth, int gridHeight, int w, int h)
{
    GridLayout g;
    // Before the page has its size there is no room at all; keep one byte a
    // row and one row.
    g.bytesPerRow = std::max((panelWidth - 8 - 18 * w) / (3 * w + 6) - 1, 1);
    g.rowHeight = h + 2;
    g.rowCount = std::max(gridHeight / g.rowHeight - 1, 1);
    g.addressWidth = 18 * w;
    g.hexCellWidth = 2 * w + 4;
    g.binWidth = 18 * w + (g.bytesPerRow + 1) * (2 * w + 4);
    g.textCellWidth = w + 2;
    return g;
}

ScrollBarState syncScrollBar(int64_t fileSize, int64_t topOffset, int bytesPerRow, int32_t bytesPerPage)
{
    ScrollBarState s;
    s.scale = double(fileSize) / double(ScrollMax);
    // A 2,000,000-byte file gives scale 2, so top 500,000 puts the thumb at 250,000 and a 16-byte
    // row is 8 steps. For an empty file, scale is 0, and trunc64 turns the resulting infinities
    // into the int64 maximum and NaN into 0.
    s.position = int32_t(uint32_t(uint64_t(trunc64(double(topOffset) / s.scale))));
    s.lineStep = trunc64(double(bytesPerRow) / s.scale);
    s.pageStep = trunc64(double(bytesPerPage) / s.scale);
    return s;
}

namespace {

// trunc(x - t) for the thumb's place x in bytes, without rounding t into a
// double: near 2^63 a double misses t by up to a thousand bytes, which would
// move the view by rows where it should stay.
int64_t thumbDistance(double x, int64_t t)
{
    const int64_t whole = trunc64(x);
    if (whole >= t)
        return saturatingSub(whole, t);
    // Below t the difference is negative, and truncation rounds it up.
    const int64_t up = double(whole) < x ? whole + 1 : whole;
    return saturatingSub(up, t);
}

} // namespace

int64_t scrollTop(ScrollCode code, int32_t thumb, int64_t t, int64_t fileSize, int bytesPerRow, int rowsShown,
                  double scale)
{
    if (bytesPerRow < 2)
        throw QV::util::Error(QV::util::errors::Assertion);
    const int64_t bpr = bytesPerRow;
    int64_t top = t;
    switch (code) {
    case ScrollCode::LineUp:
        top = saturatingSub(t, bpr);
        break;
    case ScrollCode::LineDown:
        top = saturatingAdd(t, bpr);
        break;
    case ScrollCode::PageUp:
        top = saturatingSub(t, bpr * rowsShown);
        break;
    case ScrollCode::PageDown:
        top = saturatingAdd(t, bpr * rowsShown);
        break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack: {
        const int64_t d = thumbDistance(double(thumb) * scale, t);
        // The distance is cut toward zero to whole rows, so the top keeps its place within a row.
        // With t 160, 16 bytes a row and the thumb at byte 200.7, d is 40 and the top becomes 192.
        top = saturatingAdd(t, (d / bpr) * bpr);
        break;
    }
    case ScrollCode::Top:
        top = 0;
        break;
    case ScrollCode::Bottom:
        top = saturatingAdd(t, (saturatingSub(fileSize, t) / bpr) * bpr);
        break;
    case ScrollCode::EndScroll:
        break;
    }
    // The start of the last byte's row: 100 bytes at 16 a row give 96, and an empty file gives 0.
    const int64_t last = (saturatingSub(fileSize, 1) / bpr) * bpr;
    return std::max<int64_t>(0, std::min(top, last));
}

} // namespace QV::geometry
