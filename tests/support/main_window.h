#pragma once
// The main window as tests and benchmarks drive it, and helpers for its
// command buttons, tabs and messages.
#include "failure_log.h"
#include "mainwindow/banner_text.h"
#include "mainwindow/mainform.h"
#include "page/page_form.h"
#include "scripted_ui.h"
#include "util/categorybuttons.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace testsupport {

// The program's banner texts without an address: the window fetches nothing.
inline QV::banner::BannerTexts quietBanner()
{
    QV::banner::BannerTexts t = QV::banner::BannerTexts::standard();
    t.address.clear();
    return t;
}

namespace detail {
// Built before the window and gone after it.
struct FailureLogFirst {
    FailureLog log;
};
} // namespace detail

// The main window on a scripted UI with a quiet banner. Its status timer is
// stopped unless asked for: tests refresh the status bar themselves. Its
// failure log fails the test on an escaped failure unless the test sets
// log.expected to look at the failures itself.
class MainWindow : private detail::FailureLogFirst, public TVXForm {
public:
    enum class StatusTimer { Stopped, Running };
    explicit MainWindow(ScriptedUi& ui, StatusTimer timer = StatusTimer::Stopped)
        : TVXForm(ui, nullptr, quietBanner())
    {
        if (timer == StatusTimer::Stopped)
            Timer1->stop();
    }
    using detail::FailureLogFirst::log;

    // Shows the window and waits until it is on screen.
    bool showExposed()
    {
        show();
        return QTest::qWaitForWindowExposed(this);
    }
};

inline QToolButton* commandButton(TVXForm& form, const QString& caption)
{
    for (int c = 0; c < form.CategoryButtons1->categoryCount(); ++c)
        for (QToolButton* b : form.CategoryButtons1->buttons(c))
            if (b->text() == caption)
                return b;
    return nullptr;
}

// Clicks a command button as the user does.
inline void command(TVXForm& form, const char* caption)
{
    QToolButton* b = commandButton(form, QString::fromLatin1(caption));
    QVERIFY2(b, caption);
    b->click();
}

inline QStringList tabCaptions(const TVXForm& form)
{
    QStringList out;
    for (int i = 0; i < form.FilePages->count(); ++i)
        out << form.FilePages->tabText(i);
    return out;
}

inline QStringList messageTexts(const ScriptedUi& ui)
{
    QStringList out;
    for (const auto& m : ui.messages)
        out << m.kind + QLatin1Char(':') + m.text;
    return out;
}

inline QString qpath(const std::string& path) { return QString::fromStdString(path); }

inline QString confirmText(const std::string& path)
{
    return QStringLiteral("confirm:File was modified. Would you like to save changes?\n") + qpath(path);
}

} // namespace testsupport
