// Renders the main window with two files open into a PNG, for the README.
#include "gui_main.h"
#include "main_window.h"
#include "testfiles.h"
#include "util/cellgrid.h"

#include <QTabWidget>
#include <QTest>
#include <cstring>

int main(int argc, char** argv)
{
    // It must exist before VexApplication is built, because it sets the platform and plugin paths
    // the application object reads.
    testsupport::GuiTestEnvironment environment;
    auto driver = testsupport::realDriver();
    // The driver is declared first, so it outlives the scope that makes it current.
    ScopedDriver scope(*driver);
    VexApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexilator 2.0"));
    // The first argument is the output path, and without one the file is screenshot.png in the
    // working directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshot.png");
    testsupport::TempFiles files;
    std::vector<uint8_t> text(4096);
    const char* sample = "Vexilator edits binary files of any size, in place, one 64 KiB window at a time. ";
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = uint8_t(sample[i % std::strlen(sample)]);
    // This overwrites 64 scattered bytes so the text holds some non-printable values; for example,
    // i=2 puts 14 at offset 74.
    for (size_t i = 0; i < 64; ++i)
        text[i * 37 % text.size()] = uint8_t(i * 7);
    // A 1 << 20 = 1048576-byte pattern file, next to the 4096-byte text file.
    const auto a = files.make("firmware.bin", testsupport::pattern(1 << 20));
    const auto b = files.make("notes.txt", text);
    testsupport::ScriptedUi ui;
    testsupport::MainWindow window(ui);
    window.resize(1100, 720);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    window.openFile(QString::fromStdString(a));
    window.openFile(QString::fromStdString(b));
    QTest::qWait(50);
    TPageForm* page = window.ActivePageForm();
    // This types into both grids at two offsets, then parks the cursor at 0x12 in the binary grid.
    page->GotoOffset(0x25);
    QTest::keyClicks(page->BinGrid, "4");
    page->GotoOffset(0x40);
    QTest::keyClicks(page->TextGrid, "Hex!");
    page->GotoOffset(0x12);
    page->BinGrid->setFocus();
    // MainWindow stops the status timer by default, so the status bar is refreshed by hand before
    // the grab.
    window.UpdateStatusBar();
    QTest::qWait(50);
    // The exit code is 0 only when the PNG was saved.
    return window.grab().save(out) ? 0 : 1;
}
