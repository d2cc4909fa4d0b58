#pragma once
// Turns failures that escape event handlers (painting, keys, clicks, timers)
// into failures of the running test instead of message boxes nobody answers.
// Logs nest: a test that looks at failures itself opens one with expected set,
// and the one before it comes back when it goes.
#include "mainwindow/application.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>
#include <functional>

namespace testsupport {

class FailureLog {
public:
    explicit FailureLog(bool expected = false)
        : expected(expected)
    {
        if (auto* app = qobject_cast<VexApplication*>(QCoreApplication::instance())) {
            previous_ = app->failureDisplay;
            app->failureDisplay = [this](const QString& text) {
                failures << text;
                if (this->expected)
                    return;
                const QString message = QStringLiteral("failure escaped a handler: ") + text;
                // Outside a test function (benchmarks, the screenshot) there
                // is no test to fail: stop loudly instead.
                if (!QTest::currentTestFunction())
                    qFatal("%s", qPrintable(message));
                QTest::qFail(qPrintable(message), __FILE__, __LINE__);
            };
        }
    }
    ~FailureLog()
    {
        if (auto* app = qobject_cast<VexApplication*>(QCoreApplication::instance()))
            app->failureDisplay = previous_;
    }
    FailureLog(const FailureLog&) = delete;
    FailureLog& operator=(const FailureLog&) = delete;

    QStringList failures;
    bool expected; // the test looks at failures itself

private:
    std::function<void(const QString&)> previous_;
};

} // namespace testsupport
