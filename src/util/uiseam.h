#pragma once
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QFileDialog;
class QPrintDialog;
class QUrl;
class QWidget;

namespace QV::util {

// Everything that asks or tells the user, or reaches the desktop, goes through
// here, so tests can answer and count without a person.
class UiSeam {
public:
    virtual ~UiSeam() = default;
    // Error box with a single OK button.
    virtual void error(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Information box with a single OK button.
    virtual void information(QWidget* parent, const QString& text) = 0;
    // Question with Yes, No and Cancel; returns the button (Cancel when dismissed).
    virtual QMessageBox::StandardButton confirm(QWidget* parent, const QString& text) = 0;
    virtual void beep() = 0;
    // Runs the open dialog; an empty list means cancelled.
    virtual QStringList openFiles(QFileDialog& dialog) = 0;
    // Runs the print dialog; false means cancelled.
    virtual bool choosePrinter(QPrintDialog& dialog) = 0;
    // Runs any other modal dialog; returns its result code.
    virtual int runModal(QDialog& dialog) = 0;
    virtual void openUrl(const QUrl& url) = 0;
};

} // namespace QV::util
