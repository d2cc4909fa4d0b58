#include "mainwindow/startup.h"

#include "mainwindow/application.h"
#include "storage/dll_loader.h"

#include <QLabel>
#include <QMessageBox>

int runVexilator(int argc, char** argv)
{
    DllLoader driver;
    DllLoader::setCurrent(&driver);
    VexApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexilator 2.0"));
    driver.missingDriverHook = [](const char* text, const char* caption) {
        QMessageBox::critical(nullptr, QString::fromLatin1(caption), QString::fromLatin1(text));
    };
    QLabel window(QStringLiteral("Vexilator 2.0"));
    window.setWindowTitle(QStringLiteral("Vexilator 2.0"));
    window.show();
    const int rc = app.exec();
    DllLoader::setCurrent(nullptr);
    return rc == 0 ? 0 : rc;
}
