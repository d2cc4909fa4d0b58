/*
 * Turns key presses and clicks in the two byte grids into a new cursor offset, scrolls so the
 * cursor stays visible, then repaints and refreshes the inspector. The offset arithmetic is left
 * to navigation::moveCursor, and GotoOffset puts a given offset's row at the top.
 */
#include "page/page_form.h"

#include "page/navigation.h"
#include "util/cellgrid.h"
#include "util/uiseam.h"

#include <QScrollBar>
#include <optional>

using QV::util::CellGrid;

namespace {

std::optional<QV::navigation::Key> tableKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return QV::navigation::Key::Left;
    case Qt::Key_Right:
        return QV::navigation::Key::Right;
    case Qt::Key_Up:
        return QV::navigation::Key::Up;
    case Qt::Key_Down:
        return QV::navigation::Key::Down;
    case Qt::Key_PageUp:
        return QV::navigation::Key::PageUp;
    case Qt::Key_PageDown:
        return QV::navigation::Key::PageDown;
    case Qt::Key_Home:
        return QV::navigation::Key::Home;
    case Qt::Key_End:
        return QV::navigation::Key::End;
    default:
        return std::nullopt;
    }
}

} // namespace

void TPageForm::BinGridKeyDown(CellGrid*, int key, Qt::KeyboardModifiers modifiers)
{
    const auto k = tableKey(key);
    const bool ctrl = modifiers & Qt::ControlModifier;
    // Ctrl+Up and Ctrl+Down scroll one line and leave the cursor where it is, even if it scrolls
    // out of view.
    if (k && ctrl && (*k == QV::navigation::Key::Up || *k == QV::navigation::Key::Down)) {
        ScrollBar1Scroll(*k == QV::navigation::Key::Up ? QV::geometry::ScrollCode::LineUp
                                                       : QV::geometry::ScrollCode::LineDown,
                         ScrollBar1->sliderPosition());
    } else if (k) {
        const bool shiftOrAlt = modifiers & (Qt::ShiftModifier | Qt::AltModifier);
        CursorOffset
            = QV::navigation::moveCursor(*k, ctrl, shiftOrAlt, CursorOffset, {FileSize, BytesPerRow(), BytesPerPage()});
        // Above the top, the cursor's row becomes the top row; past the last shown byte, the view
        // scrolls just far enough to make it the bottom row. With 16 per row, 10 rows shown and
        // cursor 170, row 10 gives top (10 - 10 + 1) * 16 = 16.
        if (CursorOffset < TopOffset()) {
            GotoOffset(CursorOffset);
        } else if (CursorOffset - TopOffset() >= BytesPerPage()) {
            TopPosition.setOffset((RowOfOffset(CursorOffset) - RowsShown() + 1) * BytesPerRow());
            SyncScrollBar();
        }
        RedrawGrids();
        UpdateCommonTypes(CursorOffset);
    }
    SelectEditRow();
}

bool TPageForm::BinGridSelectCell(CellGrid*, int column, int row)
{
    const int64_t offset = CellOffset(row, column);
    // Column 0 is the address column, and cells past the file's end are refused, so neither moves
    // the cursor.
    if (column < 1 || offset >= FileSize)
        return false;
    CursorOffset = offset;
    RedrawGrids();
    UpdateCommonTypes(CursorOffset);
    SelectEditRow();
    return true;
}

void TPageForm::GotoOffset(int64_t offset)
{
    // Clamped to 0 to FileSize - 1; for an empty file min gives -1 and max lifts it to 0.
    const int64_t c = std::max<int64_t>(0, std::min(offset, FileSize - 1));
    TopPosition.setOffset(RowOfOffset(c) * BytesPerRow());
    SyncScrollBar();
    CursorOffset = c;
    const int col = int(c % BytesPerRow()) + 1;
    for (CellGrid* g : {TextGrid, BinGrid}) {
        g->setRow(0);
        g->setCol(col);
    }
    // The grids' selections above may have passed through other cells.
    CursorOffset = c;
    RedrawGrids();
    UpdateCommonTypes(CursorOffset);
}
