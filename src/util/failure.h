#pragma once
#include <QString>
#include <functional>

namespace QV::util {

// What shows a failure that escaped a command; the application object
// implements it.
class FailureDisplay {
public:
    virtual ~FailureDisplay() = default;
    virtual void displayFailure(const QString& text) = 0;
};

// Shows a failure through the application's display (a plain error box when
// the application has none).
void showFailure(const QString& text);

// Runs a handler that the toolkit calls from deep inside its own input
// handling, and shows a failure right here: unwinding through the toolkit's
// frames skips their clean-up.
void runGuarded(const std::function<void()>& handler);

// A slot that runs receiver's handler guarded as above: what buttons,
// shortcuts and tabs connect to.
template <class T>
auto guardedSlot(T* receiver, void (T::*handler)())
{
    return [receiver, handler] { runGuarded([receiver, handler] { (receiver->*handler)(); }); };
}

} // namespace QV::util
