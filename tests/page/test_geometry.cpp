#include "page/geometry.h"
#include "page/navigation.h"
#include "util/error.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace QV::geometry;

Q_DECLARE_METATYPE(QV::geometry::ScrollCode)

namespace {

constexpr ScrollCode AllCodes[] = {ScrollCode::LineUp,   ScrollCode::LineDown,      ScrollCode::PageUp,
                                   ScrollCode::PageDown, ScrollCode::ThumbPosition, ScrollCode::ThumbTrack,
                                   ScrollCode::Top,      ScrollCode::Bottom,        ScrollCode::EndScroll};

double scaleOf(int64_t fileSize) { return double(fileSize) / double(ScrollMax); }

int64_t lastRowStart(int64_t fileSize, int bytesPerRow) { return ((fileSize - 1) / bytesPerRow) * bytesPerRow; }

constexpr qint64 MaxOffset = std::numeric_limits<qint64>::max();

} // namespace

class TestGeometry : public QObject {
    Q_OBJECT

private slots:
    void layoutOfAGivenWidth_data()
    {
        QTest::addColumn<int>("panelWidth");
        QTest::addColumn<int>("gridHeight");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("bytesPerRow");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("binWidth");
        // 401 / 27 = 14 bytes fit; one fewer is shown.
        QTest::newRow("w 7, panel 535") << 535 << 600 << 7 << 14 << 13 << 36 << 378;
        // One pixel short of the 15th byte: still 13.
        QTest::newRow("one pixel short") << 538 << 600 << 7 << 14 << 13 << 36 << 378;
        QTest::newRow("exactly the next byte") << 539 << 600 << 7 << 14 << 14 << 36 << 396;
        // Not rounded to a power of two.
        QTest::newRow("w 8, wide panel") << 1000 << 170 << 8 << 16 << 27 << 8 << 144 + 28 * 20;
        QTest::newRow("row count truncates") << 535 << 15 * 16 + 15 << 7 << 14 << 13 << 14 << 378;
        // Before the page has its size: one byte a row, one row.
        QTest::newRow("no room yet") << 0 << 0 << 7 << 14 << 1 << 1 << 126 + 2 * 18;
    }
    void layoutOfAGivenWidth()
    {
        QFETCH(int, panelWidth);
        QFETCH(int, gridHeight);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, bytesPerRow);
        QFETCH(int, rowCount);
        QFETCH(int, binWidth);
        const GridLayout g = layoutGrids(panelWidth, gridHeight, w, h);
        QCOMPARE(g.bytesPerRow, bytesPerRow);
        QCOMPARE(g.rowHeight, h + 2);
        QCOMPARE(g.rowCount, rowCount);
        QCOMPARE(g.binWidth, binWidth);
        QCOMPARE(g.addressWidth, 18 * w);
        QCOMPARE(g.hexCellWidth, 2 * w + 4);
        QCOMPARE(g.textFixedWidth, 4);
        QCOMPARE(g.textCellWidth, w + 2);
        // The hex grid is one hex column wider than its columns.
        QCOMPARE(g.binWidth - (g.addressWidth + g.bytesPerRow * g.hexCellWidth), g.hexCellWidth);
    }

    void columnsOfTheThirteenByteRow()
    {
        const GridLayout g = layoutGrids(535, 600, 7, 14);
        QCOMPARE(g.addressWidth + g.bytesPerRow * g.hexCellWidth, 360);
        QCOMPARE(g.binWidth, 378);
    }

    void scrollBarSync_data()
    {
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<qint64>("top");
        QTest::addColumn<int>("bytesPerRow");
        QTest::addColumn<int>("bytesPerPage");
        QTest::addColumn<int>("position");
        QTest::addColumn<qint64>("lineStep");
        QTest::addColumn<qint64>("pageStep");
        QTest::newRow("500,000 bytes, top 13")
            << qint64(500000) << qint64(13) << 13 << 13 * 30 << 26 << qint64(26) << qint64(780);
        QTest::newRow("10,000,000 bytes at the clamp")
            << qint64(10000000) << qint64(9999984) << 16 << 16 * 30 << 999998 << qint64(1) << qint64(48);
        // Steps of a huge file round to 0; the caller bounds them.
        QTest::newRow("6 GiB at the start")
            << qint64(6) * 1024 * 1024 * 1024 << qint64(0) << 16 << 16 * 30 << 0 << qint64(0) << qint64(0);
        // Less than a byte per step: the steps exceed the row and the page.
        QTest::newRow("250,000 bytes") << qint64(250000) << qint64(100) << 13 << 13 * 30 << 400 << qint64(52)
                                       << qint64(1560);
    }
    void scrollBarSync()
    {
        QFETCH(qint64, fileSize);
        QFETCH(qint64, top);
        QFETCH(int, bytesPerRow);
        QFETCH(int, bytesPerPage);
        QFETCH(int, position);
        QFETCH(qint64, lineStep);
        QFETCH(qint64, pageStep);
        const ScrollBarState s = syncScrollBar(fileSize, top, bytesPerRow, bytesPerPage);
        QCOMPARE(s.scale, scaleOf(fileSize));
        QCOMPARE(s.position, position);
        QCOMPARE(s.lineStep, lineStep);
        QCOMPARE(s.pageStep, pageStep);
    }

    // 10,000,000 bytes, 16 a row: the drag to the end lands on the row of the
    // last byte, and the thumb then sits just short of the end.
    void dragToTheEndOfTenMillionBytes_data()
    {
        QTest::addColumn<ScrollCode>("code");
        QTest::newRow("dragged") << ScrollCode::ThumbTrack;
        QTest::newRow("released") << ScrollCode::ThumbPosition;
    }
    void dragToTheEndOfTenMillionBytes()
    {
        QFETCH(ScrollCode, code);
        const int64_t size = 10000000;
        const double scale = scaleOf(size);
        QCOMPARE(scale, 10.0);
        const int64_t top = scrollTop(code, ScrollMax, 0, size, 16, 30, scale);
        QCOMPARE(top, int64_t(9999984));
        QCOMPARE(syncScrollBar(size, top, 16, 16 * 30).position, 999998);
    }

    void everyCodeOnAOneByteFile()
    {
        for (ScrollCode code : AllCodes)
            for (int32_t thumb : {0, 1, 500000, ScrollMax})
                QCOMPARE(scrollTop(code, thumb, 0, 1, 13, 30, scaleOf(1)), int64_t(0));
    }

    void scrollCodes_data()
    {
        QTest::addColumn<ScrollCode>("code");
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<qint64>("top");
        QTest::addColumn<int>("thumb");
        QTest::addColumn<qint64>("expected");
        // 16 bytes a row, 10 rows shown: 160 bytes a page.
        QTest::newRow("line down") << ScrollCode::LineDown << qint64(1000) << qint64(32) << 0 << qint64(48);
        QTest::newRow("line up") << ScrollCode::LineUp << qint64(1000) << qint64(32) << 0 << qint64(16);
        QTest::newRow("line up at 0") << ScrollCode::LineUp << qint64(1000) << qint64(0) << 0 << qint64(0);
        QTest::newRow("page up past 0") << ScrollCode::PageUp << qint64(1000) << qint64(100) << 0 << qint64(0);
        QTest::newRow("page down") << ScrollCode::PageDown << qint64(1000) << qint64(32) << 0 << qint64(192);
        QTest::newRow("top") << ScrollCode::Top << qint64(1000) << qint64(500) << 0 << qint64(0);
        QTest::newRow("end of scrolling") << ScrollCode::EndScroll << qint64(1000) << qint64(37) << 0 << qint64(37);
        // 1000 bytes: the last byte 999 is in the row starting at 992.
        QTest::newRow("bottom") << ScrollCode::Bottom << qint64(1000) << qint64(0) << 0 << qint64(992);
        QTest::newRow("page down near the end")
            << ScrollCode::PageDown << qint64(1000) << qint64(928) << 0 << qint64(992);
        QTest::newRow("line down at the last row")
            << ScrollCode::LineDown << qint64(1000) << qint64(992) << 0 << qint64(992);
        // A size that is a multiple of the row: the last row starts one row
        // before the size, never at the size itself.
        QTest::newRow("bottom, whole rows") << ScrollCode::Bottom << qint64(1024) << qint64(0) << 0 << qint64(1008);
        QTest::newRow("page down, whole rows")
            << ScrollCode::PageDown << qint64(1024) << qint64(960) << 0 << qint64(1008);
        // A top offset off the row grid (left by a resize) is clamped to the
        // row grid of offset 0 at the end.
        QTest::newRow("bottom from an odd top") << ScrollCode::Bottom << qint64(1000) << qint64(5) << 0 << qint64(992);
        QTest::newRow("line down from an odd top")
            << ScrollCode::LineDown << qint64(1000) << qint64(5) << 0 << qint64(21);
        // Scale 1: thumb 100 points at byte 100, the drag goes whole rows and
        // stops short of it.
        QTest::newRow("drag forward") << ScrollCode::ThumbTrack << qint64(1000000) << qint64(0) << 100 << qint64(96);
        QTest::newRow("drag back") << ScrollCode::ThumbTrack << qint64(1000000) << qint64(503) << 100 << qint64(103);
        QTest::newRow("drag onto the top")
            << ScrollCode::ThumbTrack << qint64(1000000) << qint64(48) << 48 << qint64(48);
        QTest::newRow("drag to 0") << ScrollCode::ThumbPosition << qint64(1000000) << qint64(37) << 0 << qint64(5);
    }
    void scrollCodes()
    {
        QFETCH(ScrollCode, code);
        QFETCH(qint64, fileSize);
        QFETCH(qint64, top);
        QFETCH(int, thumb);
        QFETCH(qint64, expected);
        QCOMPARE(scrollTop(code, thumb, top, fileSize, 16, 10, scaleOf(fileSize)), expected);
    }

    // Files beyond 2^31 and 2^32 bytes map onto the 32-bit thumb and back:
    // the thumb of a top offset is that offset in steps, and a drag to that
    // thumb lands within a row of where the thumb points.
    void bigFilesMapOntoTheBarAndBack_data()
    {
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<int>("bytesPerRow");
        QTest::newRow("above 2^31") << (qint64(1) << 31) + 12345 << 16;
        QTest::newRow("above 2^32") << (qint64(1) << 32) + 7 << 13;
        QTest::newRow("6 GiB") << qint64(6) * 1024 * 1024 * 1024 + 3 << 29;
        QTest::newRow("2^40") << (qint64(1) << 40) + 1 << 16;
    }
    void bigFilesMapOntoTheBarAndBack()
    {
        QFETCH(qint64, fileSize);
        QFETCH(int, bytesPerRow);
        const double scale = scaleOf(fileSize);
        const int64_t last = lastRowStart(fileSize, bytesPerRow);
        int32_t previous = -1;
        for (int i = 0; i <= 64; ++i) {
            const int64_t top = std::min<int64_t>(last, (fileSize / 64 * i) / bytesPerRow * bytesPerRow);
            const int32_t thumb = syncScrollBar(fileSize, top, bytesPerRow, bytesPerRow * 30).position;
            QVERIFY2(thumb >= 0 && thumb <= ScrollMax, qPrintable(QString::number(thumb)));
            QVERIFY(thumb >= previous);
            previous = thumb;
            // Within one step of the offset's place on the bar.
            QVERIFY(std::abs(double(top) / scale - thumb) < 1.0);

            // Drag there from either end of the file.
            for (int64_t from : {int64_t(0), last}) {
                const int64_t landed = scrollTop(ScrollCode::ThumbTrack, thumb, from, fileSize, bytesPerRow, 30, scale);
                const double target = double(thumb) * scale;
                QVERIFY2(std::abs(double(landed) - target) < bytesPerRow,
                         qPrintable(QStringLiteral("thumb %1 from %2 landed %3").arg(thumb).arg(from).arg(landed)));
                QVERIFY(landed >= 0 && landed <= last);
                // Whole rows from where the view was.
                QCOMPARE((landed - from) % bytesPerRow, int64_t(0));
            }
        }
        QCOMPARE(previous, syncScrollBar(fileSize, last, bytesPerRow, bytesPerRow * 30).position);
        QVERIFY(previous > ScrollMax - 1 - bytesPerRow / scale - 1);
    }

    // Within a page of 2^63 - 1 every code keeps the top between 0 and the
    // last row's start, moving by whole rows, and never wraps to offset 0.
    void everyCodeNearTheEndOfTheRange_data()
    {
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<int>("bytesPerRow");
        QTest::newRow("2^63 - 1, 16 a row") << MaxOffset << 16;
        QTest::newRow("2^63 - 1, 7 a row (a row ends on the last offset)") << MaxOffset << 7;
        QTest::newRow("2^63 - 2, 29 a row") << MaxOffset - 1 << 29;
        QTest::newRow("2^63 - 17, 16 a row") << MaxOffset - 16 << 16;
    }
    void everyCodeNearTheEndOfTheRange()
    {
        QFETCH(qint64, fileSize);
        QFETCH(int, bytesPerRow);
        const int rows = 30;
        const double scale = scaleOf(fileSize);
        const int64_t last = lastRowStart(fileSize, bytesPerRow);
        for (int64_t t : {last, last - bytesPerRow, last - int64_t(bytesPerRow) * rows + 1, int64_t(0)}) {
            for (ScrollCode code : AllCodes) {
                for (int32_t thumb : {0, 1, 500000, ScrollMax - 1, ScrollMax}) {
                    const int64_t top = scrollTop(code, thumb, t, fileSize, bytesPerRow, rows, scale);
                    const QString where
                        = QStringLiteral("code %1 thumb %2 from %3 gave %4").arg(int(code)).arg(thumb).arg(t).arg(top);
                    QVERIFY2(top >= 0 && top <= last, qPrintable(where));
                    QVERIFY2(top == 0 || top == last || (top - t) % bytesPerRow == 0, qPrintable(where));
                }
            }
        }
        // At the bottom nothing goes further down.
        for (ScrollCode code : {ScrollCode::LineDown, ScrollCode::PageDown, ScrollCode::Bottom})
            QCOMPARE(scrollTop(code, 0, last, fileSize, bytesPerRow, rows, scale), last);
        QCOMPARE(scrollTop(ScrollCode::LineDown, 0, last - bytesPerRow, fileSize, bytesPerRow, rows, scale), last);
        // The thumb at the end of the bar reaches the bottom from anywhere.
        for (int64_t t : {int64_t(0), last - 5 * bytesPerRow, last})
            QCOMPARE(scrollTop(ScrollCode::ThumbTrack, ScrollMax, t, fileSize, bytesPerRow, rows, scale), last);
        QCOMPARE(scrollTop(ScrollCode::LineUp, 0, last, fileSize, bytesPerRow, rows, scale), last - bytesPerRow);
    }

    // Letting go of the thumb where the last drag move left it keeps the view
    // where that move put it, for every size: the release repeats the
    // formula with the same thumb, and must land on the same row.
    void releaseWhereTheDragEndedKeepsTheView_data()
    {
        QTest::addColumn<qint64>("fileSize");
        QTest::newRow("6 GiB") << qint64(6) * 1024 * 1024 * 1024;
        QTest::newRow("1 TiB") << (qint64(1) << 40);
        QTest::newRow("2^62 + 3") << (qint64(1) << 62) + 3;
        QTest::newRow("2^63 - 1") << MaxOffset;
    }
    void releaseWhereTheDragEndedKeepsTheView()
    {
        QFETCH(qint64, fileSize);
        const double scale = scaleOf(fileSize);
        for (int bpr : {16, 29}) {
            const int64_t last = lastRowStart(fileSize, bpr);
            for (int64_t from : {int64_t(0), last / 3 / bpr * bpr, last}) {
                for (int32_t thumb : {0, 1, 123457, 499999, 777777, ScrollMax - 1, ScrollMax}) {
                    const int64_t dragged = scrollTop(ScrollCode::ThumbTrack, thumb, from, fileSize, bpr, 30, scale);
                    const int64_t released
                        = scrollTop(ScrollCode::ThumbPosition, thumb, dragged, fileSize, bpr, 30, scale);
                    QVERIFY2(released == dragged,
                             qPrintable(QStringLiteral("thumb %1 from %2: %3 then %4")
                                            .arg(thumb)
                                            .arg(from)
                                            .arg(dragged)
                                            .arg(released)));
                }
            }
        }
    }

    void cellsBeyondTheRange()
    {
        const int64_t top = lastRowStart(MaxOffset, 16); // 2^63 - 16
        QCOMPARE(rowStart(top, 0, 16), std::optional<int64_t>(top));
        QCOMPARE(rowStart(top, 1, 16), std::optional<int64_t>());
        QCOMPARE(rowStart(top, 40, 16), std::optional<int64_t>());
        QCOMPARE(cellOffset(top, 0, 15, 16), MaxOffset - 1);
        // The cell of offset 2^63 - 1 exists (past the end of every file)...
        QCOMPARE(cellOffset(top, 0, 16, 16), MaxOffset);
        // ...and every cell beyond it stays there instead of wrapping.
        QCOMPARE(cellOffset(top, 1, 1, 16), MaxOffset);
        QCOMPARE(cellOffset(top, 1, 16, 16), MaxOffset);
        QCOMPARE(cellOffset(top, 29, 0, 16), MaxOffset);
        // 7 divides 2^63 - 1: a row may start at the very last offset.
        QCOMPARE(rowStart(MaxOffset - 7, 1, 7), std::optional<int64_t>(MaxOffset));
        QCOMPARE(rowStart(MaxOffset - 7, 2, 7), std::optional<int64_t>());
        // Far from the end nothing changes.
        QCOMPARE(cellOffset(1000, 2, 5, 16), int64_t(1000 + 32 + 4));
        QCOMPARE(cellOffset(1000, 2, 0, 16), int64_t(1032));
    }

    // The cursor keys at the end of a file of 2^63 - 1 bytes stay on the
    // last byte (2^63 - 2) and never wrap.
    void cursorKeysAtTheEndOfTheRange_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<qint64>("cursor");
        QTest::addColumn<qint64>("expected");
        using QV::navigation::Key;
        const qint64 last = MaxOffset - 1;
        QTest::newRow("Right on the last byte") << int(Key::Right) << last << last;
        QTest::newRow("Down in the last row") << int(Key::Down) << last - 3 << last - 3;
        QTest::newRow("Down a row before") << int(Key::Down) << last - 20 << last - 4;
        QTest::newRow("Page Down a page before") << int(Key::PageDown) << last - 400 << last - 80;
        QTest::newRow("Page Down within a page") << int(Key::PageDown) << last - 100 << last;
        QTest::newRow("Page Down on the last byte") << int(Key::PageDown) << last << last;
        // The last row is 2^63 - 16 .. 2^63 - 2 (2^63 - 1 is the size).
        QTest::newRow("End in the last row") << int(Key::End) << MaxOffset - 15 << last;
        QTest::newRow("End in the row before") << int(Key::End) << MaxOffset - 20 << MaxOffset - 16;
        QTest::newRow("Home in the last row") << int(Key::Home) << last << MaxOffset - 15;
    }
    void cursorKeysAtTheEndOfTheRange()
    {
        QFETCH(int, key);
        QFETCH(qint64, cursor);
        QFETCH(qint64, expected);
        const QV::navigation::View view{MaxOffset, 16, 16 * 20};
        QCOMPARE(QV::navigation::moveCursor(QV::navigation::Key(key), false, false, cursor, view), expected);
        QCOMPARE(QV::navigation::moveCursor(QV::navigation::Key::End, true, false, cursor, view), MaxOffset - 1);
    }

    void tooFewBytesPerRowIsAnAssertion_data()
    {
        QTest::addColumn<int>("bytesPerRow");
        QTest::newRow("1") << 1;
        QTest::newRow("0") << 0;
        QTest::newRow("negative") << -3;
    }
    void tooFewBytesPerRowIsAnAssertion()
    {
        QFETCH(int, bytesPerRow);
        for (ScrollCode code : AllCodes) {
            try {
                scrollTop(code, 0, 0, 1000, bytesPerRow, 10, scaleOf(1000));
                QFAIL("no failure");
            } catch (const QV::util::Error& e) {
                QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("assertion failure"));
            }
        }
        // Two bytes a row is enough.
        QCOMPARE(scrollTop(ScrollCode::LineDown, 0, 0, 1000, 2, 10, scaleOf(1000)), int64_t(2));
    }
};

QTEST_APPLESS_MAIN(TestGeometry)
#include "test_geometry.moc"
