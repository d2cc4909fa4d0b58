/*
 * Sets up and runs the program. The storage driver is installed as current before the application
 * object exists. The window icon, names and main form are built inside a try block, and the event
 * loop runs there too. Any exception that reaches the try block is shown in a critical message
 * box.
 */
#include "mainwindow/startup.h"

#include "mainwindow/about.h"
#include "mainwindow/application.h"
#include "mainwindow/desktop_ui.h"
#include "mainwindow/mainform.h"
#include "mainwindow/product.h"
#include "storage/dll_loader.h"

#include <QIcon>
#include <QMessageBox>
#include <exception>

int runVexilator(int argc, char** argv)
{
    // The driver comes first: no window exists before it is loaded.
    DllLoader driver;
    DllLoader::setCurrent(&driver);
    VexApplication app(argc, argv);
    try {
        QApplication::setApplicationName(QStringLiteral("Vexilator 2.0"));
        // The desktop finds the program's menu entry and icon by this name.
        QGuiApplication::setDesktopFileName(QString::fromLatin1(QV::product::DesktopId));
        QApplication::setWindowIcon(programIcon());
        DesktopUi ui;
        // Captures ui by reference, so a missing driver is reported through ui.error with no
        // parent window, the caption first and then the text.
        driver.missingDriverHook = [&ui](const char* text, const char* caption) {
            ui.error(nullptr, QString::fromLatin1(caption), QString::fromLatin1(text));
        };
        TVXForm window(ui);
        window.show();
        app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QApplication::applicationName(), QString());
    }
    // Cleared on every path, caught exception or not, before the local loader goes out of scope.
    // The function returns 0 on every path.
    DllLoader::setCurrent(nullptr);
    return 0;
}
