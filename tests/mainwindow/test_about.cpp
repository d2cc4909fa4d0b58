/*
 * Tests reading a four-part build version from an ELF note, and the About box, window icon, help
 * page and web commands. note, words and elfWithNotes build small ELF images in memory, and
 * writeFile stores them in a temporary directory. readVersionBlock should give a dotted version
 * only for a well-formed note with owner "Vexilator" and type 1, and an empty string for any other
 * or broken input. The About box tests check fixed pixel geometry, texts and the logo. The command
 * tests run through a ScriptedUi, which catches modal dialogs, messages and opened URLs instead of
 * showing them.
 */
#include "gui_main.h"
#include "mainwindow/about.h"
#include "mainwindow/product.h"
#include "mainwindow/version_info.h"
#include "scripted_ui.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <elf.h>

using QV::versioninfo::readVersionBlock;

namespace {

// The built program, which carries the version note the tests expect.
const std::string Program = VEX_BIN_DIR "/vexilator";

// Appends v as four bytes in the host's byte order.
void put32(QByteArray& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// Lays out one ELF note: name size, descriptor size and type, then the name with its NUL and the
// descriptor, each padded to 4 bytes. For "Vexilator" the name size is 10, padded to 12. A
// non-negative nameSize overrides the recorded name size to build a broken note.
QByteArray note(const QByteArray& owner, uint32_t type, const QByteArray& desc, int nameSize = -1)
{
    QByteArray out;
    put32(out, nameSize < 0 ? uint32_t(owner.size() + 1) : uint32_t(nameSize));
    put32(out, uint32_t(desc.size()));
    put32(out, type);
    QByteArray name = owner + '\0';
    while (name.size() % 4)
        name += '\0';
    QByteArray d = desc;
    while (d.size() % 4)
        d += '\0';
    return out + name + d;
}

// The descriptor's two words. words(2 << 16, (2 << 16) | 15) reads as 2.0 from the high word and
// 2.15 from the low word.
QByteArray words(uint32_t high, uint32_t low)
{
    QByteArray out;
    put32(out, high);
    put32(out, low);
    return out;
}

// A minimal 64-bit ELF file with one note section.
QByteArray elfWithNotes(const QByteArray& notes, uint64_t noteOffset = 0)
{
    // Fills in only the header fields needed for a 64-bit little-endian executable with a section
    // table.
    Elf64_Ehdr h{};
    std::memcpy(h.e_ident, ELFMAG, SELFMAG);
    h.e_ident[EI_CLASS] = ELFCLASS64;
    h.e_ident[EI_DATA] = ELFDATA2LSB;
    h.e_ident[EI_VERSION] = EV_CURRENT;
    h.e_type = ET_EXEC;
    h.e_machine = EM_X86_64;
    h.e_version = EV_CURRENT;
    h.e_ehsize = sizeof(Elf64_Ehdr);
    h.e_shentsize = sizeof(Elf64_Shdr);
    h.e_shnum = 2;
    QByteArray body = notes;
    // Pads the note bytes to 8 so the section table that follows starts aligned.
    while (body.size() % 8)
        body += '\0';
    h.e_shoff = sizeof(Elf64_Ehdr) + body.size();
    // Section 0 stays all zero as the null section; section 1 is the note.
    Elf64_Shdr sections[2]{};
    sections[1].sh_type = SHT_NOTE;
    // A non-zero noteOffset points the note section elsewhere, e.g. 1 << 30, far past the file's
    // end.
    sections[1].sh_offset = noteOffset ? noteOffset : sizeof(Elf64_Ehdr);
    // The recorded size is the unpadded note length.
    sections[1].sh_size = notes.size();
    return QByteArray(reinterpret_cast<const char*>(&h), sizeof h) + body
        + QByteArray(reinterpret_cast<const char*>(sections), sizeof sections);
}

// Returns an empty path when the file cannot be created; otherwise the path in the local file-name
// encoding.
std::string writeFile(QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("exe"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(bytes);
    return QFile::encodeName(path).toStdString();
}

} // namespace

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void versionFromFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("version");
        const QByteArray ours = note("Vexilator", 1, words(2u << 16, (2u << 16) | 15));
        QTest::newRow("our note") << elfWithNotes(ours) << "2.0.2.15";
        QTest::newRow("four unsigned 16-bit parts")
            << elfWithNotes(note("Vexilator", 1, words(0xFFFF0001u, 0x0000012Cu))) << "65535.1.0.300";
        QTest::newRow("after another maker's note") << elfWithNotes(note("GNU", 1, words(7, 8)) + ours) << "2.0.2.15";
        QTest::newRow("another maker's note only") << elfWithNotes(note("GNU", 1, words(7, 8))) << "";
        QTest::newRow("another note type") << elfWithNotes(note("Vexilator", 3, words(1, 2))) << "";
        QTest::newRow("empty fixed part") << elfWithNotes(note("Vexilator", 1, QByteArray())) << "";
        // A name size of 100000 runs past the end of the section, so the note must be rejected.
        QTest::newRow("owner size beyond the section") << elfWithNotes(note("Vexilator", 1, words(1, 2), 100000)) << "";
        QTest::newRow("section beyond the file") << elfWithNotes(ours, 1u << 30) << "";
        QTest::newRow("not an executable") << QByteArray("just some text\n") << "";
        QTest::newRow("empty file") << QByteArray() << "";
        // The header is 64 bytes and the note 32, so the section table starts at 96. Cutting at
        // 100 leaves it incomplete.
        QTest::newRow("cut short") << elfWithNotes(ours).left(100) << "";
    }
    void versionFromFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, version);
        QTemporaryDir dir;
        QCOMPARE(QString::fromStdString(readVersionBlock(writeFile(dir, file))), version);
    }

    void versionOfRealExecutables()
    {
        QCOMPARE(QString::fromStdString(readVersionBlock(Program)), QStringLiteral("2.0.2.15"));
        // A system executable without this note, and then a path that does not exist, both give an
        // empty version.
        QCOMPARE(QString::fromStdString(readVersionBlock("/bin/true")), QString());
        QCOMPARE(QString::fromStdString(readVersionBlock(Program + ".missing")), QString());
        // The program cut off before its section table.
        QFile exe(QString::fromStdString(Program));
        QVERIFY(exe.open(QIODevice::ReadOnly));
        QTemporaryDir dir;
        // The first half of the real program keeps its note bytes but loses the section table at
        // the file's end.
        QCOMPARE(QString::fromStdString(readVersionBlock(writeFile(dir, exe.read(exe.size() / 2)))), QString());
    }

    void helpPageBesideTheExecutable()
    {
        // The help page is Help/help.html in the directory that holds the executable.
        QCOMPARE(QString::fromStdString(QV::versioninfo::helpPagePath("/opt/vx/bin/vexilator")),
                 QStringLiteral("/opt/vx/bin/Help/help.html"));
        // The build puts the page there, and it explains every command.
        QFile page(QString::fromStdString(QV::versioninfo::helpPagePath(Program)));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        // Each command's caption and its short description must appear somewhere in the page.
        const QStringList commands = {"Open",         "open file",  "Close",
                                      "close file",   "Save",       "save all",
                                      "Exit",         "Print",      "print current view",
                                      "Find",         "find first", "Next",
                                      "find next",    "Goto",       "go to address",
                                      "Help",         "About",      "Web",
                                      "open web site"};
        for (const QString& c : commands)
            QVERIFY2(html.contains(c), qPrintable(c));
    }

    void aboutBoxLayoutAndTexts()
    {
        // The build text comes from Program's note. Size and positions are fixed pixels, and the
        // minimum size equals the maximum so the box cannot be resized.
        TAboutDialog box(nullptr, Program, "Vexilator 2.0", 201, false);
        QCOMPARE(box.windowTitle(), QStringLiteral("About"));
        QCOMPARE(box.size(), QSize(474, 287));
        QCOMPARE(box.minimumSize(), box.maximumSize());
        QCOMPARE(box.NameLabel->text(), QStringLiteral("Vexilator 2.0"));
        QCOMPARE(box.NameLabel->pos(), QPoint(20, 8));
        QCOMPARE(box.NameLabel->font().pixelSize(), 32);
        QVERIFY(!box.NameLabel->font().bold());
        QCOMPARE(box.VersionLabel->text(), QStringLiteral("Build: 2.0.2.15"));
        QCOMPARE(box.VersionLabel->pos(), QPoint(308, 118));
        QCOMPARE(box.VersionLabel->font().pixelSize(), 11);
        QCOMPARE(box.Label1->text(), QString::fromUtf8(QV::product::LegalNoticeLine1));
        QCOMPARE(box.Label1->pos(), QPoint(244, 72));
        QCOMPARE(box.Label2->text(), QString::fromUtf8(QV::product::LegalNoticeLine2));
        QCOMPARE(box.Label2->pos(), QPoint(300, 91));
        QCOMPARE(box.BitBtn1->geometry(), QRect(310, 240, 75, 25));
        QCOMPARE(box.BitBtn1->text(), QStringLiteral("OK"));
        QCOMPARE(box.Image1->geometry(), QRect(20, 64, 200, 200));
        QVERIFY(box.Image1->alignment() & Qt::AlignCenter);

        const QPixmap logo = box.Image1->pixmap();
        QCOMPARE(logo.size(), QSize(200, 200));
        // A logo drawn opaque carries neither a mask nor an alpha channel.
        QVERIFY(logo.mask().isNull()); // drawn opaque
        QVERIFY(!logo.hasAlphaChannel());

        box.show();
        // OK accepts the dialog and hides it.
        QTest::mouseClick(box.BitBtn1, Qt::LeftButton);
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QVERIFY(!box.isVisible());
    }

    void aboutBoxWithoutVersionBlockOrPicture()
    {
        // /bin/true has no version note, so the build label is only its prefix. This box shows no
        // picture.
        TAboutDialog box(nullptr, "/bin/true", "Vexilator 2.0", 0, false);
        QCOMPARE(box.VersionLabel->text(), QStringLiteral("Build: "));
        QVERIFY(box.Image1->pixmap().isNull());
    }

    void transparentLogoDropsItsBottomLeftColour()
    {
        // With the last argument true, every pixel of the logo's bottom-left colour becomes fully
        // transparent.
        TAboutDialog box(nullptr, Program, "Vexilator 2.0", 201, true);
        const QImage logo = box.Image1->pixmap().toImage();
        QCOMPARE(logo.size(), QSize(200, 200));
        QCOMPARE(qAlpha(logo.pixel(0, 199)), 0);
        QCOMPARE(qAlpha(logo.pixel(199, 0)), 0); // the same colour in every corner
        QCOMPARE(qAlpha(logo.pixel(30, 100)), 255); // the body of the logo stays
    }

    // The window icon has see-through corners, so it sits on any panel.
    void windowIconHasClearCorners()
    {
        // Checks the transparent corners and the opaque middle at 48 by 48 pixels.
        const QImage icon = programIcon().pixmap(48, 48).toImage();
        QCOMPARE(icon.size(), QSize(48, 48));
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(47, 47)), 0);
        QCOMPARE(qAlpha(icon.pixel(4, 24)), 255);
    }

    // Each About command shows a new modal box over its owner and leaves none
    // behind.
    void aboutTwiceShowsTwoFreshBoxes()
    {
        // The name label the box shows is compared below with this application name.
        QCoreApplication::setApplicationName(QStringLiteral("Vexilator 2.0"));
        QWidget owner;
        owner.show();
        testsupport::ScriptedUi ui;
        QStringList seen;
        // The hook runs the dialog only if it is an About box parented to owner and the only one
        // there; otherwise it returns 0 without showing anything.
        ui.modal = [&](QDialog& dialog) {
            auto* box = qobject_cast<TAboutDialog*>(&dialog);
            if (!box || box->parentWidget() != &owner || owner.findChildren<TAboutDialog*>().size() != 1)
                return 0;
            seen << box->NameLabel->text() + "|" + box->VersionLabel->text() + "|"
                    + QString::number(box->Image1->pixmap().width());
            // The click is queued on a zero timer, so it fires inside the dialog's own exec loop
            // and closes it.
            QTimer::singleShot(0, box->BitBtn1, [box] { QTest::mouseClick(box->BitBtn1, Qt::LeftButton); });
            return dialog.exec();
        };
        for (int round = 0; round < 2; ++round) {
            showAboutBox(&owner, ui);
            // After each command no About box is left among owner's children.
            QVERIFY(owner.findChildren<TAboutDialog*>().isEmpty());
        }
        // The test executable carries no version note.
        QCOMPARE(seen, QStringList({"Vexilator 2.0|Build: |200", "Vexilator 2.0|Build: |200"}));
        QVERIFY(ui.messages.empty());
    }

    void helpAndWebGoToTheDesktop()
    {
        testsupport::ScriptedUi ui;
        // Both commands reach the desktop through ui.openUrl, recorded in ui.openedUrls in call
        // order.
        openHelpPage(ui);
        openWebSite(ui);
        // Beside the test executable there is no Help folder: the page is still
        // handed over, and the program says nothing of its own.
        const QString expected = QCoreApplication::applicationDirPath() + QStringLiteral("/Help/help.html");
        // The help URL is built from the application directory whether or not the file exists.
        QVERIFY(!QFile::exists(expected));
        QCOMPARE(ui.openedUrls,
                 std::vector<QUrl>({QUrl::fromLocalFile(expected), QUrl(QString::fromUtf8(QV::product::WebAddress))}));
        QVERIFY(ui.messages.empty());
    }
};

VEX_GUI_TEST_MAIN(TestAbout)
#include "test_about.moc"
