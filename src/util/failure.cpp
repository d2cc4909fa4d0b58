/*
 * Sends failure texts to the application object when it implements FailureDisplay, else to a
 * critical box titled with the application name; runGuarded routes escaping exceptions there.
 */
#include "util/failure.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <exception>

namespace QV::util {

void showFailure(const QString& text)
{
    if (auto* display = dynamic_cast<FailureDisplay*>(QCoreApplication::instance())) {
        display->displayFailure(text);
        return;
    }
    QMessageBox::critical(nullptr, QCoreApplication::applicationName(), text);
}

void runGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        showFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // A non-standard exception has no text to show.
        showFailure(QString());
    }
}

} // namespace QV::util
