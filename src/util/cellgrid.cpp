#include "util/cellgrid.h"

#include "util/failure.h"
#include "util/painterstate.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

namespace QV::util {

CellGrid::CellGrid(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without it dead keys and compose sequences arrive as their bare letters.
    setAttribute(Qt::WA_InputMethodEnabled);
    colWidths_.assign(2, 64);
}

void CellGrid::setColCount(int n)
{
    colWidths_.resize(size_t(std::max(n, 1)), colWidths_.empty() ? 64 : colWidths_.back());
    if (col_ >= colCount())
        col_ = colCount() - 1;
    update();
}

void CellGrid::setRowCount(int n)
{
    rowCount_ = std::max(n, 0);
    if (row_ >= rowCount_)
        row_ = std::max(rowCount_ - 1, 0);
    update();
}

void CellGrid::setDefaultRowHeight(int h)
{
    rowHeight_ = std::max(h, 1);
    update();
}

void CellGrid::setColWidth(int col, int width)
{
    colWidths_.at(size_t(col)) = width;
    update();
}

QRect CellGrid::cellRect(int col, int row) const
{
    int x = 0;
    for (int c = 0; c < col; ++c)
        x += colWidths_[size_t(c)];
    return QRect(x, row * rowHeight_, colWidths_.at(size_t(col)), rowHeight_);
}

bool CellGrid::cellAt(QPoint p, int& col, int& row) const
{
    if (p.x() < 0 || p.y() < 0)
        return false;
    row = p.y() / rowHeight_;
    if (row >= rowCount_)
        return false;
    int x = 0;
    for (int c = 0; c < colCount(); ++c) {
        x += colWidths_[size_t(c)];
        if (p.x() < x) {
            col = c;
            return true;
        }
    }
    return false;
}

bool CellGrid::trySelect(int col, int row)
{
    if (col < fixedCols() || col >= colCount() || row < 0 || row >= rowCount_)
        return false;
    if (selectCell && !selectCell(col, row))
        return false;
    col_ = col;
    row_ = row;
    return true;
}

void CellGrid::setRow(int row)
{
    if (row != row_)
        trySelect(col_, row);
}

void CellGrid::setCol(int col)
{
    if (col != col_)
        trySelect(col, row_);
}

void CellGrid::selectAt(QPoint p)
{
    int col = 0;
    int row = 0;
    if (cellAt(p, col, row) && (col != col_ || row != row_))
        trySelect(col, row);
}

bool CellGrid::event(QEvent* e)
{
    // Tab and Backtab would move the focus before reaching keyPressEvent.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::event(e);
}

void CellGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.fillRect(rect(), palette().color(QPalette::Base));
    if (!drawCell)
        return;
    try {
        int x = 0;
        for (int c = 0; c < colCount(); ++c) {
            const int w = colWidths_[size_t(c)];
            if (x >= width())
                break;
            for (int r = 0; r < rowCount_; ++r) {
                const QRect cell(x, r * rowHeight_, w, rowHeight_);
                const PainterState saved(p);
                drawCell(p, c, r, cell, c < fixedCols());
            }
            x += w;
        }
        paintFailureShown_ = false;
    } catch (const std::exception& e) {
        // Shown once, after painting: a message box repaints the grid, and a
        // failure that comes back with every repaint must not stack boxes.
        if (!paintFailureShown_) {
            paintFailureShown_ = true;
            QTimer::singleShot(0, this, [text = QString::fromLocal8Bit(e.what())] { showFailure(text); });
        }
    }
}

void CellGrid::keyPressEvent(QKeyEvent* e)
{
    e->accept();
    runGuarded([&] { handleKey(e); });
}

void CellGrid::handleKey(QKeyEvent* e)
{
    if (keyDown)
        keyDown(e->key(), e->modifiers());
    // Chords with Alt, Super or Meta are the desktop's keys: they type nothing.
    // AltGr is not among them, it reports the group switch modifier.
    if (e->modifiers() & (Qt::AltModifier | Qt::MetaModifier))
        return;
    // Delete carries a DEL character on some platforms; it types nothing.
    QString text = e->key() == Qt::Key_Delete ? QString() : e->text();
    // Ctrl+letter types its control character even where the platform gives no text.
    if (text.isEmpty() && (e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        text = QChar(char16_t(e->key() - Qt::Key_A + 1));
    type(text);
}

void CellGrid::type(const QString& text)
{
    for (QChar c : text) {
        if (!keyPress)
            return;
        keyPress(c);
    }
}

void CellGrid::inputMethodEvent(QInputMethodEvent* e)
{
    e->accept();
    // A pre-edit text is not typed yet; only what the input method commits is.
    runGuarded([&] { type(e->commitString()); });
}

QVariant CellGrid::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return cellRect(col_, row_);
    case Qt::ImHints:
        // No text to predict or correct: each character is a byte.
        return int(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void CellGrid::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    // A click always asks, even on the current cell: the cursor may have moved
    // away from it by the keys since.
    int col = 0;
    int row = 0;
    if (e->button() == Qt::LeftButton && cellAt(e->position().toPoint(), col, row))
        runGuarded([&] { trySelect(col, row); });
}

void CellGrid::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton)
        runGuarded([&] { selectAt(e->position().toPoint()); });
}

void CellGrid::wheelEvent(QWheelEvent* e)
{
    e->accept();
    wheelRemainder_ += e->angleDelta().y();
    const int notches = wheelRemainder_ / 120;
    wheelRemainder_ -= notches * 120;
    if (notches && wheel)
        runGuarded([&] { wheel(-notches * 3); });
}

void CellGrid::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    update();
}

void CellGrid::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    update();
}

} // namespace QV::util
