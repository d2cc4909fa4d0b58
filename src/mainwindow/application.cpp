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

void VexApplication::showFailure(const QString& text)
{
    auto* app = qobject_cast<VexApplication*>(QCoreApplication::instance());
    if (app && app->failureDisplay) {
        app->failureDisplay(text);
        return;
    }
    QMessageBox::critical(nullptr, QCoreApplication::applicationName(), text);
}

void VexApplication::runGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        showFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showFailure(QString());
    }
}
