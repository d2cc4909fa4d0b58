#pragma once
#include "mainwindow/banner_text.h"
#include "util/nocopy.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QIODevice;
class QNetworkAccessManager;

// The banner's view. It shows documents handed to it and addresses it is
// sent to; it runs no scripts, follows no links and fetches nothing for the
// content it shows.
class BannerBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit BannerBrowser(QWidget* parent = nullptr);

    // A local file is shown; any other address is shown as a link to it.
    void navigate(const QString& address);
    QString lastAddress() const { return lastAddress_; }

    // The document from 8-bit text in the system code page.
    void loadContent(const QByteArray& bytes);
    QByteArray loadedContent() const { return loaded_; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QString lastAddress_;
    QUrl navigating_;
    QByteArray loaded_;
};

// Downloads the banner page, keeps its segments and rotates them through the
// browser.
class NewsBanner : QV::util::NoCopy {
public:
    explicit NewsBanner(BannerBrowser* browser, QV::banner::BannerTexts texts = QV::banner::BannerTexts::standard());
    ~NewsBanner();

    // Fetches and cuts the page; a failed or unreadable download, or an empty
    // address, keeps the segments there were.
    void DownloadBanner();
    // Choice 0 sends the browser to the fixed address; any other shows a
    // segment.
    void ShowBanner(uint32_t choice);
    static void LoadBrowserContent(BannerBrowser* browser, QIODevice* stream);
    // One tick of the banner timer: counts and rotates only while the window
    // is visible, and downloads again every 50th counted tick.
    void Timer2Timer(bool windowVisible);

    const std::vector<std::string>& segments() const { return bannerSegments; }
    uint32_t ticks() const { return bannerTicks; }

    static constexpr int DefaultTimeoutMs = 5000;
    static constexpr int MaxNameAttempts = 16;
    static constexpr int64_t MaxPageBytes = int64_t(4) << 20;
    static constexpr uint32_t TicksPerDownload = 50;

    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
    // The banner page's address, instead of the stored one; empty fetches
    // nothing.
    void setAddress(const std::string& address) { texts_.address = address; }
    // Where the page is downloaded to: the system's temporary folder.
    void setTempDir(const std::string& folder) { tempDir_ = folder; }
    // The seconds that seed the generator at each download.
    void setClock(std::function<int64_t()> secondsNow) { clock_ = std::move(secondsNow); }

private:
    bool fetchInto(int fd);

    QPointer<BannerBrowser> browser_;
    QV::banner::BannerTexts texts_;
    std::vector<std::string> bannerSegments;
    uint32_t bannerTicks = 0;
    QV::banner::BannerRandom random_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::function<int64_t()> clock_;
    std::string tempDir_;
    int timeoutMs_ = DefaultTimeoutMs;
    bool downloading_ = false;
};
