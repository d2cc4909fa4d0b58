#pragma once
#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;

// The about box: product name, logo, legal notice and the build version read
// from the executable at programPath.
class TAboutDialog : public QDialog {
    Q_OBJECT
public:
    TAboutDialog(QWidget* owner, const std::string& programPath, const std::string& name,
                 int32_t pictureId, bool transparent);

    QLabel* Image1;
    QLabel* NameLabel;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* BitBtn1;
    QLabel* VersionLabel;
};

// The Help command: opens <program folder>/Help/help.html with the desktop.
// Nothing is reported when it is missing.
void OpenHelpPage();
// The Web command: opens the product page with the desktop.
void OpenWebSite();
// The About command: a fresh about box for the running program, shown
// modally over owner and destroyed when closed.
void ShowAboutBox(QWidget* owner);
