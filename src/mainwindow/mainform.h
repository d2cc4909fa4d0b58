#pragma once
#include "mainwindow/banner_text.h"

#include <QIcon>
#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QFileDialog;
class QLabel;
class QPrintDialog;
class QPrinter;
class QSplitter;
class QStatusBar;
class QTabWidget;
class BannerBrowser;
class NewsBanner;
class QTimer;
class TFindForm;
class TGTForm;
class TPageForm;

namespace QV::util {
class CategoryButtons;
class UiSeam;
} // namespace QV::util

// The main window: command buttons, news banner, file tabs and status bar.
class TVXForm : public QMainWindow {
    Q_OBJECT
public:
    // banner: where the news banner comes from (the program's own by default).
    explicit TVXForm(QV::util::UiSeam& ui, QWidget* parent = nullptr,
                     QV::banner::BannerTexts banner = QV::banner::BannerTexts::standard());
    ~TVXForm() override;

    // Components, in declaration order.
    QStatusBar* StatusBar1 = nullptr;
    std::vector<QIcon> MainImageList;
    QV::util::CategoryButtons* CategoryButtons1 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    QTimer* Timer1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel1 = nullptr;
    QTabWidget* FilePages = nullptr;
    BannerBrowser* Browser1 = nullptr;
    QWidget* Panel2 = nullptr;
    QPrintDialog* PrintDialog1 = nullptr;
    QTimer* Timer2 = nullptr;
    std::vector<QIcon> FileImages;
    std::vector<QLabel*> StatusPanels;

    // Created hidden with the window and kept for the whole run.
    TGTForm* GTForm = nullptr;
    TFindForm* FindForm = nullptr;

    TPageForm* ActivePageForm() const;
    TPageForm* pageAt(int tab) const;
    static int64_t QueryFileSize(const std::string& path);
    // -1: no icon, 0: pending edits, 1: read-only.
    void setTabIcon(int tab, int image);
    int tabIcon(int tab) const;

    // File commands.
    void CategoryButtons1Categories0Items1Click(); // Open
    void CategoryButtons1Categories0Items0Click(); // Close
    void CategoryButtons1Categories0Items2Click(); // Save
    void CategoryButtons1Categories0Items6Click(); // Exit
    // Tools, Find and Help commands.
    void CategoryButtons1Categories1Items1Click(); // Print
    void CategoryButtons1Categories2Items0Click(); // Find
    void CategoryButtons1Categories2Items1Click(); // Next
    void CategoryButtons1Categories2Items2Click(); // Goto
    void CategoryButtons1Categories3Items0Click(); // Help
    void CategoryButtons1Categories3Items1Click(); // About
    void CategoryButtons1Categories3Items2Click(); // Web

    // Opens one file into a new tab, as the Open command does for each file.
    void openFile(const QString& path);
    // Opens files in this order, each on its own as Open does: the open
    // dialog's choice and files dropped on the window both come here.
    void openFiles(const QStringList& paths);

    void Timer1Timer();
    void UpdateStatusBar();
    void Timer2Timer();
    void DownloadBanner();
    void ShowBanner(uint32_t choice);
    NewsBanner& newsBanner() { return *banner_; }

    // True while a Find or Next runs; pages may not close meanwhile.
    bool searching() const { return searching_; }

protected:
    void closeEvent(QCloseEvent* event) override; // FormClose
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildCommandBar();
    void runSearch(TPageForm* page, int64_t start, bool disableTabs);
    // Beeps and answers true while a search runs.
    bool refusedWhileSearching();
    bool searching_ = false;
    int chosenBarHeight_ = 61; // the command bar's panel, as last set by its splitter
    QV::util::UiSeam& ui_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<NewsBanner> banner_;
};
