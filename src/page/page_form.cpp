/*
 * Sets up a page over one file and keeps the hex view's geometry in step with its panel and scroll
 * bar. The constructor opens the file, builds the widgets, lays out the grids, places the scroll
 * bar, then fills the inspector and the edit list. Afterwards Panel6 resizes lay the grids out
 * again through eventFilter, and scroll actions move the top offset and resync the bar. Row width
 * and page size come from the grids' current counts, so offsets follow whatever LayoutGrids last
 * set.
 */
#include "page/page_form.h"

#include "page/inspector.h"
#include "page/page_constants.h"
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

} // namespace

TPageForm::TPageForm(QWidget* owner, bool readOnly, const std::string& path, QV::util::UiSeam& ui)
    : QWidget(owner)
    , Path(path)
    , File(path, readOnly)
    , ui_(ui)
{
    // The view starts at the file's first byte with the cursor on it.
    TopPosition = File.begin();
    FileSize = File.size();
    ReadOnly = readOnly;
    CursorOffset = 0;

    buildComponents();
    // An owner without a box layout gets a new vertical one, so the page fills the owner.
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
    DataSG->setRowCount(QV::page::InspectorGridRows);
    DataSG->setCellText(0, 0, QStringLiteral("Type"));
    DataSG->setCellText(0, 1, QStringLiteral("Value"));
    QStringList typeNames;
    // Only the type texts of these rows are used, to size column 0.
    for (const auto& row : QV::inspector::rows(QV::inspector::Sample{}, QV::inspector::Regional::system()))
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
    const int listWidth = EditGrid->columnWidth(0) + EditGrid->columnWidth(1) + EditGrid->columnWidth(2)
        + 2 * EditGrid->frameWidth() + EditGrid->verticalScrollBar()->sizeHint().width() + 8;
    // A list width of 300 gives a side panel of 300 and a hex view of 555 + 254 - 300 = 509, so
    // the total stays 809.
    const int side = std::clamp(listWidth, 254, 400);
    Splitter3->setSizes({555 + 254 - side, side});
    FillEditGrid();
}

TPageForm::~TPageForm() = default;

bool TPageForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of Panel6 lay the grids out again; every event is still passed on.
    if (watched == Panel6 && event->type() == QEvent::Resize)
        Panel3Resize();
    return QWidget::eventFilter(watched, event);
}

// Column 0 of BinGrid is the address column, so bytes per row is one less than its column count.
int TPageForm::BytesPerRow() const { return BinGrid->colCount() - 1; }

int TPageForm::RowsShown() const { return BinGrid->rowCount(); }

// The product is taken in unsigned 32-bit arithmetic, where wrapping is defined, and then narrowed
// to int32_t.
int32_t TPageForm::BytesPerPage() const { return int32_t(uint32_t(BytesPerRow()) * uint32_t(RowsShown())); }

int64_t TPageForm::CellOffset(int row, int column) const
{
    return QV::geometry::cellOffset(TopOffset(), row, column, BytesPerRow());
}

int64_t TPageForm::RowOfOffset(int64_t offset) const { return QV::geometry::rowOfOffset(offset, BytesPerRow()); }

void TPageForm::LayoutGrids()
{
    const QFont f = gridFont();
    BinGrid->setFont(f);
    TextGrid->setFont(f);
    const QFontMetrics fm(f);
    // Cell sizes come from the width of 'W' and the height of "WW" in the fixed-width grid font.
    const int w = fm.horizontalAdvance(QLatin1Char('W'));
    const int h = fm.boundingRect(QStringLiteral("WW")).height();
    const auto g = QV::geometry::layoutGrids(Panel6->width(), Panel6->height(), w, h);

    BinGrid->setDefaultRowHeight(g.rowHeight);
    BinGrid->setColCount(g.bytesPerRow + 1);
    BinGrid->setRowCount(g.rowCount);
    BinGrid->setColWidth(0, g.addressWidth);
    for (int c = 1; c <= g.bytesPerRow; ++c)
        BinGrid->setColWidth(c, g.hexCellWidth);
    BinGrid->setGeometry(0, 0, g.binWidth, Panel6->height());

    TextGrid->setDefaultRowHeight(g.rowHeight);
    TextGrid->setRowCount(g.rowCount);
    TextGrid->setColCount(g.bytesPerRow + 1);
    TextGrid->setColWidth(0, g.textFixedWidth);
    for (int c = 1; c <= g.bytesPerRow; ++c)
        TextGrid->setColWidth(c, g.textCellWidth);
    // The text grid takes whatever width the hex grid leaves, never a negative width.
    TextGrid->setGeometry(g.binWidth, 0, std::max(Panel6->width() - g.binWidth, 0), Panel6->height());

    // HexLabel starts at the hex grid's centre, and TextLabel is centred over the text grid.
    HexLabel->move(BinGrid->x() + BinGrid->width() / 2, HexLabel->y());
    TextLabel->move(TextGrid->x() + TextGrid->width() / 2 - TextLabel->width() / 2, TextLabel->y());
}

void TPageForm::SyncScrollBar()
{
    const auto s = QV::geometry::syncScrollBar(FileSize, TopOffset(), BytesPerRow(), BytesPerPage());
    // Kept so that scrollTop can map later thumb positions back to byte offsets.
    ScrollScale = s.scale;
    // Steps are clamped to 1 to ScrollMax, so on a tiny or huge file a step is never zero or out
    // of range.
    auto bound = [](int64_t v) { return int(std::clamp<int64_t>(v, 1, QV::geometry::ScrollMax)); };
    // Placing the thumb is not a drag of it: a move reported back would turn
    // the thumb's coarse step into a new top offset on large files.
    const QSignalBlocker quiet(ScrollBar1);
    ScrollBar1->setSingleStep(bound(s.lineStep));
    ScrollBar1->setPageStep(bound(s.pageStep));
    // A held thumb stays under the mouse: rewriting it would make the
    // release read the program's position instead of the user's.
    if (!ScrollBar1->isSliderDown())
        ScrollBar1->setSliderPosition(s.position);
    // Records the position actually shown, which is the user's position while the thumb is held,
    // for the valueChanged handler to recognise.
    shownThumb_ = ScrollBar1->sliderPosition();
}

void TPageForm::ScrollBar1Scroll(QV::geometry::ScrollCode code, int32_t thumb)
{
    // Only the top offset moves; the cursor keeps its offset even if it leaves the view.
    const int64_t top
        = QV::geometry::scrollTop(code, thumb, TopOffset(), FileSize, BytesPerRow(), RowsShown(), ScrollScale);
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

// These byte accessors delegate to the edits helpers: effectiveByte applies pending edits, and
// originalByte reads the file alone.
uint8_t TPageForm::effectiveByte(int64_t offset) { return QV::edits::effectiveByte(Edits, File, FileSize, offset); }

uint8_t TPageForm::originalByte(int64_t offset) { return QV::edits::originalByte(File, offset); }

void TPageForm::recordByte(int64_t offset, uint8_t value) { QV::edits::recordByte(Edits, File, offset, value); }
