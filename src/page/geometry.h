#pragma once
#include <cstdint>
#include <optional>

// View arithmetic of a file page: how many bytes a row holds, how the grids
// are sized, and how 64-bit offsets map onto a 1,000,000-step scroll bar.
namespace QV::geometry {

constexpr int32_t ScrollMax = 1000000;

struct GridLayout {
    int bytesPerRow = 0; // N
    int rowHeight = 0; // h + 2
    int rowCount = 0; // rows shown
    int binWidth = 0; // width of the hex grid (one hex column wider than its columns)
    int addressWidth = 0; // column 0 of the hex grid
    int hexCellWidth = 0; // columns 1..N of the hex grid
    int textFixedWidth = 4;
    int textCellWidth = 0; // columns 1..N of the text grid
};

// w, h: width of "W" and height of "WW" in the grids' font. At least one
// byte a row and one row, however small the panel.
GridLayout layoutGrids(int panelWidth, int gridHeight, int w, int h);

struct ScrollBarState {
    double scale = 0; // file bytes per scroll step
    int32_t position = 0; // thumb
    int64_t lineStep = 0; // may lie outside what a scroll bar accepts
    int64_t pageStep = 0;
};

ScrollBarState syncScrollBar(int64_t fileSize, int64_t topOffset, int bytesPerRow, int32_t bytesPerPage);

enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };

// The new top offset for a scroll event, clamped to 0 .. start of the last
// byte's row. Throws "assertion failure" when bytesPerRow < 2.
int64_t scrollTop(ScrollCode code, int32_t thumb, int64_t topOffset, int64_t fileSize, int bytesPerRow, int rowsShown,
                  double scale);

inline int64_t rowOfOffset(int64_t offset, int bytesPerRow) { return offset / bytesPerRow; }

// Offsets reach 2^63 - 1: sums and differences stop at the ends of the range
// instead of wrapping.
int64_t saturatingAdd(int64_t a, int64_t b);
int64_t saturatingSub(int64_t a, int64_t b);

// The offset of a row's first byte, or none where it lies beyond 2^63 - 1.
std::optional<int64_t> rowStart(int64_t topOffset, int row, int bytesPerRow);
// The offset a cell shows (column 0: the row's first byte). A cell beyond
// 2^63 - 1 gets 2^63 - 1, which no file holds, so it lies past every end.
int64_t cellOffset(int64_t topOffset, int row, int column, int bytesPerRow);

// Converts toward zero to a signed 64-bit integer, saturating where a double
// has no 64-bit value.
int64_t trunc64(double v);

} // namespace QV::geometry
