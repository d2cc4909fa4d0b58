/*
 * Paints the cells of the hex and text grids, on screen through the grids' drawCell callbacks and
 * into off-screen images. CellText gives a cell's text with pending edits applied, and DrawCell
 * picks its colours. PaintGrid walks every cell of a grid, letting RenderGrid and RenderView draw
 * a grid without the widget painting itself.
 */
#include "page/page_form.h"

#include "page/page_constants.h"
#include "util/cellgrid.h"
#include "util/codepage.h"
#include "util/hextext.h"
#include "util/painterstate.h"

#include <QPainter>

using QV::util::CellGrid;

bool TPageForm::IsPrintable(uint8_t b) { return QV::util::isPrintable(b); }

// Column 0 holds the address in the hex grid and a blank in the text grid. Other cells show the
// edited byte, as hex or as a character with '.' for unprintable bytes, and are empty past the
// file's end.
QString TPageForm::CellText(int row, int column, bool hex)
{
    if (column == 0) {
        if (!hex)
            return QStringLiteral(" ");
        // A row beyond 2^63 - 1 has no address to show.
        const auto start = QV::geometry::rowStart(TopOffset(), row, BytesPerRow());
        return start ? QV::util::offsetText(*start) : QString();
    }
    const int64_t offset = CellOffset(row, column);
    if (offset >= FileSize)
        return QString();
    const uint8_t b = effectiveByte(offset);
    if (hex)
        return QV::util::byteText(b);
    return IsPrintable(b) ? QString(QV::util::charFromByte(b)) : QStringLiteral(".");
}

void TPageForm::DrawCell(QPainter& canvas, int column, int row, const QRect& rect, bool fixed, bool hex)
{
    const QString text = CellText(row, column, hex);
    const bool focused = (hex ? BinGrid : TextGrid)->hasFocus();
    const QPalette& pal = BinGrid->palette();
    QColor font;
    // Fixed cells come first, then the cursor cell, then edited bytes, then plain ones. The cursor
    // cell is filled only while its grid has focus; otherwise it gets just an outline.
    if (fixed) {
        canvas.fillRect(rect, hex ? QV::page::FixedCellColour : QColor(0xFF, 0xFF, 0xFF));
        font = hex ? QColor(0x00, 0x00, 0x80) : pal.color(QPalette::Text);
    } else if (CellOffset(row, column) == CursorOffset) {
        const QColor highlight = pal.color(QPalette::Highlight);
        if (focused)
            canvas.fillRect(rect, highlight);
        canvas.setPen(highlight);
        canvas.setBrush(Qt::NoBrush);
        // Shrunk by one pixel on the right and bottom so the outline stays inside the cell's
        // rectangle.
        canvas.drawRect(rect.adjusted(0, 0, -1, -1));
        font = focused ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    } else if (column != 0 && isEdited(CellOffset(row, column))) {
        canvas.fillRect(rect, QColor(0xF7, 0xFB, 0xC0));
        font = QColor(0xFF, 0x00, 0x00);
    } else {
        canvas.fillRect(rect, pal.color(QPalette::Base));
        font = pal.color(QPalette::Text);
    }
    canvas.setPen(font);
    canvas.drawText(rect, Qt::AlignLeft | Qt::AlignTop, text);
}

void TPageForm::BinGridDrawCell(CellGrid* sender, QPainter& canvas, int column, int row, const QRect& rect, bool fixed)
{
    DrawCell(canvas, column, row, rect, fixed, sender == BinGrid);
}

void TPageForm::PaintGrid(QPainter& canvas, CellGrid* grid, bool hex)
{
    // A painter on an image starts with the application's font, not the grid's.
    canvas.setFont(grid->font());
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->colCount(); ++c) {
            const QV::util::PainterState saved(canvas);
            DrawCell(canvas, c, r, grid->cellRect(c, r), c < grid->fixedCols(), hex);
        }
}

BitmapPtr TPageForm::RenderGrid(CellGrid* grid, bool hex)
{
    // The white fill is the only background the unfocused cursor cell gets, since DrawCell draws
    // only its outline.
    BitmapPtr bitmap(new QImage(grid->size(), QImage::Format_RGB32));
    bitmap->fill(Qt::white);
    QPainter canvas(bitmap.get());
    PaintGrid(canvas, grid, hex);
    return bitmap;
}

BitmapPtr TPageForm::RenderView()
{
    BitmapPtr view(new QImage(BinGrid->width() + TextGrid->width(), std::max(BinGrid->height(), TextGrid->height()),
                              QImage::Format_RGB32));
    view->fill(Qt::white);
    // Both grids straight into the one image, each clipped to its own width
    // as its own image would be.
    QPainter canvas(view.get());
    // With a 300-pixel-wide hex grid, the text grid is clipped from x 300 and shifted right by
    // 300, so its cell rectangles, which start at 0, land beside the hex grid.
    canvas.setClipRect(QRect(QPoint(0, 0), BinGrid->size()));
    PaintGrid(canvas, BinGrid, true);
    canvas.setClipRect(QRect(QPoint(BinGrid->width(), 0), TextGrid->size()));
    canvas.translate(BinGrid->width(), 0);
    PaintGrid(canvas, TextGrid, false);
    return view;
}
