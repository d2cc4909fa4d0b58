#pragma once
// main() for GUI tests: the real application object (so escaped failures are
// caught as in the program) and the real driver made current.
#include "drivers.h"
#include "mainwindow/application.h"

#include <QTest>

#define VEX_GUI_TEST_MAIN(TestClass)                                                                                  \
    int main(int argc, char** argv)                                                                                   \
    {                                                                                                                 \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                                      \
        auto driver = testsupport::realDriver();                                                                      \
        ScopedDriver scope(*driver);                                                                                  \
        VexApplication app(argc, argv);                                                                               \
        QApplication::setApplicationName(QStringLiteral("Vexilator 2.0"));                                          \
        TestClass test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                       \
    }
