/*
 * The main window, made of a status bar, a category command bar, the banner browser and one tab
 * per open file. Each tab's sheet is tagged with its TPageForm and its icon index as properties,
 * and pageAt reads that tag. Dialogs, beeps and errors all go through the UiSeam in ui_. Timer1
 * refreshes the status bar from the current page every 200 ms, and Timer2 ticks the banner.
 * searching_ is set while runSearch runs and makes open, close, drop and exit refuse with a beep.
 */
#include "mainwindow/mainform.h"

#include "mainwindow/about.h"
#include "mainwindow/application.h"
#include "mainwindow/banner.h"
#include "mainwindow/dropped_files.h"
#include "mainwindow/fform.h"
#include "mainwindow/gotoform.h"
#include "mainwindow/printing.h"
#include "mainwindow/product.h"
#include "mainwindow/search.h"
#include "mainwindow/searchprogress.h"
#include "page/page_form.h"
#include "storage/file_identity.h"
#include "util/categorybuttons.h"
#include "util/cellgrid.h"
#include "util/cursorswapper.h"
#include "util/failure.h"
#include "util/hextext.h"
#include "util/uiseam.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// encodeName gives the path in the local 8-bit encoding; this native form is what TPageForm,
// QueryFileSize and the status bar's decodeName work with.
std::string encodePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Files are only ever opened: a drop is taken as a copy, so the program they
// come from never removes them as it would after a move.
bool takeAsCopy(QDropEvent* event)
{
    // A drag source that does not offer a copy is refused.
    if (!(event->possibleActions() & Qt::CopyAction))
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace

TVXForm::TVXForm(QV::util::UiSeam& ui, QWidget* parent, QV::banner::BannerTexts bannerTexts)
    : QMainWindow(parent)
    , ui_(ui)
{
    setObjectName(QStringLiteral("VXForm"));
    setWindowTitle(QStringLiteral("Vexilator 2.0"));
    setMinimumSize(540, 400);
    setGeometry(335, 88, 846, 666);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    setBackgroundRole(QPalette::Button);
    setAcceptDrops(true);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(true);
    setStatusBar(StatusBar1);
    // Each panel is as wide as designed, or wider where its longest text
    // needs it in the desktop's font; the path (panel 1) gives way for that,
    // up to its designed width, so the notice stays in the window.
    const QString notice = QString::fromUtf8(QV::product::LegalNotice);
    // Pairs of designed width and the texts to measure. The path panel has none. The size panel is
    // measured against the longest text a signed 64-bit count can produce.
    const std::vector<std::pair<int, QStringList>> panels{
        {120, QV::util::widestOffsetTexts()},
        {400, {}},
        {150, {QStringLiteral("-9223372036854775808 bytes")}},
        {60, {QStringLiteral("read only"), QStringLiteral("modified")}},
        {50, {notice}},
    };
    for (const auto& [width, texts] : panels) {
        auto* label = new QLabel(StatusBar1);
        label->setFrameShape(QFrame::StyledPanel);
        // The path is the second panel, so StatusPanels holds exactly one label when it is made.
        const bool path = StatusPanels.size() == 1;
        if (path) {
            // The Ignored policy lets the path shrink down to 40 pixels in a narrow window, and
            // stretch factor 1 hands it the spare width.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            label->setMinimumWidth(40);
            label->setMaximumWidth(width);
        } else {
            int w = width;
            for (const QString& t : texts) {
                label->setText(t);
                w = std::max(w, label->sizeHint().width());
            }
            // The label is measured with each text in turn, then emptied; its width is fixed at
            // the largest size hint or the designed width, whichever is larger.
            label->clear();
            label->setFixedWidth(w);
        }
        StatusBar1->addWidget(label, path ? 1 : 0);
        StatusPanels.push_back(label);
    }
    // The notice is set once here; UpdateStatusBar never touches panel 4.
    StatusPanels[4]->setText(notice);

    // The position in this list is the icon number that add takes: open is 0 and save is 11.
    for (const char* name :
         {"open", "close", "exit", "blank", "print", "find", "next", "goto", "help", "about", "web", "save"})
        MainImageList.emplace_back(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
    // The indices used by setTabIcon: 0 is modified and 1 is read only; -1 means no icon.
    for (const char* name : {"modified", "readonly", "unused"})
        FileImages.emplace_back(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));

    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(central);
    Splitter1 = new QSplitter(Qt::Vertical, central);
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setOpaqueResize(true);
    centralLayout->addWidget(Splitter1);

    Panel2 = new QWidget(Splitter1);
    Panel2->setMinimumHeight(60);
    Panel2->setMaximumHeight(120);
    auto* p2 = new QVBoxLayout(Panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    CategoryButtons1 = new QV::util::CategoryButtons(Panel2);
    p2->addWidget(CategoryButtons1);
    // When the buttons wrap, the bar's panel grows with them within its
    // limits, and goes back to the height the user chose once they unwrap.
    connect(CategoryButtons1, &QV::util::CategoryButtons::heightNeeded, this, [this](int h) {
        // A wrapped bar needing 150 pixels is clamped to 120. The splitter's first pane then gets
        // the larger of that need and the height the user last dragged to, and the second pane
        // gets the rest.
        const int need = std::clamp(h, 60, 120);
        Panel2->setMinimumHeight(need);
        const auto sizes = Splitter1->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        const int target = std::max(need, chosenBarHeight_);
        // A total of 0 means the splitter has not been laid out yet, so no sizes are forced.
        if (total > 0 && sizes.value(0) != target)
            Splitter1->setSizes({target, total - target});
    });
    buildCommandBar();

    Panel1 = new QWidget(Splitter1);
    auto* p1 = new QVBoxLayout(Panel1);
    p1->setContentsMargins(0, 0, 0, 0);
    p1->setSpacing(0);
    Browser1 = new BannerBrowser(Panel1);
    Browser1->setFixedHeight(128);
    p1->addWidget(Browser1);
    FilePages = new QTabWidget(Panel1);
    FilePages->setIconSize(QSize(16, 16));
    p1->addWidget(FilePages, 1);
    Splitter1->addWidget(Panel2);
    Splitter1->addWidget(Panel1);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({61, 600});
    // For the first handle, the moved position is the bar's height, so it records the height the
    // user chose.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this](int pos) { chosenBarHeight_ = pos; });

    OpenDialog1 = new QFileDialog(this, QStringLiteral("Open File(s)"));
    OpenDialog1->setNameFilter(QStringLiteral("All files (*)"));
    OpenDialog1->setFileMode(QFileDialog::ExistingFiles);
    OpenDialog1->setSizeGripEnabled(true);

    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    PrintDialog1 = new QPrintDialog(printer_.get(), this);

    Timer1 = new QTimer(this);
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
    Timer2 = new QTimer(this);
    // The banner downloads again every 50 counted ticks, which is about every 16.8 minutes of
    // visible time (50 × 20108 ms).
    Timer2->setInterval(20108);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    Timer2->start();

    // The banner is fetched and shown before the window is first shown.
    banner_ = std::make_unique<NewsBanner>(Browser1, std::move(bannerTexts));
    // Choice 0 sends the browser to the fixed address; this call runs after the download.
    DownloadBanner();
    ShowBanner(0);

    // Both dialogs are made once and hidden, so their texts carry over between uses.
    GTForm = new TGTForm(this);
    GTForm->hide();
    FindForm = new TFindForm(this);
    FindForm->hide();
}

TVXForm::~TVXForm() = default;

void TVXForm::buildCommandBar()
{
    auto* bar = CategoryButtons1;
    auto add = [&](int cat, const char* caption, const char* hint, int icon, void (TVXForm::*handler)(),
                   QKeySequence key = {}) {
        // One callable serves both the button and the window shortcut, so the two paths run the
        // handler the same way.
        const auto run = QV::util::guardedSlot(this, handler);
        bar->addButton(cat, QString::fromLatin1(caption), QString::fromLatin1(hint), MainImageList.at(size_t(icon)),
                       run, key);
        // The window's own key, not the button's: it works wherever the focus
        // is in the window, also with the button's category folded away.
        if (!key.isEmpty())
            connect(new QShortcut(key, this), &QShortcut::activated, this, run);
    };
    // addCategory returns the id that add files the buttons under; buttons appear in the order
    // they are added.
    const int file = bar->addCategory(QStringLiteral("File"), QColor(255, 234, 255));
    add(file, "Open", "open file", 0, &TVXForm::CategoryButtons1Categories0Items1Click);
    add(file, "Close", "close file", 1, &TVXForm::CategoryButtons1Categories0Items0Click);
    add(file, "Save", "save all", 11, &TVXForm::CategoryButtons1Categories0Items2Click);
    add(file, "Exit", "exit", 2, &TVXForm::CategoryButtons1Categories0Items6Click);
    const int tools = bar->addCategory(QStringLiteral("Tools"), QColor(255, 234, 255));
    add(tools, "Print", "print current view", 4, &TVXForm::CategoryButtons1Categories1Items1Click);
    const int find = bar->addCategory(QStringLiteral("Find"), QColor(240, 234, 255));
    add(find, "Find", "find first", 5, &TVXForm::CategoryButtons1Categories2Items0Click);
    add(find, "Next", "find next", 6, &TVXForm::CategoryButtons1Categories2Items1Click, Qt::Key_F3);
    add(find, "Goto", "go to address", 7, &TVXForm::CategoryButtons1Categories2Items2Click);
    const int help = bar->addCategory(QStringLiteral("Help"), QColor(250, 235, 229));
    add(help, "Help", "help", 8, &TVXForm::CategoryButtons1Categories3Items0Click, Qt::Key_F1);
    add(help, "About", "about", 9, &TVXForm::CategoryButtons1Categories3Items1Click);
    add(help, "Web", "open web site", 10, &TVXForm::CategoryButtons1Categories3Items2Click);
}

TPageForm* TVXForm::pageAt(int tab) const
{
    // The tag, not the sheet's children: a page still being built is already a
    // child, and a message box during its build lets the timers reach it.
    QWidget* sheet = FilePages->widget(tab);
    // The QPointer in the tag goes null when its page is destroyed, so a dead page yields nullptr
    // rather than a dangling pointer.
    return sheet ? sheet->property("page").value<QPointer<TPageForm>>().data() : nullptr;
}

TPageForm* TVXForm::ActivePageForm() const
{
    const int i = FilePages->currentIndex();
    // With no tabs the index is -1 and there is no page.
    return i < 0 ? nullptr : pageAt(i);
}

void TVXForm::setTabIcon(int tab, int image)
{
    QWidget* sheet = FilePages->widget(tab);
    // The cached index means the 200 ms refresh touches the tab only when its icon really changes;
    // a missing sheet is skipped.
    if (!sheet || sheet->property("imageIndex").toInt() == image)
        return;
    sheet->setProperty("imageIndex", image);
    FilePages->setTabIcon(tab, image < 0 ? QIcon() : FileImages.at(size_t(image)));
}

int TVXForm::tabIcon(int tab) const
{
    QWidget* sheet = FilePages->widget(tab);
    return sheet ? sheet->property("imageIndex").toInt() : -1;
}

int64_t TVXForm::QueryFileSize(const std::string& path) { return QV::util::querySize(path); }

bool TVXForm::refusedWhileSearching()
{
    if (!searching_)
        return false;
    ui_.beep();
    return true;
}

void TVXForm::CategoryButtons1Categories0Items1Click()
{
    if (refusedWhileSearching())
        return;
    openFiles(ui_.openFiles(*OpenDialog1));
}

void TVXForm::openFiles(const QStringList& paths)
{
    // A cancelled dialog gives an empty list, and nothing is done.
    if (paths.isEmpty() || refusedWhileSearching())
        return;
    for (const QString& path : paths) {
        try {
            // openFile reports its own failures to build a page; std::exceptions from anything
            // else are swallowed here, and other exceptions propagate.
            openFile(path);
        } catch (const std::exception&) {
            // Anything else ends this file only; the next one goes on.
        }
    }
}

void TVXForm::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TVXForm::dragMoveEvent(QDragMoveEvent* event)
{
    // Enter and move share this test: not searching, at least one local file, and copy offered.
    // Otherwise the drag shows as refused.
    if (searching_ || QV::dropped::localFiles(event->mimeData()->urls()).isEmpty() || !takeAsCopy(event))
        event->ignore();
}

void TVXForm::dropEvent(QDropEvent* event)
{
    const QStringList files = QV::dropped::localFiles(event->mimeData()->urls());
    // The drop is checked again, and a search in progress beeps as well as refusing.
    if (files.isEmpty() || refusedWhileSearching() || !takeAsCopy(event)) {
        event->ignore();
        return;
    }
    // Opened once the drop is over: the program the files come from waits
    // for its end, and a message box would keep it waiting.
    QTimer::singleShot(0, this, [this, files] { openFiles(files); });
}

void TVXForm::openFile(const QString& path)
{
    const std::string native = encodePath(path);
    const QString name = QFileInfo(path).fileName();
    // Empty files get an error and no tab.
    if (QueryFileSize(native) == 0) {
        ui_.error(this, QStringLiteral("Error"), QStringLiteral("Zero file size: ") + name);
        return;
    }
    auto sheet = std::make_unique<QWidget>();
    auto* sheetLayout = new QVBoxLayout(sheet.get());
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    // The tab is added before the page is built, so the page constructor gets the sheet as its
    // parent.
    const int index = FilePages->addTab(sheet.get(), name);
    QWidget* tab = sheet.release(); // the page control owns it now
    tab->setProperty("imageIndex", -1);
    const bool readOnly = QV::util::readOnlyAttribute(native);
    TPageForm* page = nullptr;
    try {
        try {
            // If opening as asked throws anything, the file is opened again read-only. If that
            // throws a std::exception, its message is shown and the tab removed. Anything else
            // removes the tab and propagates to openFiles.
            page = new TPageForm(tab, readOnly, native, ui_);
        } catch (...) {
            page = new TPageForm(tab, true, native, ui_);
        }
    } catch (const std::exception& e) {
        ui_.error(this, QStringLiteral("Error"), QString::fromLatin1(e.what()));
        delete tab;
        return;
    } catch (...) {
        delete tab;
        throw;
    }
    // The tag is set only once the page exists, so pageAt returns null during construction.
    tab->setProperty("page", QVariant::fromValue(QPointer<TPageForm>(page)));
    // A tab exists only together with its page, also when the page closes itself.
    connect(page, &QObject::destroyed, tab, &QObject::deleteLater);
    setTabIcon(index, readOnly ? 1 : -1);
    FilePages->setCurrentIndex(index);
    page->BinGrid->setFocus();
}

void TVXForm::CategoryButtons1Categories0Items0Click()
{
    TPageForm* page = ActivePageForm();
    if (!page)
        return;
    // The searched file stays open until its search ends.
    if (refusedWhileSearching())
        return;
    // A false answer keeps the page and its tab open.
    if (!page->ConfirmSave())
        return;
    // The index to show afterwards: closing the last of three tabs moves to index 1. Closing the
    // first keeps index 0, which then holds the next tab. Closing the only tab gives -1.
    int i = FilePages->currentIndex();
    if (i == FilePages->count() - 1)
        i = FilePages->count() - 2;
    QWidget* sheet = FilePages->currentWidget();
    delete page;
    // Deleting the sheet also removes its tab from FilePages.
    delete sheet;
    FilePages->setCurrentIndex(i);
}

void TVXForm::CategoryButtons1Categories0Items2Click()
{
    for (int i = 0; i < FilePages->count(); ++i) {
        TPageForm* page = pageAt(i);
        if (!page)
            continue;
        // Every page commits its edits, and its icon is reset from ReadOnly, which clears the
        // modified mark.
        page->CommitEdits();
        setTabIcon(i, page->ReadOnly ? 1 : -1);
    }
}

void TVXForm::CategoryButtons1Categories0Items6Click() { close(); }

void TVXForm::closeEvent(QCloseEvent* event)
{
    // Refused until every page has agreed: a failed commit escaping a save
    // question must not let the window close and drop the other edits.
    event->ignore();
    if (refusedWhileSearching())
        return;
    for (int i = 0; i < FilePages->count(); ++i) {
        TPageForm* page = pageAt(i);
        if (!page)
            continue;
        if (!page->ConfirmSave()) {
            // The page that declined is brought to the front.
            FilePages->setCurrentIndex(i);
            return;
        }
        setTabIcon(i, page->ReadOnly ? 1 : -1);
    }
    event->accept();
}

void TVXForm::CategoryButtons1Categories1Items1Click()
{
    TPageForm* page = ActivePageForm();
    if (!page)
        return;
    if (!ui_.choosePrinter(*PrintDialog1))
        return;
    QV::util::CursorSwapper hourglass;
    // The stored native path is decoded back for the printout. Print errors are shown through ui_
    // with no parent window.
    QV::printing::printView(*printer_, page->RenderView(), QFile::decodeName(QByteArray::fromStdString(page->Path)),
                            QApplication::applicationName(), QString::fromUtf8(QV::product::LegalNotice),
                            [this](const QString& text, const QString& caption) { ui_.error(nullptr, caption, text); });
}

void TVXForm::runSearch(TPageForm* page, int64_t start, bool disableTabs)
{
    QV::util::CursorSwapper hourglass;
    // searching_ and the disabled tabs are undone by the scope guard on every way out, including
    // an exception from FindHex.
    searching_ = true;
    if (disableTabs)
        FilePages->setEnabled(false);
    const auto restore = qScopeGuard([this, disableTabs] {
        searching_ = false;
        if (disableTabs)
            FilePages->setEnabled(true);
    });
    // The page can be destroyed during the search; alive turns null if it is.
    QPointer<TPageForm> alive(page);
    SearchProgress progress(StatusBar1, start, page->File.size());
    progress.watch(page);
    const int64_t result = FindHex(page->File, FindForm->hexText(), start, progress.pump());
    // A cancelled search and a vanished page both end silently.
    if (!alive || result == FindCancelled)
        return;
    if (result < 0) {
        ui_.beep();
        ui_.information(this, QStringLiteral("Search string is not found."));
    } else {
        page->GotoOffset(result);
    }
}

void TVXForm::CategoryButtons1Categories2Items0Click()
{
    TPageForm* page = ActivePageForm();
    if (!page || searching_)
        return;
    QPointer<TPageForm> alive(page);
    // The dialog runs modally; on anything but Search, nothing happens.
    if (ui_.runModal(*FindForm) != QDialog::Accepted)
        return;
    // Pending events run before the search, and they may destroy the page, so alive is checked
    // again.
    QCoreApplication::processEvents();
    if (!alive)
        return;
    // Find disables the tabs while it searches; Next leaves them enabled.
    runSearch(page, FindForm->startFromTop() ? 0 : page->CursorOffset, true);
}

void TVXForm::CategoryButtons1Categories2Items1Click()
{
    TPageForm* page = ActivePageForm();
    if (!page || searching_)
        return;
    // Next reuses the dialog's last text without showing the dialog, and does nothing if that text
    // is invalid or empty.
    if (!FindForm->searchEnabled() || FindForm->hexText().isEmpty())
        return;
    // The search starts one byte past the cursor so the match under the cursor is not found again.
    // With 100 bytes and the cursor at 99, there is nothing left to search.
    if (page->CursorOffset + 1 >= page->File.size())
        return;
    runSearch(page, page->CursorOffset + 1, false);
}

void TVXForm::CategoryButtons1Categories2Items2Click()
{
    TPageForm* page = ActivePageForm();
    if (!page)
        return;
    // The last byte's offset is the highest address allowed; an empty file gives -1, which accepts
    // nothing.
    GTForm->SetMaxAddress(page->FileSize - 1);
    if (ui_.runModal(*GTForm) != QDialog::Accepted)
        return;
    // The address comes from the hex edit.
    page->GotoOffset(GTForm->GetAddress());
}
void TVXForm::CategoryButtons1Categories3Items0Click() { openHelpPage(ui_); }
void TVXForm::CategoryButtons1Categories3Items1Click() { showAboutBox(this, ui_); }
void TVXForm::CategoryButtons1Categories3Items2Click() { openWebSite(ui_); }

void TVXForm::Timer1Timer() { UpdateStatusBar(); }

void TVXForm::UpdateStatusBar()
{
    TPageForm* page = ActivePageForm();
    if (!page)
        return;
    // Panels 0 to 3 follow the current page on every tick; with no page they keep their old texts.
    StatusPanels[0]->setText(QV::util::offsetText(page->CursorOffset));
    StatusPanels[1]->setText(QFile::decodeName(QByteArray::fromStdString(page->Path)));
    StatusPanels[2]->setText(QString::number(page->File.size()) + QStringLiteral(" bytes"));
    StatusPanels[3]->setText(page->ReadOnly               ? QStringLiteral("read only")
                                 : page->Edits.hasEdits() ? QStringLiteral("modified")
                                                          : QString());
    // Read only takes precedence over modified: icon 1, else 0, else none.
    setTabIcon(FilePages->currentIndex(), page->ReadOnly ? 1 : page->Edits.hasEdits() ? 0 : -1);
}

// The window's visibility decides whether this tick counts toward rotation and the next download.
void TVXForm::Timer2Timer() { banner_->Timer2Timer(isVisible()); }

void TVXForm::DownloadBanner() { banner_->DownloadBanner(); }

void TVXForm::ShowBanner(uint32_t choice) { banner_->ShowBanner(choice); }
