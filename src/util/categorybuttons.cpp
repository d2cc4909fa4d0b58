#include "util/categorybuttons.h"

#include <QBoxLayout>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

namespace QV::util {

CategoryButtons::CategoryButtons(QWidget* parent)
    : QWidget(parent)
{
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(2, 2, 2, 2);
    layout_->setSpacing(4);
    layout_->addStretch(1);
}

int CategoryButtons::addCategory(const QString& caption, const QColor& headerColour)
{
    Category c;
    c.caption = caption;
    c.box = new QWidget(this);
    auto* v = new QVBoxLayout(c.box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    c.header = new QToolButton(c.box);
    c.header->setAutoRaise(true);
    c.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    c.header->setFixedHeight(16);
    c.header->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid #c8c0d8; font-weight: bold;"
                                           " text-align: left; padding: 0 3px; }")
                                .arg(headerColour.name()));
    v->addWidget(c.header);
    c.buttonRow = new QWidget(c.box);
    auto* h = new QHBoxLayout(c.buttonRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    v->addWidget(c.buttonRow);
    v->addStretch(1);
    layout_->insertWidget(layout_->count() - 1, c.box);
    const int index = int(categories_.size());
    categories_.push_back(c);
    connect(c.header, &QToolButton::clicked, this, [this, index] { setCollapsed(index, !isCollapsed(index)); });
    setCollapsed(index, false);
    return index;
}

QToolButton* CategoryButtons::addButton(int category, const QString& caption, const QString& hint, const QIcon& icon,
                                        std::function<void()> onClick, const QKeySequence& key)
{
    Category& c = categories_.at(size_t(category));
    auto* b = new QToolButton(c.buttonRow);
    b->setText(caption);
    b->setToolTip(hint);
    if (!key.isEmpty()) {
        b->setProperty("key", key);
        b->installEventFilter(this);
    }
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setFixedSize(75, 32);
    b->setStyleSheet(QStringLiteral(
        "QToolButton { font-weight: bold; border: 1px solid #d8d4c0;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 rgb(247,246,238)); }"
        "QToolButton:hover, QToolButton:pressed { background: rgb(229,226,203); }"));
    c.buttonRow->layout()->addWidget(b);
    c.buttons.push_back(b);
    connect(b, &QToolButton::clicked, this, [onClick = std::move(onClick)] {
        if (onClick)
            onClick();
    });
    return b;
}

QString CategoryButtons::shownHint(const QToolButton& button)
{
    const auto key = button.property("key").value<QKeySequence>();
    if (key.isEmpty())
        return button.toolTip();
    return button.toolTip() + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')');
}

bool CategoryButtons::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QToolButton*>(watched);
    if (button && event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), shownHint(*button), button);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CategoryButtons::setCollapsed(int category, bool collapsed)
{
    Category& c = categories_.at(size_t(category));
    c.buttonRow->setVisible(!collapsed);
    c.header->setText((collapsed ? QStringLiteral("+ ") : QStringLiteral("\u2212 ")) + c.caption);
}

bool CategoryButtons::isCollapsed(int category) const
{
    return !categories_.at(size_t(category)).buttonRow->isVisibleTo(categories_.at(size_t(category)).box);
}

} // namespace QV::util
