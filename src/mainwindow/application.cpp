/*
 * Runs each event dispatch inside a try block: an exception from any handler is reported through
 * showFailure and the event is returned as unhandled. displayFailure uses the failureDisplay
 * callback when one is set, otherwise a critical message box.
 */
#include "mainwindow/application.h"

#include <QMessageBox>
#include <exception>

VexApplication::VexApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool VexApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showFailure(QString());
    }
    return false;
}

void VexApplication::displayFailure(const QString& text)
{
    if (failureDisplay) {
        failureDisplay(text);
        return;
    }
    QMessageBox::critical(nullptr, applicationName(), text);
}
