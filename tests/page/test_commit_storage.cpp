// Commits on real storage: a file changed behind the page, a full file
// system, a sparse file, and a file made unwritable while it is open.
#include "drivers.h"
#include "gui_main.h"
#include "page_fixture.h"
#include "testfiles.h"

#include <QProcess>
#include <QTableWidget>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

void record(TPageForm* p, const Edits& edits)
{
    for (const auto& [o, v] : edits)
        p->recordByte(o, v);
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

struct stat statOf(const std::string& path)
{
    struct stat st { };
    ::stat(path.c_str(), &st);
    return st;
}

// A size-limited tmpfs for the life of the object.
class SmallTmpfs {
public:
    explicit SmallTmpfs(const std::string& dir, const char* size)
        : dir_(dir)
    {
        ::mkdir(dir.c_str(), 0755);
        mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
        if (!mounted_)
            error = std::strerror(errno);
    }
    ~SmallTmpfs()
    {
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    bool mounted() const { return mounted_; }
    std::string error;

private:
    std::string dir_;
    bool mounted_ = false;
};

// Writes into a new file until the file system is full.
void fillUp(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    const std::vector<uint8_t> block(4096, 0xEE);
    while (::write(fd, block.data(), block.size()) > 0) { }
    QCOMPARE(errno, ENOSPC);
    ::close(fd);
}

constexpr const char* OrdinaryUserMark = "VEX_TEST_AS_ORDINARY_USER";

} // namespace

class TestCommitStorage : public QObject {
    Q_OBJECT

private slots:
    // The path no longer names the opened file at its size: nothing is
    // written, the edits stay, and the message says what happened to which
    // file.
    void fileChangedSinceOpen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("what");
        QTest::newRow("replaced by rename") << "rename"
                                            << "replaced by another file since it was opened";
        QTest::newRow("deleted") << "delete"
                                 << "removed since it was opened";
        QTest::newRow("truncated") << "truncate"
                                   << "resized since it was opened (200000 bytes then, 100000 now)";
        QTest::newRow("grown") << "grow"
                               << "resized since it was opened (200000 bytes then, 200001 now)";
    }
    void fileChangedSinceOpen()
    {
        QFETCH(QString, change);
        QFETCH(QString, what);
        TempFiles t;
        ScriptedUi ui;
        FaultDriver drv;
        ScopedDriver scope(drv.loader());
        const auto bytes = pattern(200000);
        const auto path = t.make("f.bin", bytes);
        PageFixture f(path, ui);
        TPageForm* p = f.page;
        const Edits edits{{5, uint8_t(~bytes[5])}, {150000, uint8_t(~bytes[150000])}};
        record(p, edits);

        std::vector<uint8_t> now = bytes;
        if (change == "rename") {
            now = pattern(200000, 7);
            QCOMPARE(::rename(t.make("new.bin", now).c_str(), path.c_str()), 0);
        } else if (change == "delete") {
            QCOMPARE(::unlink(path.c_str()), 0);
            now.clear();
        } else {
            now.resize(change == "truncate" ? 100000 : 200001);
            QCOMPARE(::truncate(path.c_str(), off_t(now.size())), 0);
        }
        drv.reset();

        const QString failure = failureOf([&] { p->CommitEdits(); });
        QCOMPARE(failure, "file write error\n" + qs(path) + ": " + what);
        QCOMPARE(drv.calls("write"), 0);
        QCOMPARE(drv.calls("commit"), 0);
        QVERIFY(editsOf(p) == edits);
        if (!now.empty())
            QVERIFY(readAll(path) == now);
        // The page still shows its edits over the file it opened.
        QCOMPARE(p->effectiveByte(150000), edits.at(150000));
        QCOMPARE(p->effectiveByte(6), bytes[6]);
    }

    // Only the changed span of each window goes back, so the holes around
    // the edits stay holes.
    void sparseFileStaysSparse()
    {
        TempFiles t;
        ScriptedUi ui;
        const int64_t MiB = 1 << 20;
        const auto path = t.makeSparse("disk.img", 64 * MiB);
        const struct stat before = statOf(path);
        PageFixture f(path, ui);
        TPageForm* p = f.page;
        // Four spans of 201 bytes, each inside one block of the file system.
        Edits edits;
        for (int k = 1; k <= 4; ++k) {
            edits[k * 8 * MiB + 100] = uint8_t(k);
            edits[k * 8 * MiB + 200] = 0xA0;
            edits[k * 8 * MiB + 300] = uint8_t(0xF0 + k);
        }
        record(p, edits);
        p->CommitEdits();
        QVERIFY(!p->Edits.hasEdits());

        const struct stat after = statOf(path);
        const int64_t grown = (int64_t(after.st_blocks) - int64_t(before.st_blocks)) * 512;
        QVERIFY2(grown <= 4 * int64_t(after.st_blksize),
                 qPrintable(QStringLiteral("%1 bytes allocated for 4 spans").arg(grown)));
        for (int k = 1; k <= 4; ++k) {
            const auto span = readAt(path, k * 8 * MiB + 99, 203);
            for (size_t i = 0; i < span.size(); ++i) {
                const auto e = edits.find(k * 8 * MiB + 99 + int64_t(i));
                QCOMPARE(span[i], e == edits.end() ? uint8_t(0) : e->second);
            }
        }
    }

    // A full file system: the error says so and names the file, nothing
    // outside the edits changes, and the same commit goes through once there
    // is room again.
    void fullFileSystem()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small tmpfs needs root");
        TempFiles t;
        SmallTmpfs fs(t.path("mnt"), "1m");
        if (!fs.mounted())
            QSKIP(qPrintable("cannot mount a tmpfs here: " + qs(fs.error)));
        const int64_t size = 8 << 20;
        const auto path = t.makeSparse("mnt/disk.img", size);
        const auto filler = t.path("mnt/filler");
        Edits edits{{0x10, 0x41}, {0x200000, 0x42}, {0x200010, 0x43}, {size - 1, 0x44}};
        {
            ScriptedUi ui;
            PageFixture f(path, ui);
            TPageForm* p = f.page;
            record(p, edits);
            fillUp(filler);

            const QString failure = failureOf([&] { p->CommitEdits(); });
            QCOMPARE(failure, "file write error\n" + qs(path) + ": No space left on device");
            QVERIFY(editsOf(p) == edits);
            const auto onDisk = readAll(path);
            QCOMPARE(int64_t(onDisk.size()), size);
            for (size_t i = 0; i < onDisk.size(); ++i)
                if (onDisk[i] != 0)
                    QVERIFY2(edits.count(int64_t(i)) && edits.at(int64_t(i)) == onDisk[i],
                             qPrintable(QStringLiteral("byte %1 changed").arg(i)));

            QCOMPARE(::unlink(filler.c_str()), 0);
            p->CommitEdits();
            QVERIFY(!p->Edits.hasEdits());
            QVERIFY(readAll(path) == applied(std::vector<uint8_t>(size_t(size), 0), edits));
        }
    }

    // The file loses its write permission while open: the commit writes
    // through the handle it has, so the edits are no longer pending even
    // though the file cannot be opened again; the page reads on.
    void writtenEditsDoNotStayPending()
    {
        if (::geteuid() == 0) {
            if (qEnvironmentVariableIsSet(OrdinaryUserMark))
                QFAIL("still root after switching to an ordinary user");
            runAsOrdinaryUser("writtenEditsDoNotStayPending");
            return;
        }
        TempFiles t;
        ScriptedUi ui;
        const auto bytes = pattern(0x30000);
        const auto path = t.make("f.bin", bytes);
        PageFixture f(path, ui);
        TPageForm* p = f.page;
        QVERIFY(!p->ReadOnly);
        const Edits edits{{0x10, uint8_t(~bytes[0x10])}, {0x20005, uint8_t(~bytes[0x20005])}};
        record(p, edits);
        QCOMPARE(::chmod(path.c_str(), 0444), 0);

        const QString failure = failureOf([&] { p->CommitEdits(); });
        QCOMPARE(failure,
                 "Can't open file\n" + qs(path) + ": the edits were saved, but the file could not be opened again");
        QVERIFY(!p->Edits.hasEdits());
        QVERIFY(readAll(path) == applied(bytes, edits));
        QCOMPARE(p->TopPosition.imp(), &p->File.imp());
        QCOMPARE(p->effectiveByte(0x20005), edits.at(0x20005));
        QCOMPARE(p->effectiveByte(0x10), edits.at(0x10));
        QCOMPARE(p->EditGrid->rowCount(), 2);
    }

private:
    // Runs one test function of this program again as an ordinary user.
    void runAsOrdinaryUser(const char* function)
    {
        const QStringList drop{"--reuid=65534", "--regid=65534", "--clear-groups"};
        const QString self = QCoreApplication::applicationFilePath();
        QProcess probe;
        probe.start("setpriv", drop + QStringList{"test", "-x", self, "-a", "-r", VEX_REAL_DRIVER_PATH});
        if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP("cannot run this test as an ordinary user here (setpriv, or the build is not reachable)");
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(OrdinaryUserMark, "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start("setpriv", drop + QStringList{self, QString::fromLatin1(function)});
        QVERIFY(child.waitForFinished(300000));
        const QByteArray out = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
        QVERIFY2(!out.contains("SKIP"), out.constData());
    }
};

VEX_GUI_TEST_MAIN(TestCommitStorage)
#include "test_commit_storage.moc"
