#include "page/geometry.h"

#include "util/error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace geometry {

int64_t trunc64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

GridLayout layoutGrids(int panelWidth, int gridHeight, int w, int h)
{
    GridLayout g;
    g.bytesPerRow = (panelWidth - 8 - 18 * w) / (3 * w + 6) - 1;
    g.rowHeight = h + 2;
    g.rowCount = gridHeight / g.rowHeight - 1;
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
    s.position = int32_t(uint32_t(uint64_t(trunc64(double(topOffset) / s.scale))));
    s.lineStep = trunc64(double(bytesPerRow) / s.scale);
    s.pageStep = trunc64(double(bytesPerPage) / s.scale);
    return s;
}

int64_t scrollTop(ScrollCode code, int32_t thumb, int64_t t, int64_t fileSize, int bytesPerRow, int rowsShown,
                  double scale)
{
    if (bytesPerRow < 2)
        throw QV::util::Error(QV::util::errors::Assertion);
    const int64_t bpr = bytesPerRow;
    int64_t top = t;
    switch (code) {
    case ScrollCode::LineUp:
        top = t - bpr;
        break;
    case ScrollCode::LineDown:
        top = t + bpr;
        break;
    case ScrollCode::PageUp:
        top = t - bpr * rowsShown;
        break;
    case ScrollCode::PageDown:
        top = t + bpr * rowsShown;
        break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack: {
        const int64_t d = trunc64(double(thumb) * scale - double(t));
        top = t + (d / bpr) * bpr;
        break;
    }
    case ScrollCode::Top:
        top = 0;
        break;
    case ScrollCode::Bottom:
        top = t + ((fileSize - t) / bpr) * bpr;
        break;
    case ScrollCode::EndScroll:
        break;
    }
    const int64_t last = ((fileSize - 1) / bpr) * bpr;
    return std::max<int64_t>(0, std::min(top, last));
}

} // namespace geometry
