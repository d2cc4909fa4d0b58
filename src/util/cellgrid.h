#pragma once
#include <QWidget>
#include <functional>
#include <vector>

class QPainter;

namespace QV::util {

// A grid of owner-drawn cells. It paints nothing itself, never scrolls, asks
// before its current cell changes, and hands every key to its owner: the grid
// has no keyboard behaviour of its own (Tab included). Characters composed by
// an input method (dead keys, compose, IMEs) arrive one at a time through
// keyPress, exactly like typed ones.
class CellGrid : public QWidget {
    Q_OBJECT
public:
    explicit CellGrid(QWidget* parent = nullptr);

    void setColCount(int n);
    int colCount() const { return int(colWidths_.size()); }
    void setRowCount(int n);
    int rowCount() const { return rowCount_; }
    void setDefaultRowHeight(int h);
    int defaultRowHeight() const { return rowHeight_; }
    void setColWidth(int col, int width);
    int colWidth(int col) const { return colWidths_.at(size_t(col)); }
    int fixedCols() const { return 1; }

    int col() const { return col_; }
    int row() const { return row_; }
    // Each change is a cell selection that the owner may refuse.
    void setRow(int row);
    void setCol(int col);

    QRect cellRect(int col, int row) const;
    // The cell under a point, or false outside every cell.
    bool cellAt(QPoint p, int& col, int& row) const;

    std::function<void(QPainter& p, int col, int row, const QRect& rect, bool fixed)> drawCell;
    std::function<bool(int col, int row)> selectCell;
    std::function<void(int key, Qt::KeyboardModifiers mods)> keyDown;
    std::function<void(QChar c)> keyPress;
    std::function<void(int rows)> wheel; // positive: towards the end of the file

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void handleKey(QKeyEvent* e);
    void type(const QString& text);
    bool trySelect(int col, int row);
    void selectAt(QPoint p);

    std::vector<int> colWidths_;
    int rowCount_ = 0;
    int rowHeight_ = 16;
    int col_ = 1;
    int row_ = 0;
    int wheelRemainder_ = 0;
    bool paintFailureShown_ = false;
};

} // namespace QV::util
