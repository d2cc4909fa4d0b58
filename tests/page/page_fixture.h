#pragma once
// A file page inside a plain top-level sheet, shown, active and sized to a
// chosen number of bytes per row and rows, driven with real key and mouse
// events.
#include "failure_log.h"
#include "page/page_form.h"
#include "scripted_ui.h"
#include "util/cellgrid.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The text of a side grid's cell; empty where the cell holds nothing.
inline QString cell(QTableWidget* g, int row, int col)
{
    return g->item(row, col) ? g->item(row, col)->text() : QString();
}

// A byte as the grids show it: two upper-case hex digits.
inline QString hex2(int b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }

// A page's pending edits as a plain map, and a file's bytes with edits applied.
using Edits = std::map<int64_t, uint8_t>;

inline Edits editsOf(const TPageForm* p) { return Edits(p->Edits.begin(), p->Edits.end()); }

inline std::vector<uint8_t> applied(std::vector<uint8_t> file, const Edits& edits)
{
    for (const auto& [offset, value] : edits)
        file[size_t(offset)] = value;
    return file;
}

class PageFixture {
public:
    PageFixture(const std::string& path, ScriptedUi& ui, bool readOnly = false, int bytesPerRow = 16, int rows = 20)
        : log(std::make_unique<FailureLog>())
        , sheet(std::make_unique<QWidget>())
    {
        auto* layout = new QVBoxLayout(sheet.get());
        layout->setContentsMargins(0, 0, 0, 0);
        sheet->resize(1000, 500);
        page = new TPageForm(sheet.get(), readOnly, path, ui);
        sheet->show();
        active = QTest::qWaitForWindowActive(sheet.get());
        shaped = shape(bytesPerRow, rows);
        page->BinGrid->setFocus();
        QCoreApplication::processEvents();
    }

    // Resizes the sheet until the page shows exactly this many bytes a row
    // and rows; false when the layout does not allow it.
    bool shape(int bytesPerRow, int rows)
    {
        const QFontMetrics fm(page->BinGrid->font());
        const int w = fm.horizontalAdvance(QLatin1Char('W'));
        const int h = fm.boundingRect(QStringLiteral("WW")).height();
        // Middle of the widths and heights that give the wanted counts.
        const int wantWidth = (bytesPerRow + 1) * (3 * w + 6) + 8 + 18 * w + (3 * w + 6) / 2;
        const int wantHeight = (rows + 1) * (h + 2) + (h + 2) / 2;
        for (int i = 0; i < 10; ++i) {
            if (page->BytesPerRow() == bytesPerRow && page->RowsShown() == rows)
                return true;
            sheet->resize(sheet->width() + wantWidth - page->Panel6->width(),
                          sheet->height() + wantHeight - page->Panel6->height());
            QCoreApplication::processEvents();
        }
        return page->BytesPerRow() == bytesPerRow && page->RowsShown() == rows;
    }

    // The cell of an offset in the current view (row, byte column).
    QPoint cellOf(int64_t offset) const
    {
        const int64_t rel = offset - page->TopOffset();
        return QPoint(int(rel % page->BytesPerRow()) + 1, int(rel / page->BytesPerRow()));
    }

    void click(QV::util::CellGrid* grid, int column, int row)
    {
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(column, row).center());
    }
    void clickOffset(QV::util::CellGrid* grid, int64_t offset)
    {
        const QPoint c = cellOf(offset);
        click(grid, c.x(), c.y());
    }

    // A pixel of the rendered view inside a cell, away from its text and outline.
    QColor background(const QImage& view, QV::util::CellGrid* grid, int column, int row) const
    {
        const QRect r = viewRect(grid, column, row);
        return view.pixelColor(r.right() - 1, r.bottom() - 1);
    }
    // The cell's rectangle in the rendered view.
    QRect viewRect(QV::util::CellGrid* grid, int column, int row) const
    {
        QRect r = grid->cellRect(column, row);
        if (grid == page->TextGrid)
            r.translate(page->BinGrid->width(), 0);
        return r;
    }

    std::unique_ptr<FailureLog> log; // outlives the sheet
    std::unique_ptr<QWidget> sheet;
    TPageForm* page = nullptr;
    bool active = false;
    bool shaped = false;
};

} // namespace testsupport
