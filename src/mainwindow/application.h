#pragma once
#include <QApplication>
#include <functional>

// The application object: no exception ever crosses the event loop. A failure
// that escapes a handler is shown in an error box and the program goes on.
class VexApplication : public QApplication {
    Q_OBJECT
public:
    VexApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // How an escaped failure is shown; tests replace it to count reports.
    std::function<void(const QString& text)> failureDisplay;

    static void showFailure(const QString& text);

    // Runs a handler that the toolkit calls from deep inside its own input
    // handling, and shows a failure right here: unwinding through the
    // toolkit's frames skips their clean-up.
    static void runGuarded(const std::function<void()>& handler);
};
