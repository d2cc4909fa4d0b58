#pragma once
// main() for GUI tests: the real application object (so escaped failures are
// caught as in the program), the real driver made current, and a failure log
// that fails the running test at once instead of showing a box nobody answers.
#include "drivers.h"
#include "failure_log.h"
#include "mainwindow/application.h"

#include <QDir>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

namespace testsupport {

// What a process that shows our widgets outside the real program sets before
// its application object exists: the offscreen platform, whatever display
// the caller has, and Qt's plugins without the print support, so that no
// printer is ever asked for (printing in tests goes to PDF files only).
class GuiTestEnvironment {
public:
    GuiTestEnvironment()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        const QDir qtPlugins(QLibraryInfo::path(QLibraryInfo::PluginsPath));
        for (const QString& kind : qtPlugins.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (kind != QLatin1String("printsupport"))
                QFile::link(qtPlugins.filePath(kind), plugins_.filePath(kind));
        QCoreApplication::setLibraryPaths({plugins_.path()});
    }

private:
    QTemporaryDir plugins_;
};

} // namespace testsupport

#define VEX_GUI_TEST_MAIN(TestClass)                                                                                   \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        testsupport::GuiTestEnvironment environment;                                                                   \
        auto driver = testsupport::realDriver();                                                                       \
        ScopedDriver scope(*driver);                                                                                   \
        VexApplication app(argc, argv);                                                                                \
        QApplication::setApplicationName(QStringLiteral("Vexilator 2.0"));                                             \
        testsupport::FailureLog failures;                                                                              \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
