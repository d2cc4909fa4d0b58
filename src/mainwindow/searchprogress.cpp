#include "mainwindow/searchprogress.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QStatusBar>
#include <algorithm>

SearchProgress::SearchProgress(QStatusBar* bar, int64_t start, int64_t end, int delayMs)
    : bar_(bar)
    , start_(start)
    , end_(end)
    , delayMs_(delayMs)
{
    clock_.start();
    QCoreApplication::instance()->installEventFilter(this);
}

SearchProgress::~SearchProgress()
{
    QCoreApplication::instance()->removeEventFilter(this);
    if (shown_ && bar_)
        bar_->clearMessage();
}

QString SearchProgress::message(int percent) { return QStringLiteral("Searching\u2026 %1 %").arg(percent); }

SearchPump SearchProgress::pump()
{
    return [this](int64_t position) { return step(position); };
}

void SearchProgress::watch(QObject* searched)
{
    connect(searched, &QObject::destroyed, this, &SearchProgress::cancel);
}

bool SearchProgress::step(int64_t position)
{
    if (bar_ && clock_.elapsed() >= delayMs_) {
        const double span = double(std::max<int64_t>(end_ - start_, 1));
        const int percent = std::clamp(int(double(position - start_) * 100.0 / span), 0, 100);
        bar_->showMessage(message(percent));
        shown_ = true;
    }
    QCoreApplication::processEvents();
    return !cancelled_;
}

bool SearchProgress::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelled_ = true;
        return true;
    }
    return QObject::eventFilter(watched, event);
}
