/*
 * Tests an edit map that keeps byte overrides keyed by 64-bit file offset, and the free functions
 * in QV::edits that combine it with a File64 to give the byte the user sees. recordByte compares
 * the typed value with the file's byte and drops the edit when they match, so the map only holds
 * real differences. effectiveByte prefers an edit and otherwise reads the file, after checking the
 * offset against the size it is given. Iterating the map, nthEdit and editIndex all follow
 * ascending offset order. initTestCase loads the real driver and scopes it once for the whole
 * case.
 */
#include "drivers.h"
#include "edits/edit_map.h"
#include "testfiles.h"
#include "util/error.h"

#include <QtTest>

using namespace testsupport;
using QV::util::File64;

class TestEditMap : public QObject {
    Q_OBJECT
    std::unique_ptr<DllLoader> real_;
    // Declared after real_, so it is destroyed first, while the driver it was built from still
    // exists.
    std::unique_ptr<ScopedDriver> scope_;

private slots:
    void initTestCase()
    {
        real_ = realDriver();
        scope_ = std::make_unique<ScopedDriver>(*real_);
    }

    // The rows include file bytes at and above 0x80 and a zero as the other value.
    void typingTheFileValueBackRemovesTheEdit_data()
    {
        QTest::addColumn<int>("fileByte");
        QTest::addColumn<int>("other");
        QTest::newRow("ascii") << 0x41 << 0x42;
        QTest::newRow("high bytes") << 0x80 << 0xFF;
        QTest::newRow("high file byte") << 0xFE << 0x00;
    }
    void typingTheFileValueBackRemovesTheEdit()
    {
        QFETCH(int, fileByte);
        QFETCH(int, other);
        TempFiles t;
        const auto path = t.make("f", {0x00, uint8_t(fileByte), 0x00});
        File64 f(path, true);
        EditMap m;
        // Typing the byte the file already holds records nothing.
        QV::edits::recordByte(m, f, 1, uint8_t(fileByte));
        QVERIFY(!m.hasEdits());
        QV::edits::recordByte(m, f, 1, uint8_t(other));
        QCOMPARE(m.editCount(), 1);
        QCOMPARE(QV::edits::effectiveByte(m, f, 3, 1), uint8_t(other));
        QCOMPARE(QV::edits::originalByte(f, 1), uint8_t(fileByte));
        // Typing the file's byte back removes the existing edit rather than storing a second one.
        QV::edits::recordByte(m, f, 1, uint8_t(fileByte));
        QVERIFY(!m.hasEdits());
        QCOMPARE(QV::edits::effectiveByte(m, f, 3, 1), uint8_t(fileByte));
    }

    void replacingKeepsOneEntry()
    {
        EditMap m;
        m.setEdit(7, 1);
        m.setEdit(7, 2);
        QCOMPARE(m.editCount(), 1);
        QCOMPARE(*m.find(7), uint8_t(2));
        // removeEdit returns how many entries it removed: 0 for an offset with no edit, 1 for an
        // edited one.
        QCOMPARE(m.removeEdit(8), 0);
        QCOMPARE(m.removeEdit(7), 1);
        QVERIFY(!m.isEdited(7));
    }

    void walkIsAscendingWhateverTheTypingOrder()
    {
        EditMap m;
        // The offsets straddle 4 GiB, so the order must hold beyond 32 bits; they are inserted
        // shuffled.
        const int64_t fourGiB = int64_t(1) << 32;
        for (int64_t off : {fourGiB, int64_t(0x30), fourGiB - 1, int64_t(0x10), int64_t(5), fourGiB + 1})
            m.setEdit(off, 1);
        const std::vector<int64_t> expected = {5, 0x10, 0x30, fourGiB - 1, fourGiB, fourGiB + 1};
        std::vector<int64_t> walked;
        for (const auto& [off, v] : m)
            walked.push_back(off);
        QCOMPARE(walked, expected);
        for (size_t i = 0; i < expected.size(); ++i) {
            // nthEdit and editIndex are inverses over the ascending order, e.g. index 3 is fourGiB
            // - 1, and an unedited offset such as 6 has no index.
            QCOMPARE(m.nthEdit(int64_t(i)).first, expected[i]);
            QCOMPARE(*m.editIndex(expected[i]), int64_t(i));
        }
        QVERIFY(!m.editIndex(6).has_value());
        m.clearEdits();
        QVERIFY(!m.hasEdits());
    }

    void effectiveByteBounds()
    {
        TempFiles t;
        const auto path = t.make("f", {1, 2, 3, 4});
        File64 f(path, true);
        EditMap m;
        // 4 is passed as the file size, so offset 3 is the last valid one.
        QCOMPARE(QV::edits::effectiveByte(m, f, 4, 3), uint8_t(4));
        m.setEdit(3, 9);
        QCOMPARE(QV::edits::effectiveByte(m, f, 4, 3), uint8_t(9));
        // An offset equal to the size or past it fails the size check with "assertion failure",
        // even when an edit exists.
        for (int64_t off : {int64_t(4), int64_t(100)}) {
            try {
                QV::edits::effectiveByte(m, f, 4, off);
                QFAIL("no failure");
            } catch (const QV::util::Error& e) {
                QCOMPARE(QString(e.what()), QString("assertion failure"));
            }
        }
        // A negative offset fails in the file's own check.
        try {
            QV::edits::effectiveByte(m, f, 4, -1);
            QFAIL("no failure");
        } catch (const QV::util::Error& e) {
            QCOMPARE(QString(e.what()), QString("file seek error"));
        }
        // Without edits the user sees the file.
        EditMap none;
        // With an empty map every offset gives the same byte as reading the file directly.
        for (int64_t off = 0; off < 4; ++off)
            QCOMPARE(QV::edits::effectiveByte(none, f, 4, off), QV::edits::originalByte(f, off));
    }
};

QTEST_GUILESS_MAIN(TestEditMap)
#include "test_edit_map.moc"
