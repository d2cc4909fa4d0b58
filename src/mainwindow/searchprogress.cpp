/*
 * Reports a running search in the status bar and lets the user stop it. pump() gives the search a
 * callback that, once the delay has passed, swaps the bar's visible panels for a strip of
 * percentage text and a Stop button, then processes events and answers whether to go on. Esc, the
 * button, or destruction of a watched object cancels; the destructor removes the strip and shows
 * the panels again.
 */
#include "mainwindow/searchprogress.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSizeGrip>
#include <QStatusBar>
#include <algorithm>

SearchProgress::SearchProgress(QStatusBar* bar, int64_t start, int64_t end, int delayMs)
    : bar_(bar)
    , start_(start)
    , end_(end)
    , delayMs_(delayMs)
{
    clock_.start();
    // Installed on the application, so Esc is caught whichever widget has focus.
    QCoreApplication::instance()->installEventFilter(this);
}

SearchProgress::~SearchProgress()
{
    QCoreApplication::instance()->removeEventFilter(this);
    // strip_ is a guarded pointer, null if the bar already destroyed it; deleting null does
    // nothing.
    delete strip_.data();
    for (const QPointer<QWidget>& w : hidden_)
        if (w)
            w->show();
}

QString SearchProgress::message(int percent)
{
    return QStringLiteral("Searching\u2026 %1 % (Esc to stop)").arg(percent);
}

QAbstractButton* SearchProgress::stopButton() const { return strip_ ? stop_ : nullptr; }

SearchPump SearchProgress::pump()
{
    // Captures this, so the pump must not run after this object is gone.
    return [this](int64_t position) { return step(position); };
}

void SearchProgress::watch(QObject* searched) { connect(searched, &QObject::destroyed, this, &SearchProgress::cancel); }

bool SearchProgress::step(int64_t position)
{
    if (bar_ && clock_.elapsed() >= delayMs_) {
        // At least 1 so an empty range cannot divide by zero; from 0 to 200, position 50 shows 25
        // %.
        const double span = double(std::max<int64_t>(end_ - start_, 1));
        show(std::clamp(int(double(position - start_) * 100.0 / span), 0, 100));
    }
    // Runs even before the strip appears, so Esc and Stop reach cancelled_ while the search runs.
    QCoreApplication::processEvents();
    return !cancelled_;
}

void SearchProgress::show(int percent)
{
    if (!strip_) {
        // The progress takes the bar's width: what the bar shows otherwise
        // (its panels) steps aside until the search ends.
        for (QWidget* w : bar_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible() && !qobject_cast<QSizeGrip*>(w)) {
                hidden_.emplace_back(w);
                w->hide();
            }
        }
        strip_ = new QWidget(bar_);
        auto* row = new QHBoxLayout(strip_);
        row->setContentsMargins(4, 0, 0, 0);
        row->setSpacing(8);
        text_ = new QLabel(strip_);
        text_->setObjectName(QStringLiteral("searchProgressText"));
        auto* stop = new QPushButton(QStringLiteral("Stop"), strip_);
        stop->setObjectName(QStringLiteral("searchStopButton"));
        stop->setFocusPolicy(Qt::NoFocus); // the page keeps the keyboard
        stop->setToolTip(QStringLiteral("Stop the search (Esc)"));
        connect(stop, &QPushButton::clicked, this, &SearchProgress::cancel);
        stop_ = stop;
        row->addWidget(text_);
        row->addWidget(stop_);
        row->addStretch(1);
        bar_->addWidget(strip_, 1);
        strip_->show();
    }
    text_->setText(message(percent));
}

QString SearchProgress::shownText() const { return strip_ ? text_->text() : QString(); }

bool SearchProgress::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelled_ = true;
        return true;
    }
    return QObject::eventFilter(watched, event);
}
