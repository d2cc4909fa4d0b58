// Typing: hex digits in the hex grid, characters in the text grid, both
// recorded as pending edits.
#include "page/page_form.h"

#include "util/cellgrid.h"
#include "util/uiseam.h"

using QV::util::CellGrid;

// Each hex digit shifts in from the right: the byte's low nibble becomes its high one and the
// digit becomes the new low nibble. For example, byte 0x3A and key 'F' give (0x3A*16+15)%256 =
// 0xAF. The cursor stays put, so two keystrokes build a whole byte; any key that is not a hex
// digit changes nothing.
void TPageForm::BinGridKeyPress(CellGrid*, QChar character)
{
    if (ReadOnly) {
        ui_.beep();
        return;
    }
    const uint8_t old = effectiveByte(CursorOffset);
    const uint8_t c = uint8_t(character.unicode() & 0xFF);
    int d;
    if (c >= 0x30 && c <= 0x39)
        d = c - 0x30;
    else if (c >= 0x61 && c <= 0x66)
        d = c - 0x57;
    else if (c >= 0x41 && c <= 0x46)
        d = c - 0x37;
    else
        return;
    recordByte(CursorOffset, uint8_t((old * 16 + d) % 256));
    RedrawGrids();
    UpdateCommonTypes(CursorOffset);
    if (editsSheetShowing())
        FillEditGrid();
}

void TPageForm::TextGridKeyPress(CellGrid*, QChar character)
{
    if (ReadOnly) {
        ui_.beep();
        return;
    }
    // Only the low byte of the character is stored. The cursor then moves on as the Right arrow
    // would move it, which differs from hex typing.
    recordByte(CursorOffset, uint8_t(character.unicode() & 0xFF));
    BinGridKeyDown(TextGrid, Qt::Key_Right, Qt::NoModifier);
    if (editsSheetShowing())
        FillEditGrid();
}
