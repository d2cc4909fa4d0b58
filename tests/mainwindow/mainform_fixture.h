#pragma once
// Helpers for driving the main window: its command buttons by caption, and a
// short look at its tabs.
#include "mainwindow/mainform.h"
#include "page/page_form.h"
#include "scripted_ui.h"
#include "util/categorybuttons.h"

#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QTest>
#include <QToolButton>

namespace testsupport {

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
