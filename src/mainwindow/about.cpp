/*
 * Builds the about box and the Help, Web and About commands. The dialog places its widgets at
 * fixed pixel positions, then fills in the product name, the build version read from the program
 * file and an optional logo from the compiled-in resources, and sizes each label to its text last.
 * The commands hand a URL or the modal dialog to a UiSeam.
 */
#include "mainwindow/about.h"

#include "mainwindow/product.h"
#include "mainwindow/version_info.h"
#include "util/codepage.h"
#include "util/uiseam.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

// The resources live in a static library; nothing else pulls them in.
static void initProgramResources() { Q_INIT_RESOURCE(vexresources); }

namespace {

QString fromEightBit(const std::string& text) { return QV::util::fromCodePage(text); }

// Works on a copy, so the font passed in is left as it is; the size is set in pixels to match the
// fixed pixel layout.
QFont pixelFont(const QFont& base, int pixels)
{
    QFont font(base);
    font.setPixelSize(pixels);
    font.setBold(false);
    return font;
}

// encodeName gives the path in the local 8-bit file name encoding, the form that readVersionBlock
// and helpPagePath take.
std::string programPath() { return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(); }

} // namespace

TAboutDialog::TAboutDialog(QWidget* owner, const std::string& programPath, const std::string& name, int32_t pictureId,
                           bool transparent)
    : QDialog(owner)
    , Image1(new QLabel(this))
    , NameLabel(new QLabel(this))
    , Label1(new QLabel(QString::fromUtf8(QV::product::LegalNoticeLine1), this))
    , Label2(new QLabel(QString::fromUtf8(QV::product::LegalNoticeLine2), this))
    , BitBtn1(new QPushButton(QStringLiteral("OK"), this))
    , VersionLabel(new QLabel(this))
{
    // The logo below is loaded from ":/res/…", so the resources must be registered before the
    // QPixmap is built.
    initProgramResources();
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // This size matches the hard-coded widget positions below; changing one means checking the
    // other.
    setFixedSize(474, 287);
    setFont(pixelFont(font(), 11));

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(20, 64, 200, 200);
    Image1->setAlignment(Qt::AlignCenter);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    NameLabel->setFont(pixelFont(font(), 32));
    NameLabel->move(20, 8);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(244, 72);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(300, 91);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(310, 240, 75, 25);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->move(308, 118);

    NameLabel->setText(fromEightBit(name));
    // readVersionBlock gives an empty string when the file holds no version, so the label then
    // reads just "Build: ".
    VersionLabel->setText(QStringLiteral("Build: ")
                          + QString::fromStdString(QV::versioninfo::readVersionBlock(programPath)));

    // A pictureId of 0 or below leaves the image label empty; e.g. 5 loads ":/res/5".
    if (pictureId > 0) {
        QPixmap logo(QStringLiteral(":/res/%1").arg(pictureId));
        // Transparent means: the colour of the bottom-left pixel shows through.
        if (transparent && !logo.isNull()) {
            // MaskInColor hides every pixel of exactly this colour anywhere in the picture, not
            // only the background around the logo.
            const QColor key = logo.toImage().pixelColor(0, logo.height() - 1);
            logo.setMask(logo.createMaskFromColor(key, Qt::MaskInColor));
        }
        Image1->setPixmap(logo);
    }
    // Labels placed with move() alone have no fitting size; adjustSize runs after every text is
    // set, so each one is as wide as its final text.
    for (QLabel* label : {NameLabel, Label1, Label2, VersionLabel})
        label->adjustSize();
}

QIcon programIcon()
{
    initProgramResources();
    return QIcon(QStringLiteral(":/res/icon.svg"));
}

QUrl helpPageUrl()
{
    const std::string path = QV::versioninfo::helpPagePath(programPath());
    // decodeName reverses the encodeName step, turning the 8-bit path back into a QString for the
    // file URL.
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
}

QUrl webSiteUrl() { return QUrl(QString::fromUtf8(QV::product::WebAddress)); }

void openHelpPage(QV::util::UiSeam& ui) { ui.openUrl(helpPageUrl()); }

void openWebSite(QV::util::UiSeam& ui) { ui.openUrl(webSiteUrl()); }

void showAboutBox(QWidget* owner, QV::util::UiSeam& ui)
{
    // The name goes through toCodePage here and is turned back by the dialog's fromEightBit. The
    // box lives on the stack, so it is destroyed once runModal returns.
    TAboutDialog box(owner, programPath(), QV::util::toCodePage(QCoreApplication::applicationName()),
                     QV::product::LogoPictureId, false);
    ui.runModal(box);
}
