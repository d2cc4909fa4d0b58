#pragma once
#include "util/failure.h"

#include <QApplication>
#include <functional>

// The application object: no exception ever crosses the event loop. A failure
// that escapes a handler is shown in an error box and the program goes on.
class VexApplication : public QApplication, public QV::util::FailureDisplay {
    Q_OBJECT
public:
    VexApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // How an escaped failure is shown; tests replace it to count reports.
    std::function<void(const QString& text)> failureDisplay;

    void displayFailure(const QString& text) override;

    static void showFailure(const QString& text) { QV::util::showFailure(text); }
    static void runGuarded(const std::function<void()>& handler) { QV::util::runGuarded(handler); }
};
