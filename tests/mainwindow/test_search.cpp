#include "drivers.h"
#include "mainwindow/search.h"
#include "reference_search.h"
#include "storage/file64.h"
#include "testfiles.h"
#include "util/error.h"

#include <QtTest>
#include <algorithm>
#include <cstring>
#include <random>

using QV::util::Error;
using QV::util::File64;
using namespace testsupport;

namespace {

constexpr qint64 W = File64::WindowSize;
constexpr qint64 none = FindNotFound;
using Bytes = std::vector<uint8_t>;

Bytes toBytes(const QByteArray& a) { return Bytes(a.begin(), a.end()); }

// The truth: the whole file in memory and the standard library's search.
int64_t reference(const Bytes& hay, const Bytes& needle, int64_t start) { return referenceFind(hay, needle, start); }

// Bytes from 1 to 255: data whose edges are exactly where its holes begin.
Bytes nonZero(size_t size, uint32_t seed)
{
    Bytes b = pattern(size, seed);
    for (auto& x : b)
        x = uint8_t(x % 255 + 1);
    return b;
}

constexpr int64_t K = 4096;

// The truth for long patterns over long runs of zeros, where a naive search
// takes quadratic time: the C library's linear one over the whole file.
int64_t linearReference(const Bytes& hay, const Bytes& needle, int64_t start)
{
    start = std::max<int64_t>(start, 0);
    if (start > int64_t(hay.size()))
        return FindNotFound;
    const void* hit = ::memmem(hay.data() + start, hay.size() - size_t(start), needle.data(), needle.size());
    return hit ? static_cast<const uint8_t*>(hit) - hay.data() : FindNotFound;
} // the file system's block, the grain of its holes

} // namespace

class TestSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<DllLoader> real_;
    std::unique_ptr<ScopedDriver> scope_;

    void useDriver(DllLoader& loader)
    {
        scope_.reset();
        scope_ = std::make_unique<ScopedDriver>(loader);
    }

private slots:
    void init()
    {
        real_ = realDriver();
        QVERIFY(real_->complete());
        useDriver(*real_);
    }
    void cleanup()
    {
        scope_.reset();
        real_.reset();
    }

    void bufferSearch_data()
    {
        QTest::addColumn<QByteArray>("hay");
        QTest::addColumn<QByteArray>("needle");
        const QByteArray runs(100000, 'A');
        QTest::newRow("empty needle") << QByteArray("abc") << QByteArray();
        QTest::newRow("needle longer than hay") << QByteArray("abc") << QByteArray("abcd");
        QTest::newRow("whole hay") << QByteArray("abcd") << QByteArray("abcd");
        QTest::newRow("one byte at the end") << QByteArray(40, 'x') + 'y' << QByteArray("y");
        QTest::newRow("two bytes at the end") << QByteArray(40, 'x') + "yz" << QByteArray("yz");
        QTest::newRow("in the unaligned tail") << QByteArray(37, 'x') + "abc" << QByteArray("abc");
        QTest::newRow("first and last agree, middle not") << QByteArray(1000, 'a') << QByteArray("abba");
        // Every position is a candidate by its first and last bytes.
        QTest::newRow("long runs, hit at the end") << runs + QByteArray(50, 'A') + 'B' + QByteArray(50, 'A')
                                                   << QByteArray(50, 'A') + 'B' + QByteArray(50, 'A');
        QTest::newRow("long runs, no hit") << runs << QByteArray(50, 'A') + 'B' + QByteArray(50, 'A');
    }
    void bufferSearch()
    {
        QFETCH(QByteArray, hay);
        QFETCH(QByteArray, needle);
        const Bytes h = toBytes(hay), n = toBytes(needle);
        const uint8_t* hit = QV::search::findBytes(h.data(), h.size(), n.data(), n.size());
        QCOMPARE(hit ? int64_t(hit - h.data()) : FindNotFound, reference(h, n, 0));
    }

    // Files of random bytes (or one byte value) with the needle planted.
    void plantedHits_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("filler"); // -1: random bytes
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<QList<qint64>>("plants");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("expected");

        const Bytes p8 = pattern(8, 77);
        const QByteArray n8(reinterpret_cast<const char*>(p8.data()), 8);
        const qint64 S = 3 * W + 1000;
        // The first window starts at 0, so the first boundary is at 65,536.
        QTest::newRow("ends at the window's end") << S << -1 << n8 << QList<qint64>{W - 8} << qint64(0) << W - 8;
        QTest::newRow("straddles by one byte") << S << -1 << n8 << QList<qint64>{W - 7} << qint64(0) << W - 7;
        QTest::newRow("straddles in the middle") << S << -1 << n8 << QList<qint64>{W - 4} << qint64(0) << W - 4;
        QTest::newRow("first byte at 65,535") << S << -1 << n8 << QList<qint64>{W - 1} << qint64(0) << W - 1;
        QTest::newRow("begins at 65,536") << S << -1 << n8 << QList<qint64>{W} << qint64(0) << W;
        QTest::newRow("straddles a later window")
            << S << -1 << n8 << QList<qint64>{3 * W - 3} << qint64(10) << 3 * W - 3;
        // From a start beyond the first window the windows begin at the start.
        QTest::newRow("straddles a window begun at start")
            << S << -1 << n8 << QList<qint64>{W + 5000 + W - 2} << W + 5000 << W + 5000 + W - 2;
        QTest::newRow("first possible offset") << S << -1 << n8 << QList<qint64>{0} << qint64(0) << qint64(0);
        QTest::newRow("last possible offset") << S << -1 << n8 << QList<qint64>{S - 8} << qint64(0) << S - 8;
        QTest::newRow("last offset, start on it") << S << -1 << n8 << QList<qint64>{S - 8} << S - 8 << S - 8;
        QTest::newRow("start on a hit finds it")
            << S << -1 << n8 << QList<qint64>{500, 900} << qint64(500) << qint64(500);
        QTest::newRow("start after a hit finds the next")
            << S << -1 << n8 << QList<qint64>{500, 900} << qint64(501) << qint64(900);
        QTest::newRow("absent") << S << -1 << n8 << QList<qint64>{} << qint64(0) << none;
        QTest::newRow("start at the limit") << S << -1 << n8 << QList<qint64>{S - 8} << S - 7 << none;
        QTest::newRow("start at the size") << S << -1 << n8 << QList<qint64>{} << S << none;
        QTest::newRow("start far beyond") << S << -1 << n8 << QList<qint64>{} << (qint64(1) << 50) << none;
        QTest::newRow("negative start counts as 0") << S << -1 << n8 << QList<qint64>{0} << qint64(-5) << qint64(0);
        QTest::newRow("needle longer than the file") << qint64(6) << -1 << n8 << QList<qint64>{} << qint64(0) << none;
        QTest::newRow("needle as long as the file")
            << qint64(8) << -1 << n8 << QList<qint64>{0} << qint64(0) << qint64(0);
        QTest::newRow("empty needle is found at start")
            << S << -1 << QByteArray() << QList<qint64>{} << qint64(77) << qint64(77);
        QTest::newRow("empty needle beyond the end") << S << -1 << QByteArray() << QList<qint64>{} << S + 5 << S + 5;

        QTest::newRow("overlapping 41 41 41")
            << S << 0x41 << QByteArray("AAA") << QList<qint64>{} << qint64(0) << qint64(0);
        QTest::newRow("overlapping 41 41 41 from 65,535")
            << S << 0x41 << QByteArray("AAA") << QList<qint64>{} << W - 1 << W - 1;
        // Near misses all along; the one hit straddles the boundary.
        QTest::newRow("partial matches before a straddling hit")
            << S << 0x41 << QByteArray("AAAAAB") << QList<qint64>{W - 3} << qint64(0) << W - 3;
        QTest::newRow("one byte at 65,536")
            << S << 0x00 << QByteArray("\x7F") << QList<qint64>{W, 2 * W} << qint64(1) << W;
        QTest::newRow("one byte, last byte")
            << S << 0x00 << QByteArray("\x7F") << QList<qint64>{S - 1} << qint64(0) << S - 1;
        QTest::newRow("one byte, absent") << S << 0x00 << QByteArray("\x7F") << QList<qint64>{} << qint64(0) << none;

        // Needles longer than the window span two or three of them.
        const Bytes big = pattern(100000, 91);
        const QByteArray nBig(reinterpret_cast<const char*>(big.data()), qsizetype(big.size()));
        const qint64 B = 5 * W;
        QTest::newRow("long needle") << B << -1 << nBig << QList<qint64>{30000} << qint64(0) << qint64(30000);
        QTest::newRow("long needle at the end")
            << B << -1 << nBig << QList<qint64>{B - 100000} << qint64(1) << B - 100000;
        QTest::newRow("long needle from a window begun at start")
            << B << -1 << nBig << QList<qint64>{3 * W} << W + 17 << 3 * W;
        QByteArray nearMiss = nBig;
        nearMiss[99999] = char(~nearMiss[99999]);
        QTest::newRow("long needle, last byte differs") << B << -1 << nearMiss << QList<qint64>{} << qint64(0) << none;
        QTest::newRow("long needle over one byte value")
            << B << 0x41 << QByteArray(66000, 'A') + 'B' << QList<qint64>{200} << qint64(0) << qint64(200);
    }
    void plantedHits()
    {
        QFETCH(qint64, size);
        QFETCH(int, filler);
        QFETCH(QByteArray, needle);
        QFETCH(QList<qint64>, plants);
        QFETCH(qint64, start);
        QFETCH(qint64, expected);

        Bytes bytes = filler < 0 ? pattern(size_t(size), 5) : Bytes(size_t(size), uint8_t(filler));
        const Bytes n = toBytes(needle);
        for (qint64 at : plants)
            std::copy(n.begin(), n.end(), bytes.begin() + at);

        TempFiles t;
        File64 f(t.make("f", bytes), true);
        QCOMPARE(reference(bytes, n, start), expected);
        QCOMPARE(FindHex(f, n, start), expected);
        QCOMPARE(FindHexPlain(f, n, start), expected);
    }

    // Small alphabets give near misses everywhere; needles cut from the file
    // are sure to be found somewhere at or before their cut.
    void randomFiles()
    {
        std::mt19937 rng(20240611);
        for (int round = 0; round < 40; ++round) {
            const size_t size = std::uniform_int_distribution<size_t>(1, 4 * W)(rng);
            const int alphabet = round % 3 == 0 ? 256 : 2;
            Bytes bytes(size);
            for (auto& b : bytes)
                b = uint8_t('A' + std::uniform_int_distribution<int>(0, alphabet - 1)(rng));
            Bytes needle;
            const size_t maxLen = round % 5 == 4 ? size_t(W + 5000) : 24;
            const size_t len = std::uniform_int_distribution<size_t>(1, std::min(maxLen, size))(rng);
            if (round % 2 == 0) {
                const size_t at = std::uniform_int_distribution<size_t>(0, size - len)(rng);
                needle.assign(bytes.begin() + at, bytes.begin() + at + len);
            } else {
                for (size_t i = 0; i < len; ++i)
                    needle.push_back(uint8_t('A' + std::uniform_int_distribution<int>(0, alphabet - 1)(rng)));
            }
            const int64_t start = std::uniform_int_distribution<int64_t>(0, int64_t(size))(rng);

            TempFiles t;
            File64 f(t.make("f", bytes), true);
            const int64_t want = reference(bytes, needle, start);
            const QByteArray what = QByteArray("round ") + QByteArray::number(round);
            QVERIFY2(FindHex(f, needle, start) == want, what.constData());
            // The plain scan is slow on long needles; the fast one is checked
            // against the truth either way.
            if (len <= 24)
                QVERIFY2(FindHexPlain(f, needle, start) == want, what.constData());
        }
    }

    void readsEachByteOnceMovingForward_data()
    {
        QTest::addColumn<int>("needleSize");
        QTest::newRow("short needle") << 8;
        QTest::newRow("needle longer than the window") << int(W + W / 2);
    }
    void readsEachByteOnceMovingForward()
    {
        QFETCH(int, needleSize);
        FaultDriver fault;
        useDriver(fault.loader());
        TempFiles t;
        const int64_t size = 6 * W + 123;
        const auto bytes = pattern(size_t(size), 3);
        File64 f(t.make("f", bytes), true); // the first window is read here
        Bytes absent = pattern(size_t(needleSize), 99);
        fault.reset();
        QCOMPARE(FindHex(f, absent, 1000), FindNotFound);
        QCOMPARE(fault.bytesRead(), size - W);
        QCOMPARE(fault.calls("read"), 6);

        // A straddling hit needs the next window and nothing more.
        Bytes planted = bytes;
        const Bytes needle = pattern(8, 4);
        std::copy(needle.begin(), needle.end(), planted.begin() + 2 * W - 3);
        File64 g(t.make("g", planted), true);
        fault.reset();
        QCOMPARE(FindHex(g, needle, 0), 2 * W - 3);
        QCOMPARE(fault.bytesRead(), 2 * W); // [W, 2W) and [2W, 3W)
    }

    // Sparse files: the search skips their holes and must find exactly what
    // the plain scan finds. Each row is a layout of data (offset, length
    // pairs; the rest is holes); the patterns are cut around the data's
    // edges, so hits straddle hole edges with zeros at their start or end.
    void sparseFilesAgreeWithThePlainScan_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<qint64>>("regions");
        QTest::newRow("data from a window edge on") << 8 * W << QList<qint64>{W, 2 * W, 5 * W, K};
        QTest::newRow("data across window edges") << 8 * W << QList<qint64>{W - K, 2 * K, 3 * W - 3 * K, W + 5 * K};
        QTest::newRow("one-byte data at block edges")
            << 6 * W << QList<qint64>{2 * W + K - 1, 1, 3 * W, 1, 3 * W + 2 * K, 1, 5 * W + K - 1, 1};
        // Holes of one block: the long patterns span a whole hole.
        QTest::newRow("holes shorter than the patterns")
            << 4 * W << QList<qint64>{W, K, W + 2 * K, K, W + 4 * K, 1, W + 6 * K - 1, 1};
        QTest::newRow("ends in a hole, size off the block grain") << 5 * W + 123 << QList<qint64>{W, K};
        QTest::newRow("first window all hole") << 6 * W << QList<qint64>{2 * W + K, K, 6 * W - K, K};
        QTest::newRow("data up to an odd end") << 4 * W + 100 << QList<qint64>{4 * W - K, K + 100};
        QTest::newRow("no data at all") << 3 * W << QList<qint64>{};
    }
    void sparseFilesAgreeWithThePlainScan()
    {
        QFETCH(qint64, size);
        QFETCH(QList<qint64>, regions);
        FaultDriver fault;
        useDriver(fault.loader());
        TempFiles t;
        if (!t.makesHoles())
            QSKIP("the temporary directory's file system keeps no holes");

        const auto path = t.makeSparse("f", size);
        Bytes image(size_t(size), 0);
        int64_t dataBytes = 0;
        for (qsizetype i = 0; i < regions.size(); i += 2) {
            const Bytes d = nonZero(size_t(regions[i + 1]), uint32_t(i + 7));
            writeAt(path, regions[i], d);
            std::copy(d.begin(), d.end(), image.begin() + regions[i]);
            dataBytes += regions[i + 1];
        }
        const auto cut = [&](int64_t from, int64_t to) {
            from = std::clamp<int64_t>(from, 0, size);
            to = std::clamp<int64_t>(to, from, size);
            return Bytes(image.begin() + from, image.begin() + to);
        };

        struct Case {
            Bytes needle;
            int64_t start;
        };
        std::vector<Case> cases;
        const Bytes absent{0x00, 0xF1, 0xE2, 0xD3, 0xC4, 0xB5, 0xA6, 0x00};
        QCOMPARE(linearReference(image, absent, 0), none);
        cases.push_back({absent, 0});
        cases.push_back({Bytes{0, 0, 0}, W + 3}); // only zeros: read as ever
        cases.push_back({Bytes{0}, W + 1});
        cases.push_back({Bytes{0, 0, 0, 0, 1}, 0});
        for (qsizetype i = 0; i < regions.size(); i += 2) {
            const int64_t a = regions[i], b = a + regions[i + 1];
            const int64_t next = i + 2 < regions.size() ? regions[i + 2] : size;
            for (int64_t from : {int64_t(0), int64_t(a - K / 2), a - 1, a, b}) {
                cases.push_back({cut(a - 3, a + 2), from}); // zeros, then data
                cases.push_back({cut(b - 2, b + 3), from}); // data, then zeros
                cases.push_back({cut(a - 2, b + 2), from}); // zeros around all of it
                cases.push_back({cut(b - 3, next + 3), from}); // across the next hole
                cases.push_back({cut(a - K - 5, a + 1), from}); // a block of zeros first
            }
        }

        int64_t readForAbsent = -1;
        for (int mode = 0; mode < 3; ++mode) {
            for (size_t c = 0; c < cases.size(); ++c) {
                const Case& k = cases[c];
                if (k.needle.empty())
                    continue;
                const int64_t want = linearReference(image, k.needle, k.start);
                File64 f(path, true);
                fault.reset();
                if (mode == 1)
                    fault.fail("dataseek", 1, -1, true); // the file system cannot tell
                else if (mode == 2)
                    fault.fail("dataseek", 2, -1); // one answer missing
                const QByteArray what = QByteArray("case ") + QByteArray::number(qulonglong(c)) + " mode "
                    + QByteArray::number(mode) + " from " + QByteArray::number(k.start);
                QVERIFY2(FindHex(f, k.needle, k.start) == want, what.constData());
                if (mode == 0 && c == 0)
                    readForAbsent = fault.bytesRead();
                // Long runs of zeros make the byte-by-byte scan quadratic.
                if (mode == 0 && k.needle.size() <= 64)
                    QVERIFY2(FindHexPlain(f, k.needle, k.start) == want, what.constData());
            }
        }
        // The holes went unread: each piece of data costs at most a window
        // and a block more than its length.
        const int64_t pieces = regions.size() / 2;
        QVERIFY2(readForAbsent <= dataBytes + pieces * (W + K), QByteArray::number(readForAbsent).constData());
    }

    // A tebibyte that is nearly all hole is searched at the speed of its
    // three windows of data; the pump still runs after each long skip.
    void hugeHolesAreSkippedAndPumped()
    {
        FaultDriver fault;
        useDriver(fault.loader());
        TempFiles t;
        if (!t.makesHoles())
            QSKIP("the temporary directory's file system keeps no holes");
        const int64_t T = int64_t(1) << 40;
        const auto path = t.makeSparse("huge", T);
        writeAt(path, 0, nonZero(K, 1));
        writeAt(path, T / 2, nonZero(K, 2));
        const Bytes needle{0, 0, 0x42, 0x43, 0, 0}; // zeros on both sides
        writeAt(path, T - K, Bytes{0x42, 0x43});
        File64 f(path, true);
        fault.reset();
        std::vector<int64_t> seen;
        const SearchPump record = [&](int64_t p) {
            seen.push_back(p);
            return true;
        };
        QCOMPARE(FindHex(f, needle, 0, record), T - K - 2);
        QCOMPARE(seen, (std::vector<int64_t>{T / 2, T - K}));
        QCOMPARE(fault.bytesRead(), W + K); // the first window came with the open
        QCOMPARE(FindHex(f, needle, T - K - 1), none);

        // Stopped in the pump after a skip, the search ends there.
        QCOMPARE(FindHex(f, needle, 0, [](int64_t) { return false; }), FindCancelled);
    }

    void readFailuresPropagate_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("text");
        QTest::newRow("read") << "read"
                              << "file read error";
        QTest::newRow("seek") << "seek"
                              << "file seek error";
    }
    void readFailuresPropagate()
    {
        QFETCH(QString, op);
        QFETCH(QString, text);
        FaultDriver fault;
        useDriver(fault.loader());
        TempFiles t;
        File64 f(t.make("f", pattern(size_t(4 * W), 8)), true);
        const Bytes absent = pattern(8, 98);
        fault.fail(op.toLatin1().constData(), 2, -1);
        QCOMPARE(failureOf([&] { FindHex(f, absent, 0); }), text);
        fault.fail(op.toLatin1().constData(), 2, -1);
        QCOMPARE(failureOf([&] { FindHexPlain(f, absent, 0); }), text);
    }

    void hitBeyondFourGiB()
    {
        TempFiles t;
        const int64_t four = int64_t(1) << 32;
        const auto path = t.makeSparse("sparse", four + 3 * W);
        const Bytes needle = pattern(8, 12);
        writeAt(path, four - 3, needle); // straddles the 32-bit boundary
        writeAt(path, four + W + 100, needle); // wholly above it
        File64 f(path, true);
        QCOMPARE(FindHex(f, needle, four - 200000), four - 3);
        QCOMPARE(FindHexPlain(f, needle, four - 200000), four - 3);
        QCOMPARE(FindHex(f, needle, four - 2), four + W + 100);
        QCOMPARE(FindHex(f, needle, four + W + 101), FindNotFound);
        QCOMPARE(FindHex(f, QStringLiteral("00 00 00"), four + 2 * W), four + 2 * W);
    }

    // Bytes appended after the open are not in the file as the page knows
    // it: neither search finds them, alone or joined to the file's last bytes.
    void grownFileIsSearchedToItsMeasuredSize()
    {
        TempFiles t;
        Bytes bytes = pattern(200000, 5);
        std::replace(bytes.begin(), bytes.end(), uint8_t('X'), uint8_t('x'));
        const auto path = t.make("f", bytes);
        File64 f(path, true);
        writeAt(path, int64_t(bytes.size()), toBytes("XYZ"));
        const int64_t size = int64_t(bytes.size());
        const Bytes tail(bytes.end() - 2, bytes.end());
        Bytes straddling = tail;
        straddling.push_back('X');
        for (int64_t start : {int64_t(0), size - int64_t(W) + 7, size - 3, size - 2}) {
            for (const Bytes& needle : {toBytes("XYZ"), straddling}) {
                QCOMPARE(FindHex(f, needle, start), none);
                QCOMPARE(FindHexPlain(f, needle, start), none);
            }
            // The file's own last bytes are still found.
            QCOMPARE(FindHex(f, tail, start), reference(bytes, tail, start));
            QCOMPARE(FindHexPlain(f, tail, start), reference(bytes, tail, start));
        }
    }

    void hexTextIsParsed()
    {
        TempFiles t;
        Bytes bytes(1000, 0);
        bytes[700] = 0x0A;
        bytes[701] = 0xBC;
        File64 f(t.make("f", bytes), true);
        QCOMPARE(FindHex(f, QStringLiteral("abc"), 0), 700);
        QCOMPARE(FindHex(f, QString(), 123), 123);
    }

    // The plain scan runs the pump on the 1,000,002nd miss and then on every
    // 1,000,001st; the fast one about every 1,000,000 positions.
    void pumpIsCalled()
    {
        TempFiles t;
        const int64_t size = 3500000;
        const auto path = t.make("f", pattern(size_t(size), 21));
        File64 f(path, true);
        const Bytes absent = pattern(8, 22);
        const int64_t start = 1234;

        std::vector<int64_t> seen;
        const SearchPump record = [&](int64_t p) {
            seen.push_back(p);
            return true;
        };
        QCOMPARE(FindHexPlain(f, absent, start, record), FindNotFound);
        const int64_t misses = size - 8 + 1 - start;
        const int64_t calls = (misses - 1000002) / 1000001 + 1;
        QCOMPARE(int64_t(seen.size()), calls);
        for (int64_t i = 0; i < calls; ++i)
            QCOMPARE(seen[size_t(i)], start + 1000001 + i * 1000001);

        seen.clear();
        QCOMPARE(FindHex(f, absent, start, record), FindNotFound);
        QVERIFY(seen.size() >= 2 && seen.size() <= 4);
        for (size_t i = 0; i < seen.size(); ++i) {
            const int64_t previous = i == 0 ? start : seen[i - 1];
            QVERIFY(seen[i] - previous >= FindPumpInterval);
            QVERIFY(seen[i] - previous < FindPumpInterval + W);
            QVERIFY(seen[i] < size);
        }

        // A hit before the first pump needs no pump at all.
        seen.clear();
        const Bytes early = readAt(path, 999000, 8);
        QCOMPARE(FindHex(f, early, 0, record), 999000);
        QCOMPARE(FindHexPlain(f, early, 0, record), 999000);
        QVERIFY(seen.empty());
    }

    void cancelStopsTheSearch_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::newRow("fast") << false;
        QTest::newRow("plain") << true;
    }
    void cancelStopsTheSearch()
    {
        QFETCH(bool, plain);
        TempFiles t;
        const int64_t size = 5000000;
        auto bytes = pattern(size_t(size), 31);
        const Bytes needle = pattern(8, 32);
        std::copy(needle.begin(), needle.end(), bytes.begin() + 4000000);
        File64 f(t.make("f", bytes), true);
        int calls = 0;
        const SearchPump stopAtSecond = [&](int64_t) { return ++calls < 2; };
        const auto find = plain ? FindHexPlain : [](File64& file, const Bytes& n, int64_t s, const SearchPump& p) {
            return FindHex(file, n, s, p);
        };
        QCOMPARE(find(f, needle, 0, stopAtSecond), FindCancelled);
        QCOMPARE(calls, 2);
        QCOMPARE(find(f, needle, 0, [](int64_t) { return true; }), 4000000);
    }

    // The pump runs the user interface: the page may repaint (moving the
    // window) or commit edits (reopening the file) while the search waits.
    void pumpMayMoveTheWindowOrReopenTheFile_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::newRow("window moved") << false;
        QTest::newRow("file reopened") << true;
    }
    void pumpMayMoveTheWindowOrReopenTheFile()
    {
        QFETCH(bool, reopen);
        TempFiles t;
        const int64_t size = 4000000;
        auto bytes = pattern(size_t(size), 41);
        const Bytes needle = pattern(8, 42);
        const int64_t at = 3 * 1048576 - 4; // straddles the window after a pump
        std::copy(needle.begin(), needle.end(), bytes.begin() + at);
        const auto path = t.make("f", bytes);
        File64 f(path, true);
        int calls = 0;
        const SearchPump meddle = [&](int64_t) {
            ++calls;
            if (reopen)
                f.reopen(path, true);
            else
                f.imp().readByte(17);
            return true;
        };
        QCOMPARE(FindHex(f, needle, 0, meddle), at);
        QVERIFY(calls >= 2);
    }
};

QTEST_APPLESS_MAIN(TestSearch)
#include "test_search.moc"
