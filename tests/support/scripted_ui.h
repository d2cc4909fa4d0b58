/*
 * Stands in for the UI seam in tests by answering from fields the test sets beforehand and
 * recording what it was asked. Each message call appends a Message with its kind. confirm pops the
 * next queued answer, the file dialog returns filesToOpen, and the printer and modal hooks call
 * the test's callbacks. Afterwards the test reads messages, beeps, openDialogs and openedUrls.
 */
#pragma once
// A seam that answers from a script and records what it was asked.
#include "util/uiseam.h"

#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>

namespace testsupport {

class ScriptedUi : public QV::util::UiSeam {
public:
    struct Message {
        QString kind; // "error", "information", "confirm"
        QString caption;
        QString text;
    };

    void error(QWidget*, const QString& caption, const QString& text) override
    {
        messages.push_back({QStringLiteral("error"), caption, text});
    }
    // The caption stays empty because information is given none.
    void information(QWidget*, const QString& text) override
    {
        messages.push_back({QStringLiteral("information"), QString(), text});
    }
    QMessageBox::StandardButton confirm(QWidget*, const QString& text) override
    {
        // The call is recorded before answering, so an unscripted confirm still shows up in
        // messages.
        messages.push_back({QStringLiteral("confirm"), QStringLiteral("Confirm"), text});
        // When the queue is empty the answer is Cancel; with one answer queued, the second confirm
        // gets Cancel.
        if (answers.empty())
            return QMessageBox::Cancel;
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }
    void beep() override { ++beeps; }
    QStringList openFiles(QFileDialog&) override
    {
        ++openDialogs;
        return filesToOpen;
    }
    // With no chooser set, the printer counts as declined, and with no modal callback runModal
    // returns 0.
    bool choosePrinter(QPrintDialog& dialog) override { return printerChooser ? printerChooser(dialog) : false; }
    int runModal(QDialog& dialog) override { return modal ? modal(dialog) : 0; }
    void openUrl(const QUrl& url) override { openedUrls.push_back(url); }

    QStringList filesToOpen;
    std::deque<QMessageBox::StandardButton> answers;
    std::function<bool(QPrintDialog&)> printerChooser;
    std::function<int(QDialog&)> modal;
    std::vector<Message> messages;
    std::vector<QUrl> openedUrls;
    int beeps = 0;
    int openDialogs = 0;
};

} // namespace testsupport
