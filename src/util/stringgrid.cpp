/*
 * Builds a read-only table whose row 0 holds headings as hidden cells, with an optional second
 * QTableView laid over column 0 that shares the model and selection model, so that column stays
 * put during horizontal scrolling. setUpView gives both views the same delegate and header
 * settings. The vertical scroll bars are linked both ways, column 0 widths are mirrored between
 * the two headers, and placeFrozen resizes the overlay whenever geometry changes. setCellText
 * creates items on first use and copies row 0 texts into the horizontal header.
 */
#include "util/stringgrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace QV::util {

namespace {

// A cell shows its text on one line: a value may end in a line feed (the C
// library's time text does), which would otherwise cut it short with "…".
QString oneLine(QString text)
{
    // Trailing breaks are dropped and inner ones become spaces: "a\nb\n" gives "a b".
    auto isBreak = [](QChar c) { return c == u'\n' || c == u'\r' || c == QChar::LineSeparator; };
    while (!text.isEmpty() && isBreak(text.back()))
        text.chop(1);
    for (QChar& c : text)
        if (isBreak(c))
            c = u' ';
    return text;
}

class OneLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the displayed text is flattened; cellText still returns the stored text with its
    // breaks.
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        return oneLine(QStyledItemDelegate::displayText(value, locale));
    }
};

void setUpView(QTableView* view)
{
    view->setItemDelegate(new OneLineDelegate(view));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    // Lets rows be as short as one pixel.
    view->verticalHeader()->setMinimumSectionSize(1);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setSectionsClickable(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->horizontalHeader()->setMinimumSectionSize(8);
    // Row 0's texts reach the screen through the horizontal header, which setCellText fills.
    view->setRowHidden(0, true); // row 0 is the heading
}

} // namespace

StringGrid::StringGrid(int rows, int cols, bool fixedFirstColumn, QWidget* parent)
    : QTableWidget(std::max(rows, 1), cols, parent)
    , fixedColour_(0xE0, 0xF0, 0xF0)
{
    setUpView(this);
    if (!fixedFirstColumn)
        return;
    // Column 0 is a second view of the same cells laid over the first column,
    // so it stays put while the rest scrolls sideways.
    frozen_ = new QTableView(this);
    frozen_->setModel(model());
    // Sharing the selection model shows a selection made in either view in both.
    frozen_->setSelectionModel(selectionModel());
    setUpView(frozen_);
    // Keyboard focus stays in the main grid.
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only column 0 stays visible in the overlay; this reruns on column insertion, since new
    // columns would otherwise show in it.
    auto hideScrolling = [this] {
        for (int c = 1; c < columnCount(); ++c)
            frozen_->setColumnHidden(c, true);
    };
    hideScrolling();
    connect(model(), &QAbstractItemModel::columnsInserted, frozen_, hideScrolling);
    // Stacking the viewport under the overlay keeps the overlay painted on top.
    viewport()->stackUnder(frozen_);
    // setValue emits nothing when the value is unchanged, so this two-way link does not loop.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (col != 0)
            return;
        // The inequality checks here and in the handler below stop the two sectionResized handlers
        // from feeding each other.
        if (frozen_->columnWidth(0) != size)
            frozen_->setColumnWidth(0, size);
        placeFrozen();
    });
    // The user drags the border of the frozen heading.
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (col == 0 && columnWidth(0) != size)
            setColumnWidth(0, size);
    });
    frozen_->show();
    placeFrozen();
}

void StringGrid::setCellText(int row, int col, const QString& text)
{
    QTableWidgetItem* item = this->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        // Shown, never edited in place.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Fixed cells are row 0 and, only with the overlay, column 0.
        if (row == 0 || (frozen_ && col == 0))
            item->setBackground(fixedColour_);
        setItem(row, col, item);
    }
    item->setText(text);
    if (row == 0) {
        auto* heading = horizontalHeaderItem(col);
        if (!heading) {
            heading = new QTableWidgetItem;
            setHorizontalHeaderItem(col, heading);
        }
        heading->setText(text);
    }
}

QString StringGrid::cellText(int row, int col) const
{
    const QTableWidgetItem* item = this->item(row, col);
    // A cell never set has no item and reads as a null QString.
    return item ? item->text() : QString();
}

void StringGrid::setFixedColour(const QColor& colour)
{
    fixedColour_ = colour;
    const QString sheet = QStringLiteral("QHeaderView::section { background-color: %1; border: 0;"
                                         " border-right: 1px solid #b8c8c8; border-bottom: 1px solid #b8c8c8;"
                                         " padding: 0 3px; }")
                              .arg(colour.name());
    // The same sheet on both headers keeps the overlay's heading matching the rest.
    horizontalHeader()->setStyleSheet(sheet);
    if (frozen_)
        frozen_->horizontalHeader()->setStyleSheet(sheet);
}

void StringGrid::setDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
    if (frozen_)
        frozen_->verticalHeader()->setDefaultSectionSize(height);
}

int StringGrid::cellWidthFor(const QString& text) const
{
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.features |= QStyleOptionViewItem::HasDisplay;
    opt.text = oneLine(text);
    const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), this);
    // The style measures an item showing the flattened text; one pixel more covers the grid line.
    return size.width() + (showGrid() ? 1 : 0);
}

void StringGrid::fitColumn(int col, int width, const QStringList& texts)
{
    // The heading's own size hint also counts toward the width.
    int w = std::max(width, horizontalHeader()->sectionSizeHint(col));
    for (const QString& t : texts)
        w = std::max(w, cellWidthFor(t));
    setColumnWidth(col, w);
}

void StringGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTableWidget::scrollTo(index, hint);
    // The view does not know that the fixed column covers its left edge: a
    // cell it brought there would sit under the types, unreadable.
    if (!frozen_ || !index.isValid() || index.column() == 0)
        return;
    // With column 0 at 100 px and the target cell at viewport x 40, covered is 60, and scrolling
    // back by 60 puts the cell at x 100.
    const int covered = columnWidth(0) - columnViewportPosition(index.column());
    if (covered > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - covered);
}

void StringGrid::updateGeometries()
{
    QTableWidget::updateGeometries();
    // The overlay follows each layout pass of the headers and scroll bars.
    placeFrozen();
}

void StringGrid::placeFrozen()
{
    if (!frozen_)
        return;
    // Matching header heights keeps the overlay's rows level with the main grid's.
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // Placed inside the frame at the top left, as wide as column 0 and tall enough for the header
    // plus the viewport.
    frozen_->setGeometry(frameWidth(), frameWidth(), columnWidth(0),
                         viewport()->height() + horizontalHeader()->height());
}

} // namespace QV::util
