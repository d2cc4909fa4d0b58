/*
 * Fetches a news page, cuts it into segments and shows one segment per timer tick in a restricted
 * text browser. Timer2Timer drives everything: on every TicksPerDownload-th visible tick
 * DownloadBanner fetches the page through a temporary file of its own, and on each tick ShowBanner
 * picks a segment with the random generator. Segment 0 sends the browser to a fixed address, while
 * the others are wrapped in opening and closing text and loaded as HTML. BannerBrowser follows no
 * links and loads a resource only for the page it was navigated to.
 */
#include "mainwindow/banner.h"

#include "util/codepage.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTimer>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

BannerBrowser::BannerBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void BannerBrowser::navigate(const QString& address)
{
    lastAddress_ = address;
    loaded_.clear();
    const QUrl url(address);
    if (url.isLocalFile()) {
        // navigating_ is set only around setSource, so loadResource lets exactly this one URL
        // through; clearing it afterwards denies anything the document asks for later.
        navigating_ = url;
        setSource(url);
        navigating_.clear();
        return;
    }
    if (address == QLatin1String("about:blank")) {
        clear();
        return;
    }
    // A remote address is never fetched; it is escaped and shown as a link, so an address such as
    // "a<b" appears as text, not markup.
    const QString shown = address.toHtmlEscaped();
    setHtml(QStringLiteral("<p><a href=\"%1\">%1</a></p>").arg(shown));
}

void BannerBrowser::loadContent(const QByteArray& bytes)
{
    loaded_ = bytes;
    setHtml(QV::util::fromCodePage(bytes.toStdString()));
}

// Downloaded content must not pull local files or anything else into view;
// only a page the browser was sent to is loaded. An empty answer, not a null
// one: the document would otherwise read local files by itself.
QVariant BannerBrowser::loadResource(int type, const QUrl& name)
{
    if (!navigating_.isEmpty() && name == navigating_)
        return QTextBrowser::loadResource(type, name);
    return QVariant(QByteArray());
}

namespace {

bool writeAll(int fd, const QByteArray& bytes)
{
    // write may take fewer bytes than asked, so the loop resumes from done; a return of 0, or an
    // error other than EINTR, gives false.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool readAll(int fd, std::string& out)
{
    // The download leaves the file position at its end; without rewinding, read would return
    // nothing.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(chunk, size_t(n));
    }
}

// The claimed temporary file: closed and removed however the download ends.
class TempFile : QV::util::NoCopy {
public:
    TempFile(int fd, std::string path)
        : fd_(fd)
        , path_(std::move(path))
    {
    }
    ~TempFile()
    {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    int fd() const { return fd_; }

private:
    int fd_;
    std::string path_;
};

} // namespace

NewsBanner::NewsBanner(BannerBrowser* browser, QV::banner::BannerTexts texts)
    : browser_(browser)
    , texts_(std::move(texts))
    , clock_([] { return int64_t(std::time(nullptr)); })
    , tempDir_(QFile::encodeName(QDir::tempPath()).toStdString())
{
    // Seeding here gives ShowBanner a sequence before the first download; DownloadBanner reseeds
    // it from the clock each time.
    random_.seed(uint32_t(clock_()));
}

NewsBanner::~NewsBanner() = default;

void NewsBanner::DownloadBanner()
{
    // No address, no page: the segments stay as they are.
    if (texts_.address.empty())
        return;
    // The wait below runs the event loop; a tick arriving meanwhile must not
    // start a second download.
    if (downloading_)
        return;
    downloading_ = true;
    const auto reset = qScopeGuard([this] { downloading_ = false; });

    random_.seed(uint32_t(clock_()));

    // A fresh file of our own: never one that stands there already, nor
    // whatever a link planted under the name points to.
    int fd = -1;
    std::string path;
    // Each attempt draws a new random name. Only EEXIST, a name already taken, leads to another
    // try; any other open error ends the download with nothing changed.
    for (int attempt = 0; attempt < MaxNameAttempts && fd < 0; ++attempt) {
        path = tempDir_ + "/" + QV::banner::bannerTempName(random_);
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return;
    }
    if (fd < 0)
        return;
    // From here on every return closes and unlinks the file, and a failed step leaves
    // bannerSegments with their earlier content.
    const TempFile file(fd, path);

    if (!fetchInto(file.fd()))
        return;
    std::string bytes;
    if (!readAll(file.fd(), bytes))
        return;
    bannerSegments
        = QV::banner::cutBannerSegments(QV::banner::textModeContent(bytes), texts_.startMarker, texts_.endMarker);
}

// The page into fd, waiting at most the time-out; false on any failure.
bool NewsBanner::fetchInto(int fd)
{
    // The network manager is created on the first download and reused by every later one.
    if (!network_)
        network_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(QUrl(QString::fromLatin1(texts_.address)));
    const std::unique_ptr<QNetworkReply> reply(network_->get(request));

    bool ok = true;
    int64_t received = 0;
    const auto take = [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        // Once the total passes MaxPageBytes or a write fails, the reply is aborted a single time;
        // later chunks are still counted but not written, because ok is already false.
        if (ok && (received > MaxPageBytes || !writeAll(fd, chunk))) {
            ok = false;
            reply->abort();
        }
    };
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        ok = false;
        reply->abort();
        loop.quit();
    });
    timer.start(timeoutMs_);
    // A reply that has already finished would never emit finished, so the loop runs only while it
    // is pending; ExcludeUserInputEvents keeps clicks and keys from running handlers during the
    // wait.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    // With the signals cut, the bytes still buffered are drained only by the direct take() below,
    // once.
    QObject::disconnect(reply.get(), nullptr, &loop, nullptr);
    // An aborted reply ends finished with an error, so a time-out, an oversized page and a network
    // error all return false here.
    if (!ok || !reply->isFinished() || reply->error() != QNetworkReply::NoError)
        return false;
    take();
    return ok;
}

void NewsBanner::ShowBanner(uint32_t choice)
{
    if (bannerSegments.empty())
        return;
    // E.g. with 4 segments, choice 10 gives i = 2, which is wrapped and shown; choice 8 gives 0,
    // the fixed address.
    const uint32_t i = choice % uint32_t(bannerSegments.size());
    if (i == 0) {
        if (browser_)
            browser_->navigate(QString::fromLatin1(texts_.fixedAddress));
        return;
    }
    const std::string page = QV::banner::wrapSegment(bannerSegments[i], texts_.opening, texts_.closing);
    QBuffer stream;
    stream.setData(QByteArray::fromStdString(page));
    stream.open(QIODevice::ReadOnly);
    LoadBrowserContent(browser_, &stream);
}

void NewsBanner::LoadBrowserContent(BannerBrowser* browser, QIODevice* stream)
{
    if (!browser || !stream)
        return;
    if (!stream->isOpen())
        return;
    // A sequential stream cannot seek and is read from where it stands; a seekable one is rewound,
    // so an earlier read cannot cut off the start.
    if (!stream->isSequential() && !stream->seek(0))
        return;
    browser->loadContent(stream->readAll());
}

void NewsBanner::Timer2Timer(bool windowVisible)
{
    if (!windowVisible)
        return;
    // Only visible ticks are counted. The segment is shown after the download, so a freshly
    // fetched page can appear on the same tick.
    ++bannerTicks;
    if (bannerTicks % TicksPerDownload == 0)
        DownloadBanner();
    ShowBanner(random_.next());
}
