/*
 * Checks File64, which serves a file's bytes through one in-memory window of W bytes, against
 * three kinds of driver. TestFile64 uses the real driver, TestFile64Faults a FaultDriver that
 * makes chosen calls fail, and TestMissingDriver a partial or absent library; main runs them in
 * turn. Each driver is installed for the test's lifetime through a ScopedDriver. Tests watch the
 * window through imp() (windowStart, validLength, dirty) and check what reached the disk with
 * readAt and readAll. Edits stay in the window until it moves, the file is reopened, flush is
 * called or the File64 is destroyed.
 */
#include "drivers.h"
#include "storage/file64.h"
#include "testfiles.h"
#include "util/error.h"

#include <QtTest>

#include <limits>

using QV::util::Error;
using QV::util::File64;
using namespace testsupport;

namespace {
// Sizes and offsets are built from W so that each case lands in a chosen window: for example, 3 *
// W + 100 gives three full windows and then a short one.
constexpr int64_t W = File64::WindowSize;
} // namespace

// Each test runs against the real driver. init loads it and checks that it is complete, and
// cleanup tears it down in the reverse order.
class TestFile64 : public QObject {
    Q_OBJECT
    std::unique_ptr<DllLoader> real_;
    std::unique_ptr<ScopedDriver> scope_;

private slots:
    void init()
    {
        real_ = realDriver();
        QVERIFY(real_->complete());
        // The ScopedDriver is made from the loaded driver, so cleanup resets scope_ before real_.
        scope_ = std::make_unique<ScopedDriver>(*real_);
    }
    void cleanup()
    {
        scope_.reset();
        real_.reset();
    }

    // A miss reloads the window so that it starts at the missed offset, not at a multiple of W. So
    // reading k - 1 just after k misses again, because it lies below the start. Reading k then
    // hits, because it lies inside [k - 1, k - 1 + W).
    void windowFollowsTheMissedOffset()
    {
        TempFiles t;
        const auto bytes = pattern(3 * W + 100);
        const auto path = t.make("f", bytes);
        File64 f(path, true);
        auto& imp = f.imp();
        QCOMPARE(f.size(), int64_t(bytes.size()));
        QCOMPARE(imp.windowStart(), 0);
        QCOMPARE(imp.validLength(), int32_t(W));

        // k lies in the second W-sized span, outside the window that the open loaded at 0.
        const int64_t k = W + 1234;
        QCOMPARE(imp.readByte(k), bytes[k]);
        QCOMPARE(imp.windowStart(), k);
        QCOMPARE(imp.readByte(k - 1), bytes[k - 1]);
        QCOMPARE(imp.windowStart(), k - 1);
        QCOMPARE(imp.readByte(k), bytes[k]);
        QCOMPARE(imp.windowStart(), k - 1); // a hit, no reload

        // The last window is short and every offset inside it hits.
        const int64_t last = int64_t(bytes.size()) - 1;
        // The window is cut at the file's end: validLength = size - start = (last + 1) - (last -
        // 50) = 51.
        const int64_t start = last - 50;
        QCOMPARE(imp.readByte(start), bytes[start]);
        QCOMPARE(imp.validLength(), int32_t(51));
        QCOMPARE(imp.readByte(last), bytes[last]);
        QCOMPARE(imp.windowStart(), start);
    }

    // Offsets at or past the size fail before the window is touched. A negative offset first
    // writes back the dirty window and then empties it.
    void accessesOutsideTheFile_data()
    {
        QTest::addColumn<int64_t>("offset");
        QTest::addColumn<bool>("windowKept");
        QTest::newRow("at size") << int64_t(1000) << true;
        QTest::newRow("far beyond") << (int64_t(1) << 40) << true;
        QTest::newRow("negative") << int64_t(-1) << false;
    }
    void accessesOutsideTheFile()
    {
        QFETCH(int64_t, offset);
        QFETCH(bool, windowKept);
        TempFiles t;
        const auto path = t.make("f", pattern(1000));
        File64 f(path, false);
        auto& imp = f.imp();
        // The whole 1000-byte file sits in the opened window, so this write only marks the window
        // dirty.
        imp.writeByte(10, 0xAB);
        QCOMPARE(failureOf([&] { imp.readByte(offset); }), QString("file seek error"));
        if (windowKept) {
            QVERIFY(imp.dirty());
            QCOMPARE(imp.validLength(), 1000);
            QCOMPARE(readAt(path, 10, 1)[0], pattern(1000)[10]);
        } else {
            // The dirty window went to disk before the failed seek emptied it.
            QVERIFY(!imp.dirty());
            QCOMPARE(imp.validLength(), 0);
            QCOMPARE(readAt(path, 10, 1)[0], uint8_t(0xAB));
        }
        // Either way the file still reads afterwards, as a hit in the kept window or as a reload
        // into the emptied one.
        QCOMPARE(imp.readByte(999), pattern(1000)[999]);
    }

    // Three triggers for the write-back: a read at 2 * W, which lies outside the first window;
    // reopen; and the end of the block, which destroys f.
    void writeBackMoments_data()
    {
        QTest::addColumn<int>("moment");
        QTest::newRow("window moves") << 0;
        QTest::newRow("reopen") << 1;
        QTest::newRow("destruction") << 2;
    }
    void writeBackMoments()
    {
        QFETCH(int, moment);
        TempFiles t;
        const auto bytes = pattern(2 * W + 7);
        const auto path = t.make("f", bytes);
        {
            File64 f(path, false);
            (f.begin() + 5).writeByte(0x5A);
            QCOMPARE((f.begin() + 5).readByte(), uint8_t(0x5A));
            // The write went only to the window.
            QCOMPARE(readAt(path, 5, 1)[0], bytes[5]); // not on disk yet
            if (moment == 0)
                (f.begin() + 2 * W).readByte();
            if (moment == 1) {
                // reopen writes the window back before it opens again, and the new window starts
                // at 0. So the 0x5A read next comes from the disk.
                f.reopen(path, false);
                QCOMPARE(f.imp().windowStart(), 0);
                QCOMPARE((f.begin() + 5).readByte(), uint8_t(0x5A));
            }
            // For destruction the disk is checked only after the block, once the destructor has
            // run.
            if (moment != 2)
                QCOMPARE(readAt(path, 5, 1)[0], uint8_t(0x5A));
        }
        auto expected = bytes;
        expected[5] = 0x5A;
        QVERIFY(readAll(path) == expected);
    }

    // With size 0, offset 0 already lies at the size, so the first read fails just like the "at
    // size" case.
    void emptyFileOpensAndRefusesEveryAccess()
    {
        TempFiles t;
        const auto path = t.make("empty", {});
        File64 f(path, true);
        QCOMPARE(f.size(), 0);
        QCOMPARE(failureOf([&] { f.begin().readByte(); }), QString("file seek error"));
    }

    void missingFileCannotOpen()
    {
        TempFiles t;
        QCOMPARE(failureOf([&] { File64 f(t.path("nothing"), true); }), QString("Can't open file"));
    }

    // The target offset needs more than 32 bits. Wrapped to 32 bits, 4 GiB + 5 would become 5, and
    // the check of the first 16 bytes below would then see the 0xC3.
    void byteBeyondFourGiBLandsExactly()
    {
        TempFiles t;
        const int64_t size = (int64_t(5) << 30);
        const auto path = t.makeSparse("big", size);
        // The window read at this offset holds bytes at .. at + W - 1 of the 5 GiB file.
        const int64_t at = (int64_t(4) << 30) + 5;
        {
            File64 f(path, false);
            QCOMPARE(f.size(), size);
            QCOMPARE((f.begin() + at).readByte(), uint8_t(0));
            (f.begin() + at).writeByte(0xC3);
        }
        QCOMPARE(readAt(path, at, 1)[0], uint8_t(0xC3));
        // Nothing else changed around it.
        const auto around = readAt(path, at - W, size_t(2 * W));
        // around starts W bytes before at, so index W is the written byte and every other byte
        // must still be a hole's zero.
        for (size_t i = 0; i < around.size(); ++i)
            QCOMPARE(around[i], uint8_t(i == size_t(W) ? 0xC3 : 0));
        QCOMPARE(readAt(path, 0, 16), std::vector<uint8_t>(16, 0));
    }

    // Linux refuses a read whose end would pass 2^63 - 1; the driver asks
    // for what is left instead, so the last window of such a file reads.
    void theLastBytesOfTheOffsetRange()
    {
        // makeHuge gives an empty path where no file of this size can be made, and the test is
        // then skipped.
        TempFiles t;
        const int64_t size = std::numeric_limits<int64_t>::max();
        const auto path = t.makeHuge("max", size);
        if (path.empty())
            QSKIP("no file system here holds a file of 2^63 - 1 bytes");
        // Two markers: the very last byte, and the byte at size - W + 1, whose window reaches
        // exactly to the end.
        writeAt(path, size - 1, {0xA5});
        writeAt(path, size - W + 1, {0x5A});

        DllLoader& drv = *real_;
        // This first part talks to the driver directly through a raw read-only handle, and a
        // positive handle means the open worked.
        const int32_t h = drv.open(path.c_str(), QV_ACCESS_RAW | QV_ACCESS_READ, 0);
        QVERIFY(h > 0);
        std::vector<uint8_t> buffer(W);
        // Each read asks for W bytes and must return what is left before the end. For example,
        // left = 10 returns 10 and left = W + 1 returns W.
        for (int64_t left : {int64_t(1), int64_t(10), W - 1, W, W + 1}) {
            QCOMPARE(drv.seek(h, size - left, QV_SEEK_SET), size - left);
            QCOMPARE(drv.read(h, buffer.data(), uint32_t(W)), int32_t(std::min(left, W)));
        }
        // At the end itself the read returns 0 bytes and no error.
        QCOMPARE(drv.seek(h, 0, QV_SEEK_END), size);
        QCOMPARE(drv.read(h, buffer.data(), uint32_t(W)), 0);
        drv.close(h);

        File64 f(path, false);
        auto& imp = f.imp();
        QCOMPARE(f.size(), size);
        // The miss at size - W + 1 moves the window there, and it holds size - (size - W + 1) = W
        // - 1 bytes.
        QCOMPARE(imp.readByte(size - 1), uint8_t(0xA5));
        QCOMPARE(imp.readByte(size - W + 1), uint8_t(0x5A));
        QCOMPARE(imp.windowStart(), size - W + 1);
        QCOMPARE(imp.validLength(), int32_t(W - 1));
        // Even at INT64_MAX, the offset equal to the size is refused as a seek error.
        QCOMPARE(failureOf([&] { imp.readByte(size); }), QString("file seek error"));
        // A byte written in the last window goes back and lands exactly.
        imp.writeByte(size - 2, 0x3C);
        // reopen writes the window back, so size - 3 .. size - 1 read 0 (a hole), then 0x3C, then
        // 0xA5.
        f.reopen(path, false);
        QCOMPARE(readAt(path, size - 3, 3), (std::vector<uint8_t>{0, 0x3C, 0xA5}));
    }

    // A file that grows after it was opened: the window holds only bytes
    // below the size measured at the open, wherever it starts.
    void grownFileWindowEndsAtTheMeasuredSize()
    {
        // The size is measured once, at the open. The 5000 bytes appended afterwards never enter
        // the window.
        TempFiles t;
        const auto bytes = pattern(W + 300);
        const auto path = t.make("f", bytes);
        File64 f(path, true);
        writeAt(path, int64_t(bytes.size()), pattern(5000, 9));
        auto& imp = f.imp();
        QCOMPARE(f.size(), int64_t(bytes.size()));
        // Each miss starts the window at the offset, with length min(W, size - at). For example,
        // at = size - 200 gives 200, and at = 100 gives W, since size - 100 = W + 200.
        for (int64_t at : {int64_t(bytes.size()) - 1, int64_t(bytes.size()) - 200, int64_t(100)}) {
            QCOMPARE(imp.readByte(at), bytes[size_t(at)]);
            QCOMPARE(imp.windowStart(), at);
            QCOMPARE(imp.validLength(), int32_t(std::min<int64_t>(W, int64_t(bytes.size()) - at)));
        }
        QCOMPARE(failureOf([&] { imp.readByte(int64_t(bytes.size())); }), QString("file seek error"));
    }
};

// Each test gets a fresh FaultDriver. It can make a named call return a chosen result, and it
// counts the calls and the bytes that pass through.
class TestFile64Faults : public QObject {
    Q_OBJECT
    std::unique_ptr<FaultDriver> drv_;
    std::unique_ptr<ScopedDriver> scope_;

private slots:
    void init()
    {
        drv_ = std::make_unique<FaultDriver>();
        scope_ = std::make_unique<ScopedDriver>(drv_->loader());
    }
    void cleanup()
    {
        scope_.reset();
        drv_.reset();
    }

    // The two opens differ only in their second argument, and the flags the driver saw differ only
    // in the bit 0x2.
    void openFlags()
    {
        TempFiles t;
        const auto path = t.make("f", pattern(10));
        {
            File64 f(path, true);
        }
        QCOMPARE(drv_->lastOpenFlags(), 0x8000);
        {
            File64 f(path, false);
        }
        QCOMPARE(drv_->lastOpenFlags(), 0x8002);
    }

    // Every failure leaves the window empty (validLength <= 0), so the next access reloads it. A
    // read that returns 0 bytes counts as a failure, just as -1 does.
    void failingDriverCalls_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<long long>("result");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("seek fails") << "seek" << -1LL << "file seek error" << true;
        QTest::newRow("read fails") << "read" << -1LL << "file read error" << true;
        QTest::newRow("read returns 0") << "read" << 0LL << "file read error" << true;
    }
    void failingDriverCalls()
    {
        QFETCH(QString, op);
        QFETCH(long long, result);
        QFETCH(QString, expected);
        QFETCH(bool, emptied);
        TempFiles t;
        const auto bytes = pattern(3 * W);
        const auto path = t.make("f", bytes);
        File64 f(path, true);
        drv_->fail(op.toLatin1().constData(), 1, result);
        QCOMPARE(failureOf([&] { (f.begin() + 2 * W).readByte(); }), expected);
        QCOMPARE(f.imp().validLength() <= 0, emptied);
        // The next access tries again and succeeds.
        QCOMPARE((f.begin() + 2 * W).readByte(), bytes[2 * W]);
    }

    // The open fails when the seek back to the start returns 5 instead of 0.
    void failedOpenSeekIsCantOpen()
    {
        TempFiles t;
        const auto path = t.make("f", pattern(10));
        drv_->fail("seek", 2, 5); // the seek back to the start does not give 0
        QCOMPARE(failureOf([&] { File64 f(path, true); }), QString("Can't open file"));
        QCOMPARE(drv_->calls("close"), 1); // the handle is not leaked
    }

    // A failed write-back raises the fixed text followed by the path and the system's reason. The
    // edit stays in the dirty window until a later flush succeeds.
    void writeBackFailuresKeepTheWindowDirty_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<long long>("result");
        QTest::addColumn<QString>("expected");
        QTest::newRow("seek fails") << "seek" << -1LL << "file seek error";
        QTest::newRow("write fails") << "write" << -1LL << "file write error";
        QTest::newRow("write makes no progress") << "write" << 0LL << "file write error";
    }
    void writeBackFailuresKeepTheWindowDirty()
    {
        QFETCH(QString, op);
        QFETCH(long long, result);
        QFETCH(QString, expected);
        TempFiles t;
        const auto bytes = pattern(2 * W);
        const auto path = t.make("f", bytes);
        File64 f(path, false);
        (f.begin() + 3).writeByte(0x77);
        drv_->fail(op.toLatin1().constData(), 1, result);
        // Below the fixed text: the file and the system's reason.
        QCOMPARE(failureOf([&] { f.imp().flush(); }),
                 expected + "\n" + QString::fromStdString(path) + ": Input/output error");
        QVERIFY(f.imp().dirty());
        QCOMPARE((f.begin() + 3).readByte(), uint8_t(0x77));
        f.imp().flush(); // the fault is gone: the retry writes it
        QVERIFY(!f.imp().dirty());
        QCOMPARE(readAt(path, 3, 1)[0], uint8_t(0x77));
    }

    // Both edits lie in the first window, so one flush writes all W bytes. With at most 1000 bytes
    // per write, more than 60 calls shows that the flush kept writing after each short write until
    // nothing was left.
    void shortWritesAreCompleted()
    {
        TempFiles t;
        const auto bytes = pattern(W + 10);
        const auto path = t.make("f", bytes);
        {
            File64 f(path, false);
            (f.begin() + W - 1).writeByte(0x11);
            (f.begin()).writeByte(0x22);
            drv_->writeLimit(1000);
            f.imp().flush();
            QVERIFY(drv_->calls("write") > 60);
            QCOMPARE(drv_->bytesWritten(), W);
        }
        auto expected = bytes;
        expected[W - 1] = 0x11;
        expected[0] = 0x22;
        QVERIFY(readAll(path) == expected);
    }

    // The block ends with a dirty window and a failing write, so the destructor's write-back
    // fails. The test expects it to finish without an escaping exception and to close the handle
    // once.
    void destructorSurvivesAFailedWriteBack()
    {
        TempFiles t;
        const auto path = t.make("f", pattern(100));
        {
            File64 f(path, false);
            (f.begin() + 1).writeByte(0);
            drv_->fail("write", 1, -1, true);
        }
        QCOMPARE(drv_->calls("close"), 1);
    }

    // A failed reopen keeps the old handle and the old size, so the file still reads.
    void reopenFailureLeavesAUsableFile()
    {
        TempFiles t;
        const auto bytes = pattern(100);
        const auto path = t.make("f", bytes);
        File64 f(path, false);
        drv_->fail("open", 1, -1);
        QCOMPARE(failureOf([&] { f.reopen(path, false); }), QString("Can't open file"));
        QCOMPARE(f.begin().readByte(), bytes[0]);
        QCOMPARE(f.size(), 100);
    }

    // reset clears the counts made by the open, which already read the first window. The remaining
    // 9 full windows and one of 123 bytes take 10 reads, or size - W bytes.
    void readingForwardCostsOneReadPerWindow()
    {
        TempFiles t;
        const int64_t size = 10 * W + 123;
        const auto path = t.makeSparse("f", size);
        File64 f(path, true);
        drv_->reset();
        for (auto p = f.begin(); p != f.end(); ++p)
            p.readByte();
        QCOMPARE(drv_->calls("read"), 10); // the first window came with the open
        QCOMPARE(drv_->bytesRead(), size - W);
    }

    // Where the next data lies, as the search asks before it reads a window:
    // never past bytes the reader should see, and nothing skipped where the
    // driver cannot tell.
    void nextData()
    {
        // nextData(o) gives the first offset at or after o that holds data, capped at the size
        // measured at the open. A negative offset comes back unchanged.
        TempFiles t;
        if (!t.makesHoles())
            QSKIP("the temporary directory's file system keeps no holes");
        // M is 1 MiB, and the file is 4 MiB of holes with one byte written at M.
        const int64_t M = int64_t(1) << 20;
        const auto path = t.makeSparse("f", 4 * M);
        writeAt(path, M, {7});
        File64 f(path, false);
        auto& imp = f.imp();
        QCOMPARE(imp.nextData(0), M);
        QCOMPARE(imp.nextData(M), M);
        QCOMPARE(imp.nextData(2 * M), 4 * M); // only a hole follows
        QCOMPARE(imp.nextData(4 * M), 4 * M);
        QCOMPARE(imp.nextData(-3), -3);

        // Data added behind the size measured at open lies beyond this file.
        writeAt(path, 6 * M, {9});
        QCOMPARE(imp.nextData(2 * M), 4 * M);

        // Changed bytes not yet written back are data the disk lacks.
        imp.writeByte(3 * M + 10, 0x55);
        // The write misses, so the window moves to start at the written offset, 3 * M + 10.
        QCOMPARE(imp.windowStart(), 3 * M + 10);
        imp.writeByte(3 * M + 20, 0x56);
        QCOMPARE(imp.nextData(2 * M), 3 * M + 10);
        QCOMPARE(imp.nextData(3 * M + 15), 3 * M + 15);
        QCOMPARE(imp.nextData(3 * M + 21), 4 * M); // past the changes: a hole
        imp.flush();
        QCOMPARE(imp.nextData(2 * M), 3 * M); // now on disk, a block of data

        // A failing driver answers nothing: the offset itself.
        drv_->fail("dataseek", 1, -1);
        QCOMPARE(imp.nextData(0), 0);
        QCOMPARE(imp.nextData(0), M);
        QVERIFY(imp.windowStart() == 3 * M + 10 && !imp.dirty()); // the window stayed
    }
};

// When the driver library is absent or lacks functions, every open fails with "Can't open file"
// after the hook has shown the message once.
class TestMissingDriver : public QObject {
    Q_OBJECT
private slots:
    void incompleteDriverShowsTheMessageAndCallsNothing()
    {
        auto partial = partialDriver();
        QVERIFY(partial->module);
        QVERIFY(!partial->complete());
        QStringList shown;
        partial->missingDriverHook = [&](const char* text, const char* caption) {
            shown << QString::fromLatin1(caption) + "|" + QString::fromLatin1(text);
        };
        ScopedDriver scope(*partial);
        TempFiles t;
        const auto path = t.make("f", pattern(10));
        QCOMPARE(failureOf([&] { File64 f(path, false); }), QString("Can't open file"));
        // The hook receives (text, caption), and the test records them as caption|text.
        QCOMPARE(shown, QStringList{"Error|Failed to load qvru100.dll\nReinstall software"});
        // No function of the partial driver was called.
        QCOMPARE(partialDriverCalls(*partial), 0);
    }

    void absentLibraryLoadsNothing()
    {
        // This path does not exist, so module stays null and no function is loaded.
        DllLoader none("/nonexistent/libqvru100.so");
        QVERIFY(!none.module);
        QVERIFY(!none.complete());
        int shown = 0;
        none.missingDriverHook = [&](const char*, const char*) { ++shown; };
        ScopedDriver scope(none);
        QCOMPARE(failureOf([&] { File64 f("/etc/hostname", true); }), QString("Can't open file"));
        QCOMPARE(shown, 1);
    }
};

// Runs the three classes one after another, each destroyed before the next starts. OR-ing the
// results gives a nonzero exit code if any of them failed.
int main(int argc, char** argv)
{
    int rc = 0;
    {
        TestFile64 a;
        rc |= QTest::qExec(&a, argc, argv);
    }
    {
        TestFile64Faults b;
        rc |= QTest::qExec(&b, argc, argv);
    }
    {
        TestMissingDriver c;
        rc |= QTest::qExec(&c, argc, argv);
    }
    // rc is 0 only when every class passed.
    return rc;
}

#include "test_file64.moc"
