#pragma once
#include <cstdint>

// Where the cursor keys move the cursor; everything counted from offset 0.
namespace QV::navigation {

enum class Key { Left, Right, Up, Down, PageUp, PageDown, Home, End };

struct View {
    int64_t fileSize;
    int bytesPerRow;
    int32_t bytesPerPage;
};

// The cursor after the key. Ctrl+Up and Ctrl+Down scroll instead and leave the
// cursor; Shift or Alt without Ctrl move nothing.
int64_t moveCursor(Key key, bool ctrl, bool shiftOrAlt, int64_t cursor, const View& view);

} // namespace QV::navigation
