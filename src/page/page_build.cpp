// The page's widgets: the hex view with its labels, grids and scroll bar,
// and the side sheets with the inspector and the pending edits.
#include "page/page_form.h"

#include "page/page_constants.h"
#include "util/cellgrid.h"
#include "util/failure.h"
#include "util/stringgrid.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

using QV::util::CellGrid;
using QV::util::StringGrid;

namespace {

// Builds a flat 24x22 tool button with a 16x16 icon from a resource path and a tooltip; autoRaise
// leaves it frameless until the mouse is over it.
QToolButton* glyphButton(QWidget* parent, const char* icon, const char* tip)
{
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setFixedSize(24, 22);
    b->setIconSize(QSize(16, 16));
    b->setIcon(QIcon(QString::fromLatin1(icon)));
    b->setToolTip(QString::fromLatin1(tip));
    return b;
}

} // namespace

// Creates every child widget and connects its callbacks; grid sizes, column widths and headings
// are set afterwards by LayoutGrids and the constructor. Panel3 holds the hex view, Panel2 the
// side sheets, and Panel6 the two CellGrids. Each scroll-bar signal becomes a ScrollCode handed to
// ScrollBar1Scroll with the bar's current position.
void TPageForm::buildComponents()
{
    auto* pageLayout = new QHBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(this);
    pageLayout->addWidget(Panel1);
    auto* panel1Layout = new QHBoxLayout(Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);

    Splitter3 = new QSplitter(Qt::Horizontal, Panel1);
    Splitter3->setChildrenCollapsible(false);
    panel1Layout->addWidget(Splitter3);

    Panel3 = new QWidget(Splitter3);
    Panel3->setMinimumSize(400, 300);
    Panel2 = new QWidget(Splitter3);
    Panel2->setMinimumWidth(200);
    Panel2->setMaximumWidth(400);
    Splitter3->addWidget(Panel3);
    Splitter3->addWidget(Panel2);
    // Extra width goes to the hex view, the side panel stays within its 200 to 400 limits, and
    // collapsing is off so neither side can be dragged to nothing.
    Splitter3->setStretchFactor(0, 1);
    Splitter3->setStretchFactor(1, 0);
    Splitter3->setSizes({555, 254});

    // The hex view: labels above, grids, and one scroll bar for the whole file.
    auto* p3 = new QVBoxLayout(Panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    p3->setSpacing(0);
    Panel5 = new QWidget(Panel3);
    Panel5->setFixedHeight(21);
    p3->addWidget(Panel5);
    QFont labelFont = font();
    labelFont.setBold(true);
    // Labels get a bold copy of the form's font and their natural size; LayoutGrids later
    // re-centres HexLabel and TextLabel over their grids, while AddressLabel stays at x 32.
    auto makeLabel = [&](const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), Panel5);
        l->setFont(labelFont);
        l->setStyleSheet(QStringLiteral("color: #800000"));
        l->adjustSize();
        return l;
    };
    AddressLabel = makeLabel("ADDRESS");
    AddressLabel->move(32, 4);
    HexLabel = makeLabel("HEX");
    HexLabel->move(200, 4);
    TextLabel = makeLabel("TEXT");
    TextLabel->move(400, 4);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    p3->addLayout(row, 1);
    Panel6 = new QWidget(Panel3);
    row->addWidget(Panel6, 1);
    ScrollBar1 = new QScrollBar(Qt::Vertical, Panel3);
    ScrollBar1->setFixedWidth(17);
    // The range is fixed at 0 to ScrollMax whatever the file size; SyncScrollBar and scrollTop
    // convert between it and byte offsets through ScrollScale. NoFocus keeps key presses with the
    // grids.
    ScrollBar1->setRange(0, QV::geometry::ScrollMax);
    ScrollBar1->setFocusPolicy(Qt::NoFocus);
    row->addWidget(ScrollBar1);
    // Resizes of Panel6 reach eventFilter, which lays the grids out again for the new size.
    Panel6->installEventFilter(this);

    BinGrid = new CellGrid(Panel6);
    BinGrid->setObjectName(QStringLiteral("BinGrid"));
    TextGrid = new CellGrid(Panel6);
    TextGrid->setObjectName(QStringLiteral("TextGrid"));
    // Both grids share the drawing, selection, navigation and wheel handlers; BinGridDrawCell
    // tells hex from text by comparing the sender with BinGrid. Only typed characters go to
    // different handlers.
    for (CellGrid* g : {BinGrid, TextGrid}) {
        g->drawCell = [this, g](QPainter& p, int col, int r, const QRect& rect, bool fixed) {
            BinGridDrawCell(g, p, col, r, rect, fixed);
        };
        g->selectCell = [this, g](int col, int r) { return BinGridSelectCell(g, col, r); };
        g->keyDown = [this, g](int key, Qt::KeyboardModifiers mods) { BinGridKeyDown(g, key, mods); };
        // A wheel step of n rows scrolls n single lines, down for positive n and up for negative,
        // each step reading the thumb as the previous one left it; zero rows does nothing.
        g->wheel = [this](int rows) {
            const auto code = rows > 0 ? QV::geometry::ScrollCode::LineDown : QV::geometry::ScrollCode::LineUp;
            for (int i = 0; i < std::abs(rows); ++i)
                ScrollBar1Scroll(code, ScrollBar1->sliderPosition());
        };
    }
    BinGrid->keyPress = [this](QChar c) { BinGridKeyPress(BinGrid, c); };
    TextGrid->keyPress = [this](QChar c) { TextGridKeyPress(TextGrid, c); };

    connect(ScrollBar1, &QScrollBar::actionTriggered, this, [this](int action) {
        using QV::geometry::ScrollCode;
        ScrollCode code = ScrollCode::EndScroll;
        // Each slider action maps to one ScrollCode; SliderMove is the tracked thumb, and any
        // other action returns without scrolling rather than being sent as EndScroll.
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            code = ScrollCode::LineUp;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            code = ScrollCode::LineDown;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = ScrollCode::PageUp;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = ScrollCode::PageDown;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = ScrollCode::Top;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = ScrollCode::Bottom;
            break;
        case QAbstractSlider::SliderMove:
            code = ScrollCode::ThumbTrack;
            // Only moves made while the thumb is held mark it as dragged; the flag then stays set
            // until the release or the next press clears it.
            thumbMoved_ = thumbMoved_ || ScrollBar1->isSliderDown();
            break;
        default:
            return;
        }
        QV::util::runGuarded([&] { ScrollBar1Scroll(code, ScrollBar1->sliderPosition()); });
    });
    connect(ScrollBar1, &QScrollBar::sliderPressed, this, [this] { thumbMoved_ = false; });
    // The thumb stays where the user let it go until this runs, so the
    // release takes that place; a click on the thumb alone moves nothing.
    connect(ScrollBar1, &QScrollBar::sliderReleased, this, [this] {
        const auto code = thumbMoved_ ? QV::geometry::ScrollCode::ThumbPosition : QV::geometry::ScrollCode::EndScroll;
        thumbMoved_ = false;
        QV::util::runGuarded([&] { ScrollBar1Scroll(code, ScrollBar1->sliderPosition()); });
    });
    // Moves that are no action of the bar (its menu's "Scroll here", or an
    // edge set directly) reach the view too; the thumb's own placing does not.
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int value) {
        // shownThumb_ is the position SyncScrollBar last placed with signals blocked, so an equal
        // value is the program's own placing. Values at either end of the range are sent as Top or
        // Bottom.
        if (value == shownThumb_)
            return;
        using QV::geometry::ScrollCode;
        const ScrollCode code = value == ScrollBar1->minimum() ? ScrollCode::Top
            : value == ScrollBar1->maximum()                   ? ScrollCode::Bottom
                                                               : ScrollCode::ThumbPosition;
        QV::util::runGuarded([&] { ScrollBar1Scroll(code, value); });
    });

    // The side sheets: data inspector and pending edits.
    auto* p2 = new QVBoxLayout(Panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    PageControl2 = new QTabWidget(Panel2);
    p2->addWidget(PageControl2);
    CommonTypesSheet = new QWidget;
    auto* ct = new QVBoxLayout(CommonTypesSheet);
    ct->setContentsMargins(0, 0, 0, 0);
    // Two columns, type and value, over InspectorGridRows rows; UpdateCommonTypes fills the
    // values, and the constructor sets the headings and fits the columns.
    DataSG = new StringGrid(QV::page::InspectorGridRows, 2, true, CommonTypesSheet);
    DataSG->setObjectName(QStringLiteral("DataSG"));
    DataSG->setDefaultRowHeight(16);
    DataSG->setFixedColour(QV::page::FixedCellColour);
    DataSG->setStyleSheet(QStringLiteral("QTableView { color: #000080; }"));
    ct->addWidget(DataSG);
    PageControl2->addTab(CommonTypesSheet, QStringLiteral("Common Types"));

    EditsSheet = new QWidget;
    auto* es = new QVBoxLayout(EditsSheet);
    es->setContentsMargins(0, 0, 0, 0);
    es->setSpacing(0);
    Panel4 = new QWidget(EditsSheet);
    auto* p4 = new QHBoxLayout(Panel4);
    p4->setContentsMargins(2, 2, 2, 2);
    p4->setSpacing(2);
    CommitBtn = glyphButton(Panel4, ":/icons/commit.svg", "commit changes");
    DeleteAllBtn = glyphButton(Panel4, ":/icons/deleteall.svg", "delete all");
    GotoBtn = glyphButton(Panel4, ":/icons/gotoedit.svg", "go to selected address");
    DeleteRowBtn = glyphButton(Panel4, ":/icons/deleterow.svg", "delete row");
    for (auto* b : {CommitBtn, DeleteAllBtn, GotoBtn, DeleteRowBtn})
        p4->addWidget(b);
    p4->addStretch(1);
    es->addWidget(Panel4);
    // Starts with the heading row and one empty row, the shape FillEditGrid keeps when there are
    // no edits. Whole-row single selection suits GotoBtnClick and DeleteRowBtnClick, which act on
    // the current row.
    EditGrid = new StringGrid(2, 3, false, EditsSheet);
    EditGrid->setObjectName(QStringLiteral("EditGrid"));
    EditGrid->setDefaultRowHeight(16);
    EditGrid->setFixedColour(QV::page::FixedCellColour);
    EditGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    EditGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    es->addWidget(EditGrid, 1);
    PageControl2->addTab(EditsSheet, QStringLiteral("Edits"));
    PageControl2->setCurrentWidget(CommonTypesSheet);

    using QV::util::guardedSlot;
    connect(CommitBtn, &QToolButton::clicked, this, guardedSlot(this, &TPageForm::CommitBtnClick));
    connect(DeleteAllBtn, &QToolButton::clicked, this, guardedSlot(this, &TPageForm::DeleteAllBtnClick));
    connect(GotoBtn, &QToolButton::clicked, this, guardedSlot(this, &TPageForm::GotoBtnClick));
    connect(DeleteRowBtn, &QToolButton::clicked, this, guardedSlot(this, &TPageForm::DeleteRowBtnClick));
    // The edit list is refilled each time its tab becomes current, because SelectEditRow does
    // nothing while the sheet is hidden.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int) {
        if (editsSheetShowing())
            QV::util::runGuarded([this] { EditsSheetShow(); });
    });
}
