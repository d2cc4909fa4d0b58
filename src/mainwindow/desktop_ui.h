#pragma once
#include "util/uiseam.h"

// The seam as a person meets it: message boxes, dialogs, the beep, the desktop.
class DesktopUi : public QV::util::UiSeam {
public:
    void error(QWidget* parent, const QString& caption, const QString& text) override;
    void information(QWidget* parent, const QString& text) override;
    QMessageBox::StandardButton confirm(QWidget* parent, const QString& text) override;
    void beep() override;
    QStringList openFiles(QFileDialog& dialog) override;
    bool choosePrinter(QPrintDialog& dialog) override;
    int runModal(QDialog& dialog) override;
    void openUrl(const QUrl& url) override;
};
