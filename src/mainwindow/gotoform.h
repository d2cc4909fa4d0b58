#pragma once
#include <QDialog>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

// The go-to dialog: an address in hex or in decimal, each edit mirroring the
// other. OK takes only addresses from 0 to MaxAddress. Created once and
// kept: texts, colours and OK's state persist between showings.
class TGTForm : public QDialog {
    Q_OBJECT
public:
    explicit TGTForm(QWidget* parent = nullptr);

    // The hex edit's value (the decimal one only mirrors it); -1 if malformed.
    int64_t GetAddress() const;
    // Takes effect on the next change of either text.
    void SetMaxAddress(int64_t value);
    int64_t maxAddress() const { return MaxAddress; }

    QPushButton* BitBtn1;
    QLineEdit* HexEdit;
    QPushButton* BitBtn2;
    QLineEdit* DecEdit;
    QLabel* Label1;
    QLabel* Label2;

public slots:
    void HexEditChange();
    void DecEditChange();

private:
    void showVerdict(int64_t value);

    int64_t MaxAddress = 0;
    bool InHexChange = false;
    bool InDecChange = false;
};
