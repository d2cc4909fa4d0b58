/*
 * Builds the fixed-size go-to dialog and mirrors its two edits. Editing the hex edit parses it,
 * judges the value against MaxAddress and writes it in decimal to the other edit. Editing the
 * decimal edit does the reverse, writing uppercase hex. Two flags keep each rewrite from
 * re-entering the other handler. GetAddress reads only the hex edit, which is why the decimal
 * handler always rewrites it.
 */
#include "mainwindow/gotoform.h"

#include "mainwindow/hexparse.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <limits>

TGTForm::TGTForm(QWidget* parent)
    : QDialog(parent)
    , BitBtn1(new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this))
    , HexEdit(new QLineEdit(this))
    , BitBtn2(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this))
    , DecEdit(new QLineEdit(this))
    , Label1(new QLabel(QStringLiteral("Hex"), this))
    , Label2(new QLabel(QStringLiteral("Dec"), this))
{
    setObjectName(QStringLiteral("GTForm"));
    setWindowTitle(QStringLiteral("Goto Address"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    HexEdit->setObjectName(QStringLiteral("HexEdit"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    DecEdit->setObjectName(QStringLiteral("DecEdit"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label1->setBuddy(HexEdit);
    Label2->setBuddy(DecEdit);

    // No layout is used: every widget sits at the given pixel position in a dialog that cannot be
    // resized.
    setFixedSize(320, 113);
    Label1->move(4, 28);
    Label2->move(4, 65);
    HexEdit->setGeometry(44, 26, 149, 21);
    DecEdit->setGeometry(44, 63, 149, 21);
    BitBtn1->setGeometry(220, 24, 75, 25);
    BitBtn2->setGeometry(220, 61, 75, 25);

    // No length limit: Qt's default of 32,767 would cut a paste silently.
    for (QLineEdit* edit : {HexEdit, DecEdit})
        edit->setMaxLength(std::numeric_limits<int>::max());

    // OK is the default button, so Enter in either edit presses it.
    BitBtn1->setDefault(true);
    setTabOrder(BitBtn1, HexEdit);
    setTabOrder(HexEdit, BitBtn2);
    setTabOrder(BitBtn2, DecEdit);

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(HexEdit, &QLineEdit::textChanged, this, &TGTForm::HexEditChange);
    connect(DecEdit, &QLineEdit::textChanged, this, &TGTForm::DecEditChange);
}

int64_t TGTForm::GetAddress() const { return ParseHexAddress(HexEdit->text()); }

void TGTForm::SetMaxAddress(int64_t value) { MaxAddress = value; }

void TGTForm::showVerdict(int64_t value)
{
    // With MaxAddress 999, only 0 through 999 pass. Empty text reads as 0 and passes, and a
    // malformed -1 fails. A MaxAddress of -1 accepts nothing.
    const bool ok = value >= 0 && value <= MaxAddress;
    BitBtn1->setEnabled(ok);
    // Invalid input turns both edits red; valid input turns them black.
    const QColor colour = ok ? QColor(Qt::black) : QColor(0xFF, 0x00, 0x00);
    for (QLineEdit* edit : {HexEdit, DecEdit}) {
        QPalette p = edit->palette();
        p.setColor(QPalette::Text, colour);
        edit->setPalette(p);
    }
}

void TGTForm::HexEditChange()
{
    if (InDecChange)
        return;
    QScopedValueRollback<bool> guard(InHexChange, true);
    const int64_t v = GetAddress();
    showVerdict(v);
    // A malformed value puts 0 into the decimal edit, while the hex edit keeps its typed text in
    // red.
    DecEdit->setText(v < 0 ? QStringLiteral("0") : QString::number(v));
}

void TGTForm::DecEditChange()
{
    if (InHexChange)
        return;
    QScopedValueRollback<bool> guard(InDecChange, true);
    const int64_t v = ParseDecAddress(DecEdit->text());
    showVerdict(v);
    // Decimal 255 writes "FF". A malformed decimal writes "0", yet OK stays disabled, because the
    // hex handler returns at once on InDecChange and does not judge again.
    HexEdit->setText(v < 0 ? QStringLiteral("0") : QString::number(v, 16).toUpper());
}
