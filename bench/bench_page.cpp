// What a huge file costs the file page, as ratios of two things measured in
// one run: resident memory, opening, stepping and painting on a huge file
// against the same on a small one; the bytes a commit writes against the
// changed spans of the windows its edits fall in; and a full repaint against
// drawing the same cells with QPainter directly. Runs offscreen; every file lives in a
// temporary directory that goes when the run ends.
//
//   bench_page [--rows]     every figure, as a table (or tab-separated rows)
//   bench_page --rss SIZE   opens 8 files of SIZE bytes in the main window,
//                           paints each and prints VmRSS in KiB; the full run
//                           starts one fresh process per size

#include "bench_table.h"
#include "drivers.h"
#include "gui_main.h"
#include "main_window.h"
#include "testfiles.h"
#include "util/cellgrid.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::TempFiles;

constexpr int64_t KiB = 1024;
constexpr int64_t MiB = KiB * 1024;
constexpr int64_t GiB = MiB * 1024;
constexpr int64_t Window = 65536;

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(what);
}

// Lets layout, update requests and the paints they cause run to the end.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

long vmRssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Counts the paints of the two grids, to make sure a timed step really
// painted what it claims to.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(TPageForm* page)
    {
        page->BinGrid->installEventFilter(this);
        page->TextGrid->installEventFilter(this);
    }
    long paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

// A top-level window that a page fills, as a tab sheet does.
class Host {
public:
    explicit Host(QSize size)
    {
        auto* layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        widget.resize(size);
        widget.show();
        check(QTest::qWaitForWindowExposed(&widget), "window not exposed");
    }
    QWidget widget;
};

// ---- resident memory, in a child process --------------------------------

int rssChild(int argc, char** argv, int64_t size)
{
    auto driver = testsupport::realDriver();
    ScopedDriver scope(*driver);
    VexApplication app(argc, argv);
    TempFiles files;
    // Every file starts with the same bytes, so all views show the same cells.
    const auto head = testsupport::pattern(size_t(std::min<int64_t>(size, 8 * KiB)));
    std::vector<QString> paths;
    for (int i = 0; i < 8; ++i) {
        const auto p = files.makeSparse("file" + std::to_string(i) + ".bin", size);
        testsupport::writeAt(p, 0, head);
        paths.push_back(QString::fromStdString(p));
    }
    testsupport::ScriptedUi ui;
    testsupport::MainWindow window(ui, testsupport::MainWindow::StatusTimer::Running);
    window.resize(1100, 720);
    window.show();
    check(QTest::qWaitForWindowExposed(&window), "window not exposed");
    for (const QString& p : paths)
        window.openFile(p);
    check(window.FilePages->count() == 8 && ui.messages.empty(), "files did not open");
    for (int i = 0; i < 8; ++i) {
        window.FilePages->setCurrentIndex(i);
        settle();
        const QPixmap shot = window.grab();
        check(!shot.isNull() && window.pageAt(i)->FileSize == size, "page not painted");
    }
    settle();
    // Freed images (each grab is a few MiB) may stay in the heap or go back
    // to the system depending on what was allocated after them; hand back
    // what is free, so the figure counts what the program holds.
    ::malloc_trim(0);
    std::printf("%ld\n", vmRssKiB());
    return 0;
}

// Runs this program again with --rss and reads the number it prints.
long rssOfChild(int64_t size)
{
    int out[2];
    check(::pipe(out) == 0, "pipe");
    const pid_t pid = ::fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const std::string arg = std::to_string(size);
        ::execl("/proc/self/exe", "bench_page", "--rss", arg.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "memory child failed");
    const long kib = std::atol(text.c_str());
    check(kib > 0, "memory child printed no VmRSS");
    return kib;
}

// ---- opening to the first full rendering ----------------------------------

double openToRendering(Host& host, const std::string& path, QV::util::UiSeam& ui)
{
    const auto t0 = Clock::now();
    auto* page = new TPageForm(&host.widget, false, path, ui);
    PaintCounter counter(page);
    settle();
    const BitmapPtr view = page->RenderView();
    const double t = seconds(t0);
    check(counter.paints >= 2 && view->width() > 100 && view->height() > 100, "page not rendered");
    delete page;
    settle();
    return t;
}

// ---- one Right key step with its repaint -----------------------------------

double rightStep(TPageForm* page, int64_t start, int steps)
{
    // Both pages step with the focus in their hex grid, so both draw the
    // same cursor.
    page->window()->activateWindow();
    page->BinGrid->setFocus();
    page->GotoOffset(start);
    settle();
    check(page->BinGrid->hasFocus(), "hex grid has no focus");
    PaintCounter counter(page);
    const auto t0 = Clock::now();
    for (int i = 0; i < steps; ++i) {
        page->BinGridKeyDown(page->BinGrid, Qt::Key_Right, Qt::NoModifier);
        settle();
    }
    const double t = seconds(t0) / steps;
    check(page->CursorOffset == start + steps, "cursor did not step");
    check(counter.paints >= 2L * steps, "a step did not repaint both grids");
    return t;
}

// ---- the commit's write-backs ------------------------------------------------

// The bytes a commit must write: the windows it moves through start with no
// window, and each edit outside the current one loads a window starting at
// that edit; each window takes back the span from its first to its last edit.
int64_t spansOfCommit(const std::set<int64_t>& offsets)
{
    int64_t total = 0;
    int64_t start = 0;
    int64_t last = 0;
    bool any = false;
    for (const int64_t o : offsets) {
        if (any && o >= start && o < start + Window) {
            last = o;
            continue;
        }
        if (any)
            total += last - start + 1;
        start = last = o;
        any = true;
    }
    return any ? total + last - start + 1 : 0;
}

// ---- a full repaint against drawing the same cells directly -----------------

struct Cell {
    QRect rect;
    QColor fill;
    QColor pen;
    QString text;
    bool outline = false;
};

// The cells of both grids as the page draws them, in view coordinates.
std::vector<Cell> cellsOf(TPageForm* page)
{
    std::vector<Cell> cells;
    const QPalette& pal = page->BinGrid->palette();
    for (const bool hex : {true, false}) {
        QV::util::CellGrid* grid = hex ? page->BinGrid : page->TextGrid;
        const bool focused = grid->hasFocus();
        for (int c = 0; c < grid->colCount(); ++c) {
            if (grid->cellRect(c, 0).x() >= grid->width())
                break;
            for (int r = 0; r < grid->rowCount(); ++r) {
                Cell cell;
                cell.rect = grid->cellRect(c, r).translated(grid->pos());
                cell.text = page->CellText(r, c, hex);
                if (c == 0) {
                    cell.fill = hex ? QColor(0xE0, 0xF0, 0xF0) : QColor(0xFF, 0xFF, 0xFF);
                    cell.pen = hex ? QColor(0x00, 0x00, 0x80) : pal.color(QPalette::Text);
                } else if (page->CellOffset(r, c) == page->CursorOffset) {
                    cell.fill = focused ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
                    cell.pen = pal.color(focused ? QPalette::HighlightedText : QPalette::Text);
                    cell.outline = true;
                } else {
                    cell.fill = pal.color(QPalette::Base);
                    cell.pen = pal.color(QPalette::Text);
                }
                cells.push_back(cell);
            }
        }
    }
    return cells;
}

QImage drawDirectly(const std::vector<Cell>& cells, QSize size, const QFont& font, const QColor& highlight)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    for (const Cell& c : cells) {
        p.fillRect(c.rect, c.fill);
        if (c.outline) {
            p.setPen(highlight);
            p.setBrush(Qt::NoBrush);
            p.drawRect(c.rect.adjusted(0, 0, -1, -1));
        }
        p.setPen(c.pen);
        p.drawText(c.rect, Qt::AlignLeft | Qt::AlignTop, c.text);
    }
    return image;
}

// Grows the window until the page's grids cover exactly this size.
void sizeGridsTo(Host& host, TPageForm* page, QSize grids)
{
    for (int i = 0; i < 4 && page->Panel6->size() != grids; ++i) {
        host.widget.resize(host.widget.size() + grids - page->Panel6->size());
        settle();
    }
    check(page->Panel6->size() == grids, "grids did not take the size asked for");
}

std::string fmt(const char* format, double a, double b = 0)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

int runAll(int argc, char** argv)
{
    const bool tabbed = bench::wantsRows(argc, argv);
    std::vector<bench::Row> rows;

    // Memory first, each measurement in a process of its own; the median of
    // three for each size.
    std::fprintf(stderr, "memory: 8 files of 8 GiB against 8 of 8 KiB, each in a fresh process...\n");
    std::vector<double> bigRss, smallRss;
    for (int i = 0; i < 3; ++i) {
        bigRss.push_back(double(rssOfChild(8 * GiB)));
        smallRss.push_back(double(rssOfChild(8 * KiB)));
    }
    const long rssBig = long(median(bigRss));
    const long rssSmall = long(median(smallRss));
    const double memRatio = double(rssBig) / double(rssSmall);
    const long memDiff = rssBig - rssSmall;
    std::fprintf(stderr, "  VmRSS %ld KiB against %ld KiB (%+ld KiB)\n", rssBig, rssSmall, memDiff);
    rows.push_back({fmt("resident memory, 8 x 8 GiB / 8 x 8 KiB (%+.0f KiB)", double(memDiff)), memRatio,
                    "<= 1.05, diff < 2 MiB", memRatio <= 1.05 && memDiff < 2 * MiB / KiB});

    auto real = testsupport::realDriver();
    testsupport::FaultDriver fault;
    ScopedDriver useReal(*real);
    VexApplication app(argc, argv);
    testsupport::ScriptedUi ui;
    TempFiles files;

    // The small file, and the same bytes at the top of the huge one, so both
    // show the same cells.
    const auto bytes = testsupport::pattern(size_t(64 * KiB), 7);
    const auto smallPath = files.make("small.bin", bytes);
    const int64_t bigSize = 64 * GiB;
    const auto bigPath = files.makeSparse("big.bin", bigSize);
    testsupport::writeAt(bigPath, 0, bytes);

    {
        std::fprintf(stderr, "opening to the first full rendering, 64 GiB against 64 KiB...\n");
        Host host(QSize(1100, 720));
        std::vector<double> big, small;
        for (int i = 0; i < 2; ++i) {
            openToRendering(host, bigPath, ui);
            openToRendering(host, smallPath, ui);
        }
        for (int i = 0; i < 15; ++i) {
            big.push_back(openToRendering(host, bigPath, ui));
            small.push_back(openToRendering(host, smallPath, ui));
        }
        const double b = median(big), s = median(small);
        std::fprintf(stderr, "  median %.2f ms against %.2f ms\n", b * 1e3, s * 1e3);
        rows.push_back({"open to first rendering, 64 GiB / 64 KiB", b / s, "<= 1.2", b / s <= 1.2});
    }

    {
        std::fprintf(stderr, "Right key steps with their repaint, 64 GiB against 64 KiB...\n");
        Host bigHost(QSize(1100, 720)), smallHost(QSize(1100, 720));
        auto* bigPage = new TPageForm(&bigHost.widget, false, bigPath, ui);
        auto* smallPage = new TPageForm(&smallHost.widget, false, smallPath, ui);
        settle();
        // The same bytes again in the middle of the huge file, on a row
        // boundary, so both pages step over the same cells.
        const int bytesPerRow = smallPage->BytesPerRow();
        check(bigPage->BytesPerRow() == bytesPerRow, "pages laid out differently");
        const int64_t middle = bigSize / 2 / bytesPerRow * bytesPerRow;
        testsupport::writeAt(bigPath, middle, bytes);
        const int64_t from = 16 * KiB;
        constexpr int steps = 50;
        rightStep(bigPage, middle + from, steps);
        rightStep(smallPage, from, steps);
        std::vector<double> big, small;
        for (int i = 0; i < 21; ++i) {
            big.push_back(rightStep(bigPage, middle + from, steps));
            small.push_back(rightStep(smallPage, from, steps));
        }
        const double b = median(big), s = median(small);
        std::fprintf(stderr, "  median %.1f us against %.1f us a step\n", b * 1e6, s * 1e6);
        rows.push_back({"Right key step with repaint, 64 GiB / 64 KiB", b / s, "<= 1.1", b / s <= 1.1});
    }

    {
        std::fprintf(stderr, "full repaint of 1920 x 1080 grids against drawing the same cells directly...\n");
        Host host(QSize(1920 + 400, 1080 + 40));
        auto* page = new TPageForm(&host.widget, false, smallPath, ui);
        settle();
        page->BinGrid->setFocus();
        sizeGridsTo(host, page, QSize(1920, 1080));
        page->GotoOffset(100);
        settle();

        const std::vector<Cell> cells = cellsOf(page);
        const QSize size = page->Panel6->size();
        const QFont font = page->BinGrid->font();
        const QColor highlight = page->BinGrid->palette().color(QPalette::Highlight);
        // The direct drawing must show what the page shows, pixel for pixel.
        const QImage direct = drawDirectly(cells, size, font, highlight);
        const QImage rendered = page->RenderView()->convertToFormat(QImage::Format_RGB32);
        check(direct == rendered, "direct drawing differs from the page's rendering");

        std::vector<double> grab, render, plain;
        for (int i = 0; i < 3; ++i) {
            (void)page->Panel6->grab();
            (void)drawDirectly(cells, size, font, highlight);
        }
        for (int i = 0; i < 15; ++i) {
            auto t0 = Clock::now();
            const QPixmap shot = page->Panel6->grab();
            grab.push_back(seconds(t0));
            check(shot.size() == size, "grab has the wrong size");
            t0 = Clock::now();
            const BitmapPtr view = page->RenderView();
            render.push_back(seconds(t0));
            t0 = Clock::now();
            const QImage image = drawDirectly(cells, size, font, highlight);
            plain.push_back(seconds(t0));
        }
        const double g = median(grab), r = median(render), d = median(plain);
        std::fprintf(stderr, "  %zu cells: grab %.2f ms, RenderView %.2f ms, direct %.2f ms\n", cells.size(), g * 1e3,
                     r * 1e3, d * 1e3);
        rows.push_back({"full repaint 1920 x 1080 (grab) / direct QPainter", g / d, "<= 1.5", g / d <= 1.5});
        rows.push_back({"RenderView 1920 x 1080 / direct QPainter", r / d, "<= 1.5", r / d <= 1.5});
        delete page;
        settle();
    }

    {
        std::fprintf(stderr, "commit of 10,000 clustered random edits in a 16 GiB file...\n");
        ScopedDriver useFault(fault.loader());
        const int64_t size = 16 * GiB;
        const auto path = files.makeSparse("commit.bin", size);
        Host host(QSize(1100, 720));
        auto* page = new TPageForm(&host.widget, false, path, ui);
        settle();
        std::mt19937_64 random(20240607);
        std::set<int64_t> offsets;
        std::vector<std::pair<int64_t, uint8_t>> typed;
        // Clusters of four edits within 32 KiB, so a window takes back a
        // span of many bytes around few edits.
        int64_t base = 0;
        while (offsets.size() < 10000) {
            if (offsets.size() % 4 == 0)
                base = int64_t(random() % uint64_t(size - 0x8000));
            const int64_t o = base + int64_t(random() % 0x8000);
            if (!offsets.insert(o).second)
                continue;
            const auto v = uint8_t(1 + random() % 255); // the file holds zeros
            page->recordByte(o, v);
            typed.emplace_back(o, v);
        }
        check(page->Edits.editCount() == 10000, "edits not recorded");
        const int64_t spans = spansOfCommit(offsets);
        const long long before = fault.bytesWritten();
        page->CommitEdits();
        const long long written = fault.bytesWritten() - before;
        for (size_t i = 0; i < typed.size(); i += 997)
            check(testsupport::readAt(path, typed[i].first, 1) == std::vector<uint8_t>{typed[i].second},
                  "a committed byte is not in the file");
        delete page;
        settle();
        const double ratio = double(written) / double(spans);
        std::fprintf(stderr, "  %lld bytes written for changed spans of %lld bytes\n", written,
                     static_cast<long long>(spans));
        rows.push_back({"commit bytes / sum of changed spans, 10,000 edits", ratio, "exactly 1", written == spans, 6});
    }

    bench::printRows(rows, tabbed);
    return 0;
}

// The offscreen platform's remarks (no size hints, no runtime folder) would
// bury the table; only real trouble gets through.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv)
{
    testsupport::GuiTestEnvironment environment;
    qInstallMessageHandler(quietMessages);
    try {
        if (argc > 2 && std::strcmp(argv[1], "--rss") == 0)
            return rssChild(argc, argv, std::atoll(argv[2]));
        return runAll(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_page: %s\n", e.what());
        return 1;
    }
}
