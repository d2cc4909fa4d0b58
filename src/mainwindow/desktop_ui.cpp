#include "mainwindow/desktop_ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPrintDialog>
#include <QUrl>

void DesktopUi::error(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox::critical(parent, caption, text, QMessageBox::Ok);
}

void DesktopUi::information(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, QCoreApplication::applicationName(), text, QMessageBox::Ok);
}

QMessageBox::StandardButton DesktopUi::confirm(QWidget* parent, const QString& text)
{
    const auto answer
        = QMessageBox::question(parent, QStringLiteral("Confirm"), text,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    return answer == QMessageBox::Yes || answer == QMessageBox::No ? answer : QMessageBox::Cancel;
}

void DesktopUi::beep() { QApplication::beep(); }

QStringList DesktopUi::openFiles(QFileDialog& dialog)
{
    const int result = dialog.exec();
    // Enter on a typed name while the name completer's list is up closes the
    // dialog but leaves that list open, and the dialog is kept for next time:
    // the list would swallow the next click or key in the main window.
    for (QWidget* popup; (popup = QApplication::activePopupWidget()) && popup->isVisible();)
        popup->hide();
    if (result != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

bool DesktopUi::choosePrinter(QPrintDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

int DesktopUi::runModal(QDialog& dialog) { return dialog.exec(); }

void DesktopUi::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }
