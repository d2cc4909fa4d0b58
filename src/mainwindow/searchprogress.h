#pragma once
#include "mainwindow/search.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <vector>

class QAbstractButton;
class QLabel;
class QStatusBar;

// Keeps the user interface alive during one long search: the pump it hands
// out runs pending events, shows "Searching… NN % (Esc to stop)" with a Stop
// button in the status bar once the search has taken longer than a moment,
// and stops the search when the user presses Escape (taken from the whole
// application while this object lives), clicks Stop, or cancel() is called.
class SearchProgress : public QObject {
    Q_OBJECT
public:
    // The search covers offsets from start to end; bar may be null.
    SearchProgress(QStatusBar* bar, int64_t start, int64_t end, int delayMs = 500);
    ~SearchProgress() override;

    SearchPump pump();
    // Stops the search when the object goes, say the page whose file is
    // searched: the search then returns at once without touching the file.
    void watch(QObject* searched);
    bool cancelled() const { return cancelled_; }
    static QString message(int percent);
    // While the progress shows: its text and the Stop button; else empty
    // and null.
    QString shownText() const;
    QAbstractButton* stopButton() const;

public slots:
    void cancel() { cancelled_ = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool step(int64_t position);
    void show(int percent);

    QPointer<QStatusBar> bar_;
    int64_t start_;
    int64_t end_;
    int delayMs_;
    QElapsedTimer clock_;
    bool cancelled_ = false;
    // The progress text and the Stop button, owned by the bar while shown,
    // and the bar's widgets hidden meanwhile.
    QPointer<QWidget> strip_;
    std::vector<QPointer<QWidget>> hidden_;
    QLabel* text_ = nullptr;
    QAbstractButton* stop_ = nullptr;
};
