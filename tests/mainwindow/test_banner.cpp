/*
 * Tests the news banner: fetching a page over HTTP, cutting it into segments between a start and
 * an end marker, and showing either one segment or a fixed address in a BannerBrowser. A local
 * PageServer stands in for the site. Each Rig wires a server, a temporary directory, a browser and
 * a NewsBanner with a fixed clock, so the banner's temporary file names are predictable. The pure
 * helpers are checked first: cutting, line splitting, wrapping, text mode, scrambled stored texts
 * and temporary names. Then come DownloadBanner, ShowBanner and Timer2Timer. After each download
 * the temporary directory must hold nothing of the banner's, and a failed download keeps the
 * previous segments.
 */
#include "gui_main.h"
#include "mainwindow/banner.h"
#include "mainwindow/banner_text.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using QV::banner::BannerTexts;
using Segments = std::vector<std::string>;

// Lets a vector of strings be a QTest data column.
Q_DECLARE_METATYPE(Segments)

namespace {

// A one-page HTTP/1.0 server on 127.0.0.1, answering every request the same
// way until told otherwise.
class PageServer : public QObject {
public:
    // Serve answers 200 with page, NotFound answers 404 with a short body, and Silent reads the
    // request but never replies.
    enum Mode { Serve, NotFound, Silent };

    PageServer()
    {
        // Each accepted socket is parented to the server object, so it is freed with it. A request
        // may arrive over several readyRead signals.
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
            }
        });
        // The system picks a free port; address() reads it back for the banner's URL.
        server_.listen(QHostAddress::LocalHost);
    }
    bool listening() const { return server_.isListening(); }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/banner.html"; }

    Mode mode = Serve;
    QByteArray page;
    int requests = 0;

private:
    void answer(QTcpSocket* s)
    {
        // Bytes gather per socket until the blank line that ends the HTTP headers. Only then is
        // the request counted and answered.
        QByteArray& request = pending_[s];
        request += s->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        ++requests;
        // The buffer is dropped once the request is complete, so the hash holds only requests
        // still arriving.
        pending_.remove(s);
        if (mode == Silent)
            return; // holds the connection and never answers
        const QByteArray status = mode == Serve ? "200 OK" : "404 Not Found";
        const QByteArray body = mode == Serve ? page : QByteArray("gone");
        // Content-Length comes from the actual body, so a truncated page could be detected.
        s->write("HTTP/1.0 " + status + "\r\nContent-Type: text/html\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // HTTP/1.0 style: the connection closes after one response.
        s->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

// A page of segments between the program's own markers.
QByteArray pageOf(const QList<QByteArray>& segments, bool withEnd = true)
{
    // Each segment follows the start marker and "-->". The header before the first marker and the
    // footer after the end marker should not reach the segments. pageOf({"one","two"}) gives
    // header, S-->one, S-->two, E-->footer.
    const BannerTexts t = BannerTexts::standard();
    QByteArray page = "<html><body>\nheader text\n";
    for (const QByteArray& s : segments)
        page += QByteArray::fromStdString(t.startMarker) + "-->" + s;
    if (withEnd)
        page += QByteArray::fromStdString(t.endMarker) + "-->\n<p>footer, dropped</p>\n";
    return page;
}

// The form a cut segment takes: the start marker is kept in front of its body.
std::string seg(const char* body) { return BannerTexts::standard().startMarker + "-->" + body; }

QStringList entries(const QString& dir)
{
    // Hidden and system entries are listed too, so dangling links and dot files count.
    return QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The Rig's clock always returns this. The planted-name tests seed BannerRandom with it to predict
// the names the banner will try.
constexpr int64_t FixedSeconds = 1700000000;

} // namespace

class TestBanner : public QObject {
    Q_OBJECT

    struct Rig {
        PageServer server;
        QTemporaryDir temp;
        BannerBrowser browser;
        std::unique_ptr<NewsBanner> banner;
        // The timeout of 2000 is shortened to 300 only for the silent server.
        Rig()
        {
            BannerTexts texts = BannerTexts::standard();
            texts.address = server.address();
            banner = std::make_unique<NewsBanner>(&browser, texts);
            // Temporary files go to this directory, in local encoding, so the tests can inspect
            // what is left behind.
            banner->setTempDir(QFile::encodeName(temp.path()).toStdString());
            banner->setTimeout(2000);
            banner->setClock([] { return FixedSeconds; });
        }
    };

private slots:
    void cutting_data()
    {
        const std::string s = BannerTexts::standard().startMarker;
        const std::string e = BannerTexts::standard().endMarker;
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Segments>("segments");
        // A segment runs from one start marker to the next. The last one ends at the end marker,
        // and text before the first marker is dropped.
        QTest::newRow("three then the end marker")
            << QByteArray::fromStdString("top " + s + "-->A\n" + s + "-->B\n" + s + "-->C\n" + e + "-->tail")
            << Segments{s + "-->A\n", s + "-->B\n", s + "-->C\n"};
        QTest::newRow("without an end marker the last runs to the end")
            << QByteArray::fromStdString(s + "-->A" + s + "-->B") << Segments{s + "-->A", s + "-->B"};
        QTest::newRow("no start marker") << QByteArray("<html>nothing here</html>") << Segments{};
        QTest::newRow("end marker first") << QByteArray::fromStdString(e + "-->" + s + "-->A") << Segments{};
        // The marker leaves fewer bytes than the end marker's length, so it cannot be the end
        // marker and becomes a segment of its own.
        QTest::newRow("a marker too close to the end to hold the end marker")
            << QByteArray::fromStdString("x" + s) << Segments{s};
        // The end marker begins with the start marker, yet here it closes the second segment
        // instead of opening a third.
        QTest::newRow("markers back to back") << QByteArray::fromStdString(s + s + e) << Segments{s, s};
        QTest::newRow("empty page") << QByteArray() << Segments{};
    }
    void cutting()
    {
        QFETCH(QByteArray, content);
        QFETCH(Segments, segments);
        const BannerTexts t = BannerTexts::standard();
        QCOMPARE(QV::banner::cutBannerSegments(content.toStdString(), t.startMarker, t.endMarker), segments);
    }

    void lines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Segments>("lines");
        // CR LF, lone LF and lone CR each count as one break.
        QTest::newRow("all three breaks") << QByteArray("a\r\nb\nc\rd") << Segments{"a", "b", "c", "d"};
        QTest::newRow("break at the end adds nothing") << QByteArray("a\n") << Segments{"a"};
        QTest::newRow("empty lines kept") << QByteArray("a\n\n\r\rb") << Segments{"a", "", "", "", "b"};
        // LF followed by CR is two breaks, so an empty line stands between them.
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << Segments{"a", "", "b"};
        QTest::newRow("empty") << QByteArray() << Segments{};
    }
    void lines()
    {
        QFETCH(QByteArray, text);
        QFETCH(Segments, lines);
        QCOMPARE(QV::banner::splitLines(text.toStdString()), lines);
    }

    void wrappingAndTextMode()
    {
        // wrapSegment puts the opening, each line and the closing on their own CR LF lines.
        // textModeContent turns CR LF into LF but keeps a lone CR.
        QCOMPARE(QV::banner::wrapSegment("x\ny", "<o>", "</o>"), std::string("<o>\r\nx\r\ny\r\n</o>\r\n"));
        QCOMPARE(QV::banner::textModeContent("a\r\nb\rc\n\r\n"), std::string("a\nb\rc\n\n"));
    }

    void storedTexts()
    {
        const BannerTexts t = BannerTexts::standard();
        // The end marker's length is fixed by a constant used elsewhere in the code.
        QCOMPARE(t.endMarker.size(), QV::banner::EndMarkerLength);
        QVERIFY(t.endMarker.starts_with(t.startMarker));
        QVERIFY(t.startMarker.size() >= 4);
        for (const std::string& a : {t.address, t.fixedAddress}) {
            const QUrl url(QString::fromStdString(a));
            QVERIFY(url.isValid() && url.scheme().startsWith(QStringLiteral("http")) && !url.host().isEmpty());
        }
        QVERIFY(t.opening.starts_with("<html>") && t.closing.ends_with("</html>"));
        const std::string plain = "some text";
        // scramble and unscramble round-trip plain text.
        QCOMPARE(QV::banner::unscramble(QV::banner::scramble("some text")), plain);
        // No stored text stands in plain in the executable that carries them.
        const QByteArray self = fileBytes(QCoreApplication::applicationFilePath());
        QVERIFY(!self.isEmpty());
        for (const std::string& text : {t.address, t.fixedAddress, t.endMarker, t.opening})
            QVERIFY2(!self.contains(QByteArray::fromStdString(text)), text.c_str());
    }

    void tempNames()
    {
        // Two generators with the same seed give the same sequence, so b replays the draws a uses
        // for each name.
        QV::banner::BannerRandom a, b;
        a.seed(42);
        b.seed(42);
        for (int i = 0; i < 200; ++i) {
            const uint32_t r1 = b.next(), r2 = b.next(), r3 = b.next();
            QVERIFY(r1 <= 32767 && r2 <= 32767 && r3 <= 32767);
            const std::string name = QV::banner::bannerTempName(a);
            // A name is a letter from 'a' + r1 % 20, then r2 and r3 in decimal. With r1 = 25, r2 =
            // 7 and r3 = 1234 it is "f71234".
            QCOMPARE(name, std::string(1, char('a' + r1 % 20)) + std::to_string(r2) + std::to_string(r3));
            QVERIFY(QRegularExpression(QStringLiteral("^[a-t](0|[1-9][0-9]*){2}$"))
                        .match(QString::fromStdString(name))
                        .hasMatch());
        }
    }

    void downloadsAndShowsSegments()
    {
        Rig rig;
        QVERIFY(rig.server.listening());
        rig.server.page = pageOf({"<b>first</b>\n", "<b>second</b>\r\nline two\r\n", "<i>third</i>"});
        // The download has finished when the call returns: the request count is already 1.
        rig.banner->DownloadBanner();
        QCOMPARE(rig.server.requests, 1);
        // Read in text mode: the CR LF of the page became LF.
        QCOMPARE(rig.banner->segments(),
                 Segments({seg("<b>first</b>\n"), seg("<b>second</b>\nline two\n"), seg("<i>third</i>")}));
        // The banner's temporary file has been removed.
        QCOMPARE(entries(rig.temp.path()), QStringList());

        const BannerTexts t = BannerTexts::standard();
        // Segment 1 is wrapped between the opening and closing texts with CR LF line ends. Its
        // trailing newline adds no empty line.
        rig.banner->ShowBanner(1);
        QCOMPARE(rig.browser.loadedContent(),
                 QByteArray::fromStdString(t.opening + "\r\n" + seg("<b>second</b>") + "\r\nline two\r\n" + t.closing
                                           + "\r\n"));
        QVERIFY(rig.browser.toPlainText().contains(QStringLiteral("second")));
        rig.banner->ShowBanner(2);
        QCOMPARE(rig.browser.loadedContent(),
                 QByteArray::fromStdString(t.opening + "\r\n" + seg("<i>third</i>") + "\r\n" + t.closing + "\r\n"));
        QVERIFY(rig.browser.toPlainText().contains(QStringLiteral("third")));
        QVERIFY(rig.browser.lastAddress().isEmpty());

        // The index is taken modulo the segment count. A result of 0 navigates to the fixed
        // address instead of showing a segment, so 3 goes there too, and 4 shows segment 1.
        rig.banner->ShowBanner(0);
        QCOMPARE(rig.browser.lastAddress(), QString::fromStdString(t.fixedAddress));
        QVERIFY(rig.browser.toPlainText().contains(QString::fromStdString(t.fixedAddress)));
        rig.banner->ShowBanner(4); // 4 mod 3
        QVERIFY(rig.browser.loadedContent().contains("second"));
        rig.banner->ShowBanner(3);
        // Navigating leaves no loaded content.
        QVERIFY(rig.browser.loadedContent().isEmpty());
        QCOMPARE(rig.browser.lastAddress(), QString::fromStdString(t.fixedAddress));
    }

    void pageWithoutMarkersEmptiesTheList()
    {
        Rig rig;
        rig.server.page = pageOf({"one", "two"});
        rig.banner->DownloadBanner();
        QCOMPARE(rig.banner->segments().size(), size_t(2));
        rig.banner->ShowBanner(1);
        const QByteArray shown = rig.browser.loadedContent();

        // A page without a start marker empties the segment list.
        rig.server.page = "<html>no news today</html>";
        rig.banner->DownloadBanner();
        QVERIFY(rig.banner->segments().empty());
        // With no segments, ShowBanner changes nothing, not even index 0, which otherwise
        // navigates.
        rig.banner->ShowBanner(1);
        rig.banner->ShowBanner(0);
        QCOMPARE(rig.browser.loadedContent(), shown); // the browser keeps what it shows
        QVERIFY(rig.browser.lastAddress().isEmpty());
        QCOMPARE(entries(rig.temp.path()), QStringList());
    }

    void failedDownloadKeepsSegments_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("not found") << 0;
        QTest::newRow("connection refused") << 1;
        QTest::newRow("server never answers") << 2;
        QTest::newRow("page beyond the size bound") << 3;
    }
    void failedDownloadKeepsSegments()
    {
        QFETCH(int, failure);
        Rig rig;
        rig.server.page = pageOf({"one", "two", "three"});
        rig.banner->DownloadBanner();
        const Segments before = rig.banner->segments();
        QCOMPARE(before.size(), size_t(3));

        if (failure == 0) {
            rig.server.mode = PageServer::NotFound;
        } else if (failure == 1) {
            // Listening and then closing reserves a port where nothing listens, so the connection
            // is refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const quint16 port = closed.serverPort();
            closed.close();
            rig.banner->setAddress("http://127.0.0.1:" + std::to_string(port) + "/banner.html");
        } else if (failure == 2) {
            rig.server.mode = PageServer::Silent;
            // The shorter timeout keeps the silent case quick.
            rig.banner->setTimeout(300);
        } else {
            // The page exceeds MaxPageBytes by the size of pageOf({"big"}).
            rig.server.page = pageOf({"big"}) + QByteArray(NewsBanner::MaxPageBytes, ' ');
        }
        rig.banner->DownloadBanner();
        // A refused connection never reaches the server, so its count stays at 1; every other
        // failure makes a second request.
        QCOMPARE(rig.server.requests, failure == 1 ? 1 : 2);
        QCOMPARE(rig.banner->segments(), before);
        QCOMPARE(entries(rig.temp.path()), QStringList());
    }

    // Whatever stands at a predictable name is left alone: neither followed,
    // nor read, nor removed.
    void plantedFilesAreNeverUsed()
    {
        Rig rig;
        rig.server.page = pageOf({"real one", "real two"});
        // The victim is the file the planted names point at or copy.
        const QString victim = rig.temp.filePath(QStringLiteral("victim"));
        const QByteArray victimBytes = pageOf({"planted one", "planted two", "planted three"});
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write(victimBytes);
        v.close();

        QV::banner::BannerRandom random;
        // Seeded with the fixed clock, this generator yields the first three names the banner will
        // try.
        random.seed(uint32_t(FixedSeconds));
        QStringList planted;
        for (int i = 0; i < 3; ++i)
            planted << rig.temp.filePath(QString::fromStdString(QV::banner::bannerTempName(random)));
        // One name for each kind of planted entry: a link to a file, a dangling link and a plain
        // copy.
        QVERIFY(QFile::link(victim, planted[0])); // a link to a file
        QVERIFY(QFile::link(rig.temp.filePath(QStringLiteral("nowhere")), planted[1])); // a dangling link
        QVERIFY(QFile::copy(victim, planted[2])); // a plain file

        // The download still succeeds under a later name and reads the server's page, not the
        // planted copies.
        rig.banner->DownloadBanner();
        QCOMPARE(rig.banner->segments(), Segments({seg("real one"), seg("real two")}));
        QCOMPARE(fileBytes(victim), victimBytes);
        QVERIFY(QFileInfo(planted[0]).isSymLink());
        QVERIFY(QFileInfo(planted[1]).isSymLink());
        // The dangling link was not followed: its target was never created.
        QVERIFY(!QFileInfo::exists(rig.temp.filePath(QStringLiteral("nowhere"))));
        QCOMPARE(fileBytes(planted[2]), victimBytes);
        // Four entries means the banner's own temporary file is gone.
        QCOMPARE(entries(rig.temp.path()).size(), 4); // the victim and the three planted names
    }

    void everyNameTakenMeansNoDownload()
    {
        Rig rig;
        rig.server.page = pageOf({"one", "two"});
        QV::banner::BannerRandom random;
        random.seed(uint32_t(FixedSeconds));
        // Every name the banner would try is taken, so it gives up before making a request.
        for (int i = 0; i < NewsBanner::MaxNameAttempts; ++i)
            QVERIFY(QFile::link(QStringLiteral("/nonexistent"),
                                rig.temp.filePath(QString::fromStdString(QV::banner::bannerTempName(random)))));
        rig.banner->DownloadBanner();
        QCOMPARE(rig.server.requests, 0);
        // The rig had downloaded nothing before, so the list stays empty.
        QVERIFY(rig.banner->segments().empty());
        QCOMPARE(entries(rig.temp.path()).size(), NewsBanner::MaxNameAttempts);
    }

    void hiddenTicksCountNothing()
    {
        Rig rig;
        rig.server.page = pageOf({"one", "two", "three"});
        rig.banner->DownloadBanner();
        rig.banner->ShowBanner(1);
        const QByteArray shown = rig.browser.loadedContent();
        // A hidden tick neither counts, downloads nor changes what is shown.
        for (int i = 0; i < 120; ++i)
            rig.banner->Timer2Timer(false);
        QCOMPARE(rig.banner->ticks(), 0u);
        QCOMPARE(rig.server.requests, 1);
        QCOMPARE(rig.browser.loadedContent(), shown);
        QVERIFY(rig.browser.lastAddress().isEmpty());
    }

    void everyFiftiethVisibleTickDownloads()
    {
        Rig rig;
        rig.server.page = pageOf({"one", "two", "three"});
        rig.banner->DownloadBanner();
        rig.server.page = pageOf({"new one", "new two"});
        QStringList shown;
        // Visible ticks 1 to 49 only rotate the display; the hidden ticks between them count for
        // nothing.
        for (int i = 1; i < 50; ++i) {
            rig.banner->Timer2Timer(true);
            rig.banner->Timer2Timer(false);
        }
        QCOMPARE(rig.banner->ticks(), 49u);
        QCOMPARE(rig.server.requests, 1);
        QCOMPARE(rig.banner->segments().size(), size_t(3));

        // The 50th visible tick downloads first, then shows a choice from the new segments.
        rig.banner->Timer2Timer(true);
        QCOMPARE(rig.banner->ticks(), 50u);
        QCOMPARE(rig.server.requests, 2);
        QCOMPARE(rig.banner->segments(), Segments({seg("new one"), seg("new two")}));
        QCOMPARE(entries(rig.temp.path()), QStringList());
        // The tick shows one of the new choices.
        QVERIFY(rig.browser.loadedContent().contains("new two")
                || rig.browser.lastAddress() == QString::fromStdString(BannerTexts::standard().fixedAddress));

        // The next download comes on the 100th visible tick.
        for (int i = 0; i < 49; ++i)
            rig.banner->Timer2Timer(true);
        QCOMPARE(rig.server.requests, 2);
        rig.banner->Timer2Timer(true);
        QCOMPARE(rig.server.requests, 3);
    }

    void ticksRotateThroughAllChoices()
    {
        Rig rig;
        rig.server.page = pageOf({"zero", "one", "two"});
        rig.banner->DownloadBanner();
        QSet<QString> seen;
        // The forty ticks visit the fixed address and both showable segments, three choices in
        // all.
        for (int i = 0; i < 40; ++i) {
            rig.banner->Timer2Timer(true);
            seen << (rig.browser.loadedContent().isEmpty() ? rig.browser.lastAddress()
                                                           : QString::fromLatin1(rig.browser.loadedContent()));
        }
        QCOMPARE(seen.size(), 3);
    }

    void loadingContent()
    {
        BannerBrowser browser;
        // A null browser or a null stream is ignored.
        NewsBanner::LoadBrowserContent(nullptr, nullptr);
        NewsBanner::LoadBrowserContent(&browser, nullptr);
        QVERIFY(browser.loadedContent().isEmpty());

        // From the start of the stream, whatever its position; bytes in the
        // system code page.
        QBuffer stream;
        stream.setData(QByteArray("<html><body>caf\xe9 \x80</body></html>\r\n"));
        stream.open(QIODevice::ReadOnly);
        // The stream is left at its end; the loader still reads from the start.
        stream.seek(stream.size());
        NewsBanner::LoadBrowserContent(&browser, &stream);
        QCOMPARE(browser.toPlainText().trimmed(), QString::fromUtf8("caf\u00e9 \u20ac"));
    }

    void browserFetchesNothingForContent()
    {
        QTemporaryDir dir;
        QImage(4, 4, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("pic.png")));
        const QUrl picture = QUrl::fromLocalFile(dir.filePath(QStringLiteral("pic.png")));
        BannerBrowser browser;
        browser.loadContent(QByteArray("<html><body><img src=\"") + picture.toEncoded() + "\"></body></html>");
        // Loading content fetches no images it refers to.
        QVERIFY(browser.document()->resource(QTextDocument::ImageResource, picture).toByteArray().isEmpty());

        // A local page the browser is sent to is shown.
        QFile page(dir.filePath(QStringLiteral("page.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body>local news</body></html>");
        page.close();
        const QString address = QUrl::fromLocalFile(page.fileName()).toString();
        // Navigating to a local page shows it, and the browser follows no links by itself.
        browser.navigate(address);
        QCOMPARE(browser.lastAddress(), address);
        QCOMPARE(browser.toPlainText(), QStringLiteral("local news"));
        QVERIFY(!browser.openLinks() && !browser.openExternalLinks());
    }
};

VEX_GUI_TEST_MAIN(TestBanner)
#include "test_banner.moc"
