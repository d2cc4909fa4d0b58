// The driver's entry points called directly, as the loader finds them.
#include "drivers.h"
#include "testfiles.h"

#include <QtTest>

using namespace testsupport;

// Opens a sparse file through the real driver and checks what its seek returns for each offset and
// origin, and that the next read continues from that position.
class TestDriver : public QObject {
    Q_OBJECT

private slots:
    // One data block in the middle of a sparse file: the seeks for data and
    // holes answer from the file system; the plain ones are unchanged.
    void seekOrigins_data()
    {
        // M is one MiB. The file is 4 MiB with 64 KiB of data at M and holes elsewhere. Origins 0
        // and 2 count from the start and the end; 3 and 4 ask for the next data and the next hole.
        const qint64 M = qint64(1) << 20;
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("origin");
        QTest::addColumn<qint64>("expected"); // -1: any negative value
        QTest::newRow("from the start") << 12345LL << 0 << 12345LL;
        QTest::newRow("0 from the end is the size") << 0LL << 2 << 4 * M;
        QTest::newRow("back from the end") << -10LL << 2 << 4 * M - 10;
        // Origin 5 matches none of the known ones, so the seek fails.
        QTest::newRow("unknown origin") << 0LL << 5 << -1LL;
        QTest::newRow("data: from a hole to the data") << 0LL << 3 << M;
        QTest::newRow("data: inside the data") << M + 7 << 3 << M + 7;
        // M + 64 KiB is just past the data block. With no data after it, the seek answers the file
        // size.
        QTest::newRow("data: none follows, the end") << M + 64 * 1024 << 3 << 4 * M;
        QTest::newRow("data: last byte of a trailing hole") << 4 * M - 1 << 3 << 4 * M;
        // At or past the end there is nothing left to find, so data seeks fail there, unlike the
        // plain seek from the end.
        QTest::newRow("data: at the end") << 4 * M << 3 << -1LL;
        QTest::newRow("data: beyond the end") << 5 * M << 3 << -1LL;
        QTest::newRow("data: negative") << -1LL << 3 << -1LL;
        QTest::newRow("hole: inside a hole") << 10LL << 4 << 10LL;
        // From the start of the data the next hole begins right after the 64 KiB block.
        QTest::newRow("hole: end of the data") << M << 4 << M + 64 * 1024;
        QTest::newRow("hole: at the end") << 4 * M << 4 << -1LL;
        QTest::newRow("hole: negative") << -1LL << 4 << -1LL;
    }
    void seekOrigins()
    {
        QFETCH(qint64, offset);
        QFETCH(int, origin);
        QFETCH(qint64, expected);
        TempFiles t;
        // Only the data and hole origins depend on the file system keeping holes; the plain
        // origins run everywhere.
        if (origin >= 3 && !t.makesHoles())
            QSKIP("the temporary directory's file system keeps no holes");
        const int64_t M = int64_t(1) << 20;
        const auto path = t.makeSparse("f", 4 * M);
        writeAt(path, M, pattern(64 * 1024, 3));
        auto drv = realDriver();
        QVERIFY(drv->complete());
        const int32_t h = drv->open(path.c_str(), QV_ACCESS_RAW | QV_ACCESS_READ, 0);
        QVERIFY(h > 0);
        const int64_t got = drv->seek(h, offset, origin);
        if (expected < 0) {
            QVERIFY2(got < 0, QByteArray::number(qlonglong(got)).constData());
        } else {
            QCOMPARE(got, expected);
            // The answer is the new position: a read goes on from there.
            uint8_t b = 0;
            const int32_t n = drv->read(h, &b, 1);
            // Below the size, one byte is read: the pattern byte inside the block, a zero from a
            // hole. At the size the read returns 0 bytes.
            if (got < 4 * M) {
                QCOMPARE(n, 1);
                QCOMPARE(b, got >= M && got < M + 64 * 1024 ? pattern(64 * 1024, 3)[size_t(got - M)] : 0);
            } else {
                QCOMPARE(n, 0);
            }
        }
        drv->close(h);
    }
};

QTEST_APPLESS_MAIN(TestDriver)
#include "test_driver.moc"
