#pragma once
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The find dialog: the byte string as hex digits and as text, kept in step,
// and where the search starts. Created once and kept, so its contents carry
// over from one search to the next. Enter and Escape do not close it.
class TFindForm : public QDialog {
    Q_OBJECT
public:
    explicit TFindForm(QWidget* parent = nullptr);

    // What the main window's Find and Next commands read.
    QString hexText() const;
    bool searchEnabled() const;
    bool startFromTop() const;

    QLabel* Label1;
    QLineEdit* HexEdit;
    QLabel* Label2;
    QLineEdit* TextEdit;
    QPushButton* SearchBtn;
    QPushButton* CancelBtn;
    QGroupBox* StartPositionRG;
    QRadioButton* FromTopRB;
    QRadioButton* FromCurrentRB;

public slots:
    void HexStringChange();
    void TextChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QButtonGroup* startGroup_;
    bool InHexChange = false;
    bool InTextChange = false;
};
