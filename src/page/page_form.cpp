#include "page/page_form.h"

#include "page/inspector.h"
#include "util/cellgrid.h"
#include "util/error.h"
#include "util/failure.h"
#include "util/hextext.h"
#include "util/stringgrid.h"
#include "util/uiseam.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

using QV::util::CellGrid;
using QV::util::StringGrid;

namespace {

QFont gridFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(8);
    f.setBold(true);
    return f;
}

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

TPageForm::TPageForm(QWidget* owner, bool readOnly, const std::string& path, QV::util::UiSeam& ui)
    : QWidget(owner)
    , Path(path)
    , File(path, readOnly)
    , ui_(ui)
{
    TopPosition = File.begin();
    FileSize = File.size();
    ReadOnly = readOnly;
    CursorOffset = 0;

    buildComponents();
    if (owner) {
        auto* sheetLayout = qobject_cast<QBoxLayout*>(owner->layout());
        if (!sheetLayout) {
            sheetLayout = new QVBoxLayout(owner);
            sheetLayout->setContentsMargins(0, 0, 0, 0);
        }
        sheetLayout->addWidget(this);
    }
    show();

    LayoutGrids();
    SyncScrollBar();
    UpdateCommonTypes(0);

    // The inspector already holds the texts of offset 0; sizing it keeps them.
    // Columns are at least as wide as designed and wide enough for their
    // texts in the grid's own font.
    DataSG->setColumnCount(2);
    DataSG->setRowCount(22);
    DataSG->setCellText(0, 0, QStringLiteral("Type"));
    DataSG->setCellText(0, 1, QStringLiteral("Value"));
    QStringList typeNames;
    for (const auto& row : inspector::rows(inspector::Sample{}, inspector::Regional::system()))
        typeNames << row.type;
    DataSG->fitColumn(0, 64, typeNames);
    DataSG->fitColumn(1, 400, {});

    EditGrid->setColumnCount(3);
    EditGrid->setRowCount(2);
    EditGrid->setCellText(0, 0, QStringLiteral("address"));
    EditGrid->setCellText(0, 1, QStringLiteral("original"));
    EditGrid->setCellText(0, 2, QStringLiteral("new value"));
    EditGrid->fitColumn(0, 120, QV::util::widestOffsetTexts());
    EditGrid->fitColumn(1, 50, {QStringLiteral("FF")});
    EditGrid->fitColumn(2, 50, {QStringLiteral("FF")});
    // The side sheets start wide enough for the whole Edits list where the
    // font makes it wider than designed, within the side panel's limits.
    const int listWidth = EditGrid->columnWidth(0) + EditGrid->columnWidth(1) + EditGrid->columnWidth(2) +
                          2 * EditGrid->frameWidth() + EditGrid->verticalScrollBar()->sizeHint().width() + 8;
    const int side = std::clamp(listWidth, 254, 400);
    Splitter3->setSizes({555 + 254 - side, side});
    FillEditGrid();
}

TPageForm::~TPageForm() = default;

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
    ScrollBar1->setRange(0, geometry::ScrollMax);
    ScrollBar1->setFocusPolicy(Qt::NoFocus);
    row->addWidget(ScrollBar1);
    Panel6->installEventFilter(this);

    BinGrid = new CellGrid(Panel6);
    BinGrid->setObjectName(QStringLiteral("BinGrid"));
    TextGrid = new CellGrid(Panel6);
    TextGrid->setObjectName(QStringLiteral("TextGrid"));
    for (CellGrid* g : {BinGrid, TextGrid}) {
        g->drawCell = [this, g](QPainter& p, int col, int r, const QRect& rect, bool fixed) {
            BinGridDrawCell(g, p, col, r, rect, fixed);
        };
        g->selectCell = [this, g](int col, int r) { return BinGridSelectCell(g, col, r); };
        g->keyDown = [this, g](int key, Qt::KeyboardModifiers mods) { BinGridKeyDown(g, key, mods); };
        g->wheel = [this](int rows) {
            const auto code = rows > 0 ? geometry::ScrollCode::LineDown : geometry::ScrollCode::LineUp;
            for (int i = 0; i < std::abs(rows); ++i)
                ScrollBar1Scroll(code, ScrollBar1->sliderPosition());
        };
    }
    BinGrid->keyPress = [this](QChar c) { BinGridKeyPress(BinGrid, c); };
    TextGrid->keyPress = [this](QChar c) { TextGridKeyPress(TextGrid, c); };

    connect(ScrollBar1, &QScrollBar::actionTriggered, this, [this](int action) {
        using geometry::ScrollCode;
        ScrollCode code = ScrollCode::EndScroll;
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
        const auto code = thumbMoved_ ? geometry::ScrollCode::ThumbPosition : geometry::ScrollCode::EndScroll;
        thumbMoved_ = false;
        QV::util::runGuarded([&] { ScrollBar1Scroll(code, ScrollBar1->sliderPosition()); });
    });
    // Moves that are no action of the bar (its menu's "Scroll here", or an
    // edge set directly) reach the view too; the thumb's own placing does not.
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int value) {
        if (value == shownThumb_)
            return;
        using geometry::ScrollCode;
        const ScrollCode code = value == ScrollBar1->minimum()   ? ScrollCode::Top
                                : value == ScrollBar1->maximum() ? ScrollCode::Bottom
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
    DataSG = new StringGrid(22, 2, true, CommonTypesSheet);
    DataSG->setObjectName(QStringLiteral("DataSG"));
    DataSG->setDefaultRowHeight(16);
    DataSG->setFixedColour(QColor(224, 240, 240));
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
    EditGrid = new StringGrid(2, 3, false, EditsSheet);
    EditGrid->setObjectName(QStringLiteral("EditGrid"));
    EditGrid->setDefaultRowHeight(16);
    EditGrid->setFixedColour(QColor(0xE0, 0xF0, 0xF0));
    EditGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    EditGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    es->addWidget(EditGrid, 1);
    PageControl2->addTab(EditsSheet, QStringLiteral("Edits"));
    PageControl2->setCurrentWidget(CommonTypesSheet);

    auto guarded = [this](void (TPageForm::*handler)()) {
        return [this, handler] { QV::util::runGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(CommitBtn, &QToolButton::clicked, this, guarded(&TPageForm::CommitBtnClick));
    connect(DeleteAllBtn, &QToolButton::clicked, this, guarded(&TPageForm::DeleteAllBtnClick));
    connect(GotoBtn, &QToolButton::clicked, this, guarded(&TPageForm::GotoBtnClick));
    connect(DeleteRowBtn, &QToolButton::clicked, this, guarded(&TPageForm::DeleteRowBtnClick));
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int) {
        if (editsSheetShowing())
            QV::util::runGuarded([this] { EditsSheetShow(); });
    });
}

bool TPageForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel6 && event->type() == QEvent::Resize)
        Panel3Resize();
    return QWidget::eventFilter(watched, event);
}

int TPageForm::BytesPerRow() const { return BinGrid->colCount() - 1; }

int TPageForm::RowsShown() const { return BinGrid->rowCount(); }

int32_t TPageForm::BytesPerPage() const { return int32_t(uint32_t(BytesPerRow()) * uint32_t(RowsShown())); }

int64_t TPageForm::CellOffset(int row, int column) const
{
    return geometry::cellOffset(TopOffset(), row, column, BytesPerRow());
}

int64_t TPageForm::RowOfOffset(int64_t offset) const { return geometry::rowOfOffset(offset, BytesPerRow()); }

void TPageForm::LayoutGrids()
{
    const QFont f = gridFont();
    BinGrid->setFont(f);
    TextGrid->setFont(f);
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(QLatin1Char('W'));
    const int h = fm.boundingRect(QStringLiteral("WW")).height();
    auto g = geometry::layoutGrids(Panel6->width(), Panel6->height(), w, h);
    // Before the page has its size there is no room at all; keep one byte a row.
    g.bytesPerRow = std::max(g.bytesPerRow, 1);
    g.rowCount = std::max(g.rowCount, 1);

    BinGrid->setDefaultRowHeight(g.rowHeight);
    BinGrid->setColCount(g.bytesPerRow + 1);
    BinGrid->setRowCount(g.rowCount);
    BinGrid->setColWidth(0, g.addressWidth);
    for (int c = 1; c <= g.bytesPerRow; ++c)
        BinGrid->setColWidth(c, g.hexCellWidth);
    const int binWidth = 18 * w + (g.bytesPerRow + 1) * (2 * w + 4);
    BinGrid->setGeometry(0, 0, binWidth, Panel6->height());

    TextGrid->setDefaultRowHeight(g.rowHeight);
    TextGrid->setRowCount(g.rowCount);
    TextGrid->setColCount(g.bytesPerRow + 1);
    TextGrid->setColWidth(0, g.textFixedWidth);
    for (int c = 1; c <= g.bytesPerRow; ++c)
        TextGrid->setColWidth(c, g.textCellWidth);
    TextGrid->setGeometry(binWidth, 0, std::max(Panel6->width() - binWidth, 0), Panel6->height());

    HexLabel->move(BinGrid->x() + BinGrid->width() / 2, HexLabel->y());
    TextLabel->move(TextGrid->x() + TextGrid->width() / 2 - TextLabel->width() / 2, TextLabel->y());
}

void TPageForm::SyncScrollBar()
{
    const auto s = geometry::syncScrollBar(FileSize, TopOffset(), BytesPerRow(), BytesPerPage());
    ScrollScale = s.scale;
    auto bound = [](int64_t v) { return int(std::clamp<int64_t>(v, 1, geometry::ScrollMax)); };
    // Placing the thumb is not a drag of it: a move reported back would turn
    // the thumb's coarse step into a new top offset on large files.
    const QSignalBlocker quiet(ScrollBar1);
    ScrollBar1->setSingleStep(bound(s.lineStep));
    ScrollBar1->setPageStep(bound(s.pageStep));
    // A held thumb stays under the mouse: rewriting it would make the
    // release read the program's position instead of the user's.
    if (!ScrollBar1->isSliderDown())
        ScrollBar1->setSliderPosition(s.position);
    shownThumb_ = ScrollBar1->sliderPosition();
}

void TPageForm::ScrollBar1Scroll(geometry::ScrollCode code, int32_t thumb)
{
    const int64_t top = geometry::scrollTop(code, thumb, TopOffset(), FileSize, BytesPerRow(), RowsShown(), ScrollScale);
    TopPosition.setOffset(top);
    SyncScrollBar();
    RedrawGrids();
}

void TPageForm::Panel3Resize()
{
    LayoutGrids();
    SyncScrollBar();
}

void TPageForm::RedrawGrids()
{
    BinGrid->update();
    TextGrid->update();
}

uint8_t TPageForm::effectiveByte(int64_t offset) { return edits::effectiveByte(Edits, File, FileSize, offset); }

uint8_t TPageForm::originalByte(int64_t offset) { return edits::originalByte(File, offset); }

void TPageForm::recordByte(int64_t offset, uint8_t value) { edits::recordByte(Edits, File, offset, value); }
