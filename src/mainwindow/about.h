#pragma once
#include <QDialog>
#include <cstdint>
#include <string>

class QIcon;
class QLabel;
class QPushButton;
class QUrl;

namespace QV::util {
class UiSeam;
}

// The about box: product name, logo, legal notice and the build version read
// from the executable at programPath.
class TAboutDialog : public QDialog {
    Q_OBJECT
public:
    TAboutDialog(QWidget* owner, const std::string& programPath, const std::string& name, int32_t pictureId,
                 bool transparent);

    QLabel* Image1;
    QLabel* NameLabel;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* BitBtn1;
    QLabel* VersionLabel;
};

// The program's icon, the same picture the icon theme gets when installed.
QIcon programIcon();

// The help page beside the running program: <its folder>/Help/help.html.
QUrl helpPageUrl();
// The product page on the web site.
QUrl webSiteUrl();

// The Help command: hands the help page to the desktop. Nothing is reported
// when it is missing.
void openHelpPage(QV::util::UiSeam& ui);
// The Web command: hands the product page to the desktop.
void openWebSite(QV::util::UiSeam& ui);
// The About command: a fresh about box for the running program, shown
// modally over owner and destroyed when closed.
void showAboutBox(QWidget* owner, QV::util::UiSeam& ui);
