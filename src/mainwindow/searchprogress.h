#pragma once
#include "mainwindow/search.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QStatusBar;

// Keeps the user interface alive during one long search: the pump it hands
// out runs pending events, shows "Searching… NN %" in the status bar once the
// search has taken longer than a moment, and stops the search when the user
// presses Escape (taken from the whole application while this object lives)
// or when cancel() is called.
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

public slots:
    void cancel() { cancelled_ = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool step(int64_t position);

    QPointer<QStatusBar> bar_;
    int64_t start_;
    int64_t end_;
    int delayMs_;
    QElapsedTimer clock_;
    bool cancelled_ = false;
    bool shown_ = false;
};
