/*
 * Computes where a navigation key puts the cursor from the cursor, file size, row width and page
 * size alone. With Ctrl only Home and End move it, Shift or Alt freeze it, and each plain key
 * keeps it within 0 to fileSize - 1.
 */
#include "page/navigation.h"

#include <algorithm>

namespace QV::navigation {

int64_t moveCursor(Key key, bool ctrl, bool shiftOrAlt, int64_t c, const View& v)
{
    const int64_t last = v.fileSize - 1;
    const int64_t bpr = v.bytesPerRow;
    if (ctrl) {
        switch (key) {
        case Key::Home:
            return 0;
        case Key::End:
            return last;
        default:
            return c;
        }
    }
    if (shiftOrAlt)
        return c;
    switch (key) {
    case Key::Left:
        return c > 0 ? c - 1 : c;
    case Key::Right:
        return c < last ? c + 1 : c;
    case Key::Up:
        return c >= bpr ? c - bpr : c;
    case Key::Down:
        return c < v.fileSize - bpr ? c + bpr : c;
    case Key::PageUp:
        return std::max<int64_t>(0, c - v.bytesPerPage);
    case Key::PageDown:
        // Against the distance left, so no sum passes 2^63 - 1.
        return last - c > v.bytesPerPage ? c + v.bytesPerPage : last;
    case Key::Home:
        return (c / bpr) * bpr;
    // End stops at the row's last byte or the file's last byte, whichever comes first: 16 per row,
    // cursor 37, fileSize 40 gives rowStart 32 and result 39.
    case Key::End: {
        const int64_t rowStart = (c / bpr) * bpr;
        return last - rowStart > bpr - 1 ? rowStart + bpr - 1 : last;
    }
    }
    return c;
}

} // namespace QV::navigation
