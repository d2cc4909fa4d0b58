#pragma once
#include <QTableWidget>

class QTableView;

namespace QV::util {

// A read-only grid of texts whose row 0, and optionally column 0, are fixed
// cells: they stay in view while the rest scrolls, and the user resizes the
// columns by the borders of row 0. Row 0 keeps its texts as cells too, so
// every cell is still addressed by (row, column) from the top left.
class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    StringGrid(int rows, int cols, bool fixedFirstColumn, QWidget* parent = nullptr);

    // Sets a cell's text; cells of row 0 also become the column's heading.
    void setCellText(int row, int col, const QString& text);
    QString cellText(int row, int col) const;
    // Paints the fixed cells in this colour.
    void setFixedColour(const QColor& colour);
    void setDefaultRowHeight(int height);
    // The column gets at least `width` pixels, and room for each of `texts`
    // and its heading in the grid's own font.
    void fitColumn(int col, int width, const QStringList& texts);
    // Pixels a cell needs to show `text` whole.
    int cellWidthFor(const QString& text) const;

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void updateGeometries() override;

private:
    void placeFrozen();
    QTableView* frozen_ = nullptr; // column 0 over the scrolling part
    QColor fixedColour_;
};

} // namespace QV::util
