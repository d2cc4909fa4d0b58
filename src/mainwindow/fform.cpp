/*
 * Builds the find dialog and keeps its two edits in step. A change to the hex edit parses it into
 * bytes, recolours both edits, enables or disables Search and rewrites the text edit. A change to
 * the text edit narrows it to the code page and rewrites the hex edit. Two flags stop each rewrite
 * from re-entering the other handler, and QScopedValueRollback clears its flag on return. The main
 * window reads hexText, searchEnabled and startFromTop once the dialog is accepted.
 */
#include "mainwindow/fform.h"

#include "mainwindow/hexparse.h"
#include "util/codepage.h"
#include "util/hextext.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <limits>

namespace {

// Only the Text role of a copy of the edit's palette is changed; all other roles stay as they
// were.
void setTextColour(QLineEdit* edit, const QColor& colour)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, colour);
    edit->setPalette(p);
}

} // namespace

TFindForm::TFindForm(QWidget* parent)
    : QDialog(parent)
    , Label1(new QLabel(QStringLiteral("Hex"), this))
    , HexEdit(new QLineEdit(this))
    , Label2(new QLabel(QStringLiteral("Text"), this))
    , TextEdit(new QLineEdit(this))
    , SearchBtn(new QPushButton(QStringLiteral("Search"), this))
    , CancelBtn(new QPushButton(QStringLiteral("Cancel"), this))
    , StartPositionRG(new QGroupBox(QStringLiteral("Start Position"), this))
    , FromTopRB(new QRadioButton(QStringLiteral("from top"), StartPositionRG))
    , FromCurrentRB(new QRadioButton(QStringLiteral("from current position"), StartPositionRG))
    , startGroup_(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("FindForm"));
    setWindowTitle(QStringLiteral("Find String"));
    Label1->setObjectName(QStringLiteral("Label1"));
    HexEdit->setObjectName(QStringLiteral("HexEdit"));
    Label2->setObjectName(QStringLiteral("Label2"));
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    SearchBtn->setObjectName(QStringLiteral("SearchBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    StartPositionRG->setObjectName(QStringLiteral("StartPositionRG"));
    Label1->setBuddy(HexEdit);
    Label2->setBuddy(TextEdit);

    // Neither button answers Enter: the dialog has no default button.
    for (QPushButton* b : {SearchBtn, CancelBtn}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // No length limit: Qt's default of 32,767 would cut a long text silently,
    // and an odd number of hex digits shifts every byte searched for.
    for (QLineEdit* edit : {HexEdit, TextEdit})
        edit->setMaxLength(std::numeric_limits<int>::max());

    // The ids are what startFromTop tests; "from top" starts checked.
    startGroup_->addButton(FromTopRB, 0);
    startGroup_->addButton(FromCurrentRB, 1);
    FromTopRB->setChecked(true);
    auto* radios = new QVBoxLayout(StartPositionRG);
    radios->addWidget(FromTopRB);
    radios->addWidget(FromCurrentRB);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(SearchBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(HexEdit, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(TextEdit, 1, 1, 1, 2);
    grid->addWidget(StartPositionRG, 2, 0, 1, 2);
    grid->addLayout(buttons, 2, 2);
    grid->setColumnStretch(1, 1);

    setTabOrder(HexEdit, TextEdit);
    setTabOrder(TextEdit, SearchBtn);
    setTabOrder(SearchBtn, CancelBtn);
    setTabOrder(CancelBtn, FromTopRB);
    setTabOrder(FromTopRB, FromCurrentRB);

    // Wider at will, never narrower than 300; the height stays put.
    resize(474, 186);
    setMinimumSize(300, 186);
    setMaximumHeight(188);

    // Because keyPressEvent swallows Enter and Escape, these two buttons are the dialog's own ways
    // to accept or reject.
    connect(SearchBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HexEdit, &QLineEdit::textChanged, this, &TFindForm::HexStringChange);
    connect(TextEdit, &QLineEdit::textChanged, this, &TFindForm::TextChanged);
}

QString TFindForm::hexText() const { return HexEdit->text(); }

bool TFindForm::searchEnabled() const { return SearchBtn->isEnabled(); }

// Any id but 1, including -1 when no button is checked, counts as starting from the top.
bool TFindForm::startFromTop() const { return startGroup_->checkedId() != 1; }

void TFindForm::HexStringChange()
{
    // While TextChanged is writing the hex edit, this handler must not write the text edit back;
    // otherwise the typed text would be replaced by its dotted rendering.
    if (InTextChange)
        return;
    QScopedValueRollback<bool> guard(InHexChange, true);
    const QString text = HexEdit->text();
    const std::vector<uint8_t> bytes = ParseHexString(text);
    // Empty text is valid and has no bytes. Non-empty text that parses to nothing is invalid: a
    // non-hex character such as "4G", or blanks alone.
    const bool invalid = !text.isEmpty() && bytes.empty();
    // Valid text takes the application palette's text colour for this edit rather than a fixed
    // colour.
    const QColor colour = invalid ? QColor(0xFF, 0x00, 0x00) : QApplication::palette(HexEdit).color(QPalette::Text);
    setTextColour(HexEdit, colour);
    setTextColour(TextEdit, colour);
    // searchEnabled reads this button's state, so Next also refuses while the hex is invalid.
    SearchBtn->setEnabled(!invalid);

    QString shown;
    shown.reserve(qsizetype(bytes.size()));
    for (uint8_t b : bytes)
        shown.append(QV::util::isPrintable(b) ? QV::util::charFromByte(b) : QChar(u'.'));
    TextEdit->setText(shown);
}

void TFindForm::TextChanged()
{
    if (InHexChange)
        return;
    QScopedValueRollback<bool> guard(InTextChange, true);
    // The text is narrowed to the 8-bit code page, and each byte is appended through byteText with
    // no blanks between.
    const std::string bytes = QV::util::toCodePage(TextEdit->text());
    QString hex;
    hex.reserve(qsizetype(bytes.size()) * 2);
    for (char c : bytes)
        hex += QV::util::byteText(uint8_t(c));
    // This setText fires HexStringChange, which returns at once on InTextChange, so neither the
    // colours nor the Search button are recomputed here.
    HexEdit->setText(hex);
}

void TFindForm::keyPressEvent(QKeyEvent* event)
{
    // These three keys are accepted and dropped before QDialog sees them, so Escape never rejects
    // and Enter presses no button; every other key goes to QDialog.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only the buttons close this dialog.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
