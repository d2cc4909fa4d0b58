// The inspector and the Edits list as the user sees them: every text whole in
// its column, row 0 and the type column fixed while the rest scrolls,
// columns the user can widen, and no cell that takes typing.
#include "gui_main.h"
#include "page/inspector.h"
#include "page_fixture.h"
#include "testfiles.h"
#include "util/hextext.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <cstring>

using namespace testsupport;
using QV::util::StringGrid;

namespace {

QV::inspector::Sample sampleOf(uint64_t le)
{
    QV::inspector::Sample s{};
    for (size_t i = 0; i < 8; ++i)
        s[i] = uint8_t(le >> (8 * i));
    return s;
}

QV::inspector::Sample sampleOfDouble(double d)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &d, 8);
    return sampleOf(bits);
}

// Samples whose texts are among the longest each row can show.
std::vector<QV::inspector::Sample> longSamples()
{
    return {
        sampleOf(0),
        sampleOf(~0ULL),
        sampleOf(0x8000000080000000ULL), // the smallest int32 twice
        sampleOf(0x8000000000000001ULL), // int64 near its smallest
        sampleOf(0x80808080FF7FFFFFULL), // the most negative float
        sampleOf(0x0000000080800001ULL), // a tiny negative float with 15 digits
        sampleOfDouble(-2.2250738585072014e-308),
        sampleOfDouble(-1.2345678901234567e-100),
        sampleOfDouble(2958465.99998843), // 9999-12-31 23:59:59
        sampleOfDouble(-657434.99998843), // 0100-01-01, far back
        sampleOf(0x00000000FF9FBF5DULL), // File Date 2107-12-31 23:58:58
        sampleOf(0x000000007FFFFFFFULL), // the last time_t
        sampleOf(0x00000000FFFFFF7FULL), // RGBA with every channel wide
    };
}

// A cell shows its text on one line: the line feed of the time_t text is
// dropped from the picture (checked on its own below).
QString shown(QString text)
{
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// Room for text in a cell of the column: the width less the grid line and
// the item's text margins on both sides.
int textRoom(const StringGrid* g, int col)
{
    const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
    return g->columnWidth(col) - (g->showGrid() ? 1 : 0) - 2 * margin;
}

void showEdits(TPageForm* p) { p->PageControl2->setCurrentWidget(p->EditsSheet); }

// The item view that paints the grid's point p, and the cell it shows there.
QModelIndex cellSeenAt(StringGrid* g, QPoint p)
{
    QWidget* w = g->childAt(p);
    for (QWidget* v = w; v && v != g->parentWidget(); v = v->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(v))
            if (!qobject_cast<QHeaderView*>(view))
                return view->indexAt(view->viewport()->mapFrom(g, p));
    return {};
}

QString headingSeenAt(StringGrid* g, QPoint p)
{
    for (QWidget* v = g->childAt(p); v && v != g; v = v->parentWidget())
        if (auto* header = qobject_cast<QHeaderView*>(v)) {
            const int section = header->logicalIndexAt(header->viewport()->mapFrom(g, p));
            return header->model()->headerData(section, Qt::Horizontal).toString();
        }
    return {};
}

// Drags the right border of a column's heading by dx pixels.
void dragBorder(QHeaderView* header, int col, int dx)
{
    const int border = header->sectionViewportPosition(col) + header->sectionSize(col) - 1;
    const int y = header->height() / 2;
    QWidget* vp = header->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(border, y));
    QTest::mouseMove(vp, QPoint(border + dx / 2, y));
    QTest::mouseMove(vp, QPoint(border + dx, y));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(border + dx, y));
}

} // namespace

class SideGridsTest : public QObject {
    Q_OBJECT

private slots:
    // Every text either grid can hold fits its column, measured in the
    // grid's own font; the headings fit their sections.
    void everyTextFitsItsColumn()
    {
        TempFiles t;
        ScriptedUi ui;
        PageFixture f(t.make("f", std::vector<uint8_t>(64, 0)), ui);
        TPageForm* p = f.page;

        struct Case {
            StringGrid* grid;
            int col;
            QString text;
        };
        std::vector<Case> cases;
        for (int64_t offset : {int64_t(0), int64_t(3), int64_t(4), int64_t(0x100000005), INT64_MAX})
            cases.push_back({p->EditGrid, 0, QV::util::offsetText(offset)});
        // One address in each digit up to the largest offset a file can have.
        for (uint64_t d = 0; d < 8; ++d)
            cases.push_back({p->EditGrid, 0, QV::util::offsetText(int64_t(d * 0x1111111111111111ULL))});
        for (int b = 0; b < 256; ++b) {
            cases.push_back({p->EditGrid, 1, QV::util::byteText(uint8_t(b))});
            cases.push_back({p->EditGrid, 2, QV::util::byteText(uint8_t(b))});
        }
        for (const auto& sample : longSamples())
            for (const auto& row : QV::inspector::rows(sample, QV::inspector::Regional::system())) {
                cases.push_back({p->DataSG, 0, row.type});
                cases.push_back({p->DataSG, 1, row.value});
            }

        for (const Case& c : cases) {
            const int need = c.grid->fontMetrics().horizontalAdvance(shown(c.text));
            QVERIFY2(need <= textRoom(c.grid, c.col),
                     qPrintable(QStringLiteral("%1 column %2: \"%3\" needs %4, has %5")
                                    .arg(c.grid->objectName())
                                    .arg(c.col)
                                    .arg(c.text)
                                    .arg(need)
                                    .arg(textRoom(c.grid, c.col))));
        }
        for (StringGrid* g : {p->DataSG, p->EditGrid}) {
            QHeaderView* h = g->horizontalHeader();
            QVERIFY(!h->isHidden());
            for (int col = 0; col < g->columnCount(); ++col)
                QVERIFY2(h->sectionSizeHint(col) <= h->sectionSize(col),
                         qPrintable(g->objectName() + QStringLiteral(" heading ") + g->cellText(0, col)));
        }
        QCOMPARE(p->EditGrid->cellText(0, 2), QString("new value"));
        QCOMPARE(p->EditGrid->horizontalHeaderItem(2)->text(), QString("new value"));
    }

    // The time_t text keeps its line feed; the cell shows it on one line.
    void timeTextShowsOnOneLine()
    {
        TempFiles t;
        ScriptedUi ui;
        PageFixture f(t.make("f", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}), ui);
        TPageForm* p = f.page;
        QCOMPARE(p->DataSG->cellText(12, 0), QString("time_t"));
        const QString value = p->DataSG->cellText(12, 1);
        QVERIFY2(value.endsWith(QLatin1Char('\n')) && value.size() > 1, qPrintable(value));
        auto* delegate = qobject_cast<QStyledItemDelegate*>(p->DataSG->itemDelegate());
        QVERIFY(delegate);
        const QString display = delegate->displayText(value, p->DataSG->locale());
        QCOMPARE(display, value.chopped(1));
    }

    // Scrolled sideways, the inspector still shows its type column and its
    // headings; scrolled down, the Edits list still shows its headings.
    void fixedRowAndColumnStayInView()
    {
        TempFiles t;
        ScriptedUi ui;
        PageFixture f(t.make("f", std::vector<uint8_t>(256, 0x10)), ui);
        TPageForm* p = f.page;
        StringGrid* g = p->DataSG;
        QScrollBar* across = g->horizontalScrollBar();
        QVERIFY2(across->maximum() > 0, "the value column is wider than the sheet");
        across->setValue(across->maximum());
        QCoreApplication::processEvents();
        const int x = g->frameWidth() + 4;
        const int top = g->frameWidth() + g->horizontalHeader()->height();
        const QModelIndex seen = cellSeenAt(g, QPoint(x, top + g->rowViewportPosition(3) + 8));
        QCOMPARE(seen.column(), 0);
        QCOMPARE(seen.data().toString(), QString("uint8"));
        QCOMPARE(headingSeenAt(g, QPoint(x, g->frameWidth() + 4)), QString("Type"));
        // The value column scrolled under it.
        QVERIFY(g->columnViewportPosition(1) < g->columnWidth(0));

        showEdits(p);
        for (int64_t o = 0; o < 120; ++o)
            p->recordByte(o, 0x77);
        p->FillEditGrid();
        QCoreApplication::processEvents();
        StringGrid* e = p->EditGrid;
        e->verticalScrollBar()->setValue(e->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        QVERIFY(e->rowAt(0) > 1);
        QCOMPARE(headingSeenAt(e, QPoint(e->frameWidth() + 4, e->frameWidth() + 4)), QString("address"));
    }

    // A value cell that becomes current (a click, the arrow keys) is brought
    // into view beside the fixed type column, not under it: the start of the
    // value stays readable and the types stay in place.
    void currentValueStaysBesideTheTypes()
    {
        TempFiles t;
        ScriptedUi ui;
        PageFixture f(t.make("f", pattern(64)), ui);
        StringGrid* g = f.page->DataSG;
        QVERIFY2(g->horizontalScrollBar()->maximum() > 0, "the value column is wider than the sheet");
        g->setFocus();
        for (const int row : {3, 20, 1}) {
            g->setCurrentCell(row, 1);
            QCoreApplication::processEvents();
            QVERIFY2(g->columnViewportPosition(1) >= g->columnWidth(0), qPrintable(QString::number(row)));
            QTest::keyClick(g, Qt::Key_Down);
            QCoreApplication::processEvents();
            QVERIFY2(g->columnViewportPosition(1) >= g->columnWidth(0), qPrintable(QString::number(row)));
        }
        // Scrolling sideways by hand still works.
        g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
        QVERIFY(g->columnViewportPosition(1) < g->columnWidth(0));
    }

    // The user widens a column by dragging the border of its heading, the
    // fixed type column too.
    void columnsWidenByTheirHeadings()
    {
        TempFiles t;
        ScriptedUi ui;
        PageFixture f(t.make("f", std::vector<uint8_t>(64, 0)), ui);
        TPageForm* p = f.page;
        const int typeWidth = p->DataSG->columnWidth(0);
        // The type column's heading lies over the scrolling one's.
        QHeaderView* typeHeading = nullptr;
        for (auto* h : p->DataSG->findChildren<QHeaderView*>())
            if (h != p->DataSG->horizontalHeader() && h->orientation() == Qt::Horizontal && h->isVisible())
                typeHeading = h;
        QVERIFY(typeHeading);
        dragBorder(typeHeading, 0, 30);
        QCOMPARE(p->DataSG->columnWidth(0), typeWidth + 30);

        showEdits(p);
        QCoreApplication::processEvents();
        const int originalWidth = p->EditGrid->columnWidth(1);
        dragBorder(p->EditGrid->horizontalHeader(), 1, 25);
        QCOMPARE(p->EditGrid->columnWidth(1), originalWidth + 25);
    }

    // No cell of either grid takes typing; after "delete all" and after a
    // commit, the empty row of the list is neither current nor selected.
    void noCellIsEditable()
    {
        TempFiles t;
        ScriptedUi ui;
        const auto path = t.make("f", std::vector<uint8_t>(64, 0));
        PageFixture f(path, ui);
        TPageForm* p = f.page;
        StringGrid* g = p->DataSG;
        const QString before = g->cellText(3, 1);
        const QRect cell = g->visualItemRect(g->item(3, 1));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClicks(g, "12");
        QTest::keyClick(g, Qt::Key_F2);
        QTest::keyClicks(g, "34");
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(g->cellText(3, 1), before);

        for (const char* how : {"delete all", "commit"}) {
            p->BinGrid->setFocus();
            QTest::keyClicks(p->BinGrid, "41");
            showEdits(p);
            QCOMPARE(p->EditGrid->currentRow(), 1);
            if (QByteArray(how) == "commit")
                p->CommitBtn->click();
            else
                p->DeleteAllBtn->click();
            QVERIFY(!p->Edits.hasEdits());
            QCOMPARE(p->EditGrid->rowCount(), 2);
            QVERIFY2(p->EditGrid->currentRow() < 0, how);
            QVERIFY2(p->EditGrid->selectedItems().isEmpty(), how);
            p->PageControl2->setCurrentWidget(p->CommonTypesSheet);
        }
        for (StringGrid* grid : {p->DataSG, p->EditGrid}) {
            QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c)
                    if (auto* item = grid->item(r, c))
                        QVERIFY(!(item->flags() & Qt::ItemIsEditable));
        }
    }
};

VEX_GUI_TEST_MAIN(SideGridsTest)
#include "test_side_grids.moc"
