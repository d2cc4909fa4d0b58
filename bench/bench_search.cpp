// Search throughput on a large file already in the page cache, as ratios
// measured in one run: the windowed search against memmem over the same
// bytes in memory, the byte-by-byte scan likewise, and the windowed search
// against grep -F on the same file. Then a fresh 64 GiB sparse file holding
// 64 MiB of data in four places: the time of the search against dd reading
// just those 64 MiB, both with the file's pages dropped first.
//
//   bench_search [--rows] [size in MiB, default 1024]

#include "bench_table.h"
#include "mainwindow/search.h"
#include "storage/dll_loader.h"
#include "storage/file64.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& run, int repeats)
{
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

// Pseudo-random bytes, written in pieces; also kept in memory for memmem.
bool makeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(&bytes[i], &x, 8);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, 1 << 24));
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    return done == bytes.size();
}

bool writeAll(int fd, const uint8_t* data, size_t len, off_t at)
{
    size_t done = 0;
    while (done < len) {
        const ssize_t n = ::pwrite(fd, data + done, len - done, at + off_t(done));
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Sends the file's pages out of the page cache (written back first), so the
// next read comes from the disk as for a file never read before.
void dropPages(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

struct SparseImage {
    static constexpr int64_t Size = int64_t(64) << 30;
    static constexpr int64_t Piece = int64_t(16) << 20;
    // In MiB: the data's places, the last followed by a long hole.
    static constexpr int64_t Places[4] = {1024, 20 * 1024 + 3, 40 * 1024 + 517, 60 * 1024};
};

bool makeSparseImage(const std::string& path, const std::vector<uint8_t>& piece)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::ftruncate(fd, off_t(SparseImage::Size)) == 0;
    for (int64_t mib : SparseImage::Places)
        ok = ok && writeAll(fd, piece.data(), piece.size(), off_t(mib << 20));
    ::close(fd);
    return ok;
}

int64_t allocatedBytes(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_blocks) * 512 : -1;
}

// Reads the file through once so every method finds it in the page cache.
void warm(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    std::vector<char> buf(1 << 20);
    while (::read(fd, buf.data(), buf.size()) > 0) { }
    ::close(fd);
}

} // namespace

int main(int argc, char** argv)
{
    const bool tabbed = bench::wantsRows(argc, argv);
    long mib = 1024;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--rows") != 0)
            mib = std::atol(argv[i]);
    if (mib <= 0) {
        std::fprintf(stderr, "usage: bench_search [--rows] [size in MiB]\n");
        return 2;
    }
    DllLoader driver;
    if (!driver.complete()) {
        std::fprintf(stderr, "raw file driver not found\n");
        return 1;
    }
    ScopedDriver scope(driver);

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const std::string path = dir.filePath(QStringLiteral("big.bin")).toStdString();
    std::vector<uint8_t> bytes(size_t(mib) << 20);
    if (!makeFile(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    warm(path);

    // Printable, so grep takes it as an argument unchanged; never in the data.
    const std::vector<uint8_t> needle{'Q', 'z', '7', '#', 'k', 'P', '2', '@'};
    if (::memmem(bytes.data(), bytes.size(), needle.data(), needle.size())) {
        std::fprintf(stderr, "needle present by chance\n");
        return 1;
    }

    QV::util::File64 file(path, true);
    int64_t fastResult = 0, plainResult = 0;
    const void* memResult = nullptr;
    const double tMem = secondsOf([&] { memResult = ::memmem(bytes.data(), bytes.size(), needle.data(), 8); }, 3);
    const double tFast = secondsOf([&] { fastResult = FindHex(file, needle, 0); }, 3);
    const double tPlain = secondsOf([&] { plainResult = FindHexPlain(file, needle, 0); }, 1);
    if (memResult || fastResult != FindNotFound || plainResult != FindNotFound) {
        std::fprintf(stderr, "searches disagree\n");
        return 1;
    }

    double tGrep = 0;
    const QString grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
    if (!grep.isEmpty()) {
        bool ok = true;
        tGrep = secondsOf(
            [&] {
                QProcess p;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
                p.setProcessEnvironment(env);
                p.start(grep,
                        {QStringLiteral("-c"), QStringLiteral("-F"),
                         QString::fromLatin1(reinterpret_cast<const char*>(needle.data()), 8),
                         QString::fromStdString(path)});
                p.waitForFinished(-1);
                ok = ok && p.readAllStandardOutput().trimmed() == "0";
            },
            3);
        if (!ok) {
            std::fprintf(stderr, "grep did not answer 0\n");
            tGrep = 0;
        }
    }
    bytes = {};

    // The sparse image: the search skips its holes; dd is told where the
    // data lies and reads only that.
    double tSparse = 0, tDd = 0;
    const std::string sparse = dir.filePath(QStringLiteral("sparse.img")).toStdString();
    std::vector<uint8_t> piece(size_t(SparseImage::Piece));
    for (size_t i = 0; i < piece.size(); ++i)
        piece[i] = uint8_t((i * 2654435761u) >> 13);
    const QString dd = QStandardPaths::findExecutable(QStringLiteral("dd"));
    if (!makeSparseImage(sparse, piece)) {
        std::fprintf(stderr, "cannot write %s\n", sparse.c_str());
    } else if (allocatedBytes(sparse) > 2 * 4 * SparseImage::Piece) {
        std::fprintf(stderr, "the temporary directory keeps no holes: no sparse rows\n");
    } else if (dd.isEmpty()) {
        std::fprintf(stderr, "no dd: no sparse rows\n");
    } else {
        bool agree = true;
        tSparse = secondsOf(
            [&] {
                dropPages(sparse);
                QV::util::File64 image(sparse, true);
                agree = agree && FindHex(image, needle, 0) == FindNotFound;
            },
            3);
        // dd's start-up (count=0 reads nothing) is taken off its time: what
        // is compared is the reading.
        const auto runDd = [&](int64_t count) {
            for (int64_t mib : SparseImage::Places) {
                QProcess p;
                p.start(dd,
                        {QStringLiteral("if=") + QString::fromStdString(sparse), QStringLiteral("of=/dev/null"),
                         QStringLiteral("bs=1M"), QStringLiteral("skip=%1").arg(mib),
                         QStringLiteral("count=%1").arg(count), QStringLiteral("status=none")});
                p.waitForFinished(-1);
                agree = agree && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
            }
        };
        const double tStart = secondsOf([&] { runDd(0); }, 3);
        tDd = secondsOf(
                  [&] {
                      dropPages(sparse);
                      runDd(SparseImage::Piece >> 20);
                  },
                  3)
            - tStart;
        if (!agree) {
            std::fprintf(stderr, "sparse search found the needle or dd failed\n");
            tSparse = tDd = 0;
        }
    }
    ::unlink(sparse.c_str());

    if (tabbed) {
        std::vector<bench::Row> rows{
            {"search, FindHex / memmem (bytes per second)", tMem / tFast, ">= 0.5", tMem / tFast >= 0.5}};
        if (tGrep > 0)
            rows.push_back(
                {"search, FindHex / grep -F (bytes per second)", tGrep / tFast, ">= 0.8", tGrep / tFast >= 0.8});
        rows.push_back({"search, plain byte-by-byte scan / memmem", tMem / tPlain, "-", true, 3, false});
        if (tDd > 0)
            rows.push_back({"search of a fresh 64 GiB sparse file, FindHex / dd of its 64 MiB data (time)",
                            tSparse / tDd, "<= 2", tSparse / tDd <= 2});
        bench::printRows(rows, true);
        return 0;
    }

    const double gb = double(size_t(mib) << 20) / 1e9;
    std::printf("absent 8-byte pattern, %ld MiB file in the page cache\n\n", mib);
    std::printf("%-28s %9s %9s %12s\n", "method", "seconds", "GB/s", "vs memmem");
    auto row
        = [&](const char* name, double t) { std::printf("%-28s %9.3f %9.2f %12.2f\n", name, t, gb / t, tMem / t); };
    row("memmem, bytes in memory", tMem);
    row("FindHex, windowed file", tFast);
    row("FindHexPlain, byte by byte", tPlain);
    if (tGrep > 0)
        row("grep -c -F, same file", tGrep);
    std::printf("\nFindHex / memmem      %5.2f  (goal >= 0.5)\n", tMem / tFast);
    std::printf("FindHexPlain / memmem %5.2f\n", tMem / tPlain);
    if (tGrep > 0)
        std::printf("FindHex / grep -F     %5.2f  (goal >= 0.8)\n", tGrep / tFast);
    else
        std::printf("FindHex / grep -F     n/a (no grep)\n");
    if (tDd > 0) {
        std::printf("\nabsent 8-byte pattern, fresh 64 GiB sparse file, 64 MiB of data in 4 places\n");
        std::printf("FindHex %.3f s, dd of the data %.3f s (its start-up taken off): FindHex / dd %5.2f  (goal <= 2)\n",
                    tSparse, tDd, tSparse / tDd);
    }
    return 0;
}
