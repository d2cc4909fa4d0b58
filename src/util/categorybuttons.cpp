/*
 * A panel of tool buttons grouped under collapsible header buttons and laid out by hand in a
 * wrapping flow. addCategory and addButton create child buttons and then relayout. Clicking a
 * header toggles its category's collapsed state. flow() computes the geometry and optionally
 * applies it, and heightForWidth, sizeHint and minimumSizeHint reuse it without placing anything.
 * relayout emits heightNeeded only when the computed height changes, and buttons with a key get an
 * event filter that adds the key to their tooltip.
 */
#include "util/categorybuttons.h"

#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>

namespace QV::util {

namespace {
// These are pixel sizes: Margin surrounds the whole panel, CategoryGap separates categories
// horizontally and lines vertically, and ButtonGap separates buttons within a category and its
// header from its buttons.
constexpr int Margin = 1;
constexpr int CategoryGap = 2;
constexpr int ButtonGap = 1;
constexpr int HeaderHeight = 16;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 32;
} // namespace

CategoryButtons::CategoryButtons(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int CategoryButtons::addCategory(const QString& caption, const QColor& headerColour)
{
    Category c;
    c.caption = caption;
    c.header = new QToolButton(this);
    c.header->setAutoRaise(true);
    c.header->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid #c8c0d8; font-weight: bold;"
                                           " text-align: left; padding: 0 3px; }")
                                .arg(headerColour.name()));
    const int index = int(categories_.size());
    categories_.push_back(c);
    // The lambda captures the index, not a reference, because later push_backs may reallocate the
    // vector.
    connect(c.header, &QToolButton::clicked, this, [this, index] { setCollapsed(index, !isCollapsed(index)); });
    // This writes the header caption with its expanded prefix and lays the panel out; each new
    // category starts expanded.
    setCollapsed(index, false);
    return index;
}

QToolButton* CategoryButtons::addButton(int category, const QString& caption, const QString& hint, const QIcon& icon,
                                        std::function<void()> onClick, const QKeySequence& key)
{
    Category& c = categories_.at(size_t(category));
    auto* b = new QToolButton(this);
    b->setText(caption);
    b->setToolTip(hint);
    if (!key.isEmpty()) {
        // The key is kept as a dynamic property so that shownHint can read it back when the
        // tooltip event arrives.
        b->setProperty("key", key);
        b->installEventFilter(this);
    }
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setStyleSheet(QStringLiteral(
        "QToolButton { font-weight: bold; border: 1px solid #d8d4c0;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 rgb(247,246,238)); }"
        "QToolButton:hover, QToolButton:pressed { background: rgb(229,226,203); }"));
    b->setVisible(!c.collapsed);
    c.buttons.push_back(b);
    // The callback is moved into the lambda, and an empty function makes the click do nothing.
    connect(b, &QToolButton::clicked, this, [onClick = std::move(onClick)] {
        if (onClick)
            onClick();
    });
    relayout();
    return b;
}

void CategoryButtons::setCollapsed(int category, bool collapsed)
{
    Category& c = categories_.at(size_t(category));
    c.collapsed = collapsed;
    for (QToolButton* b : c.buttons)
        b->setVisible(!collapsed);
    c.header->setText((collapsed ? QStringLiteral("+ ") : QStringLiteral("\u2212 ")) + c.caption);
    relayout();
}

QString CategoryButtons::shownHint(const QToolButton& button)
{
    const auto key = button.property("key").value<QKeySequence>();
    if (key.isEmpty())
        return button.toolTip();
    // For example, tooltip "Open" with key Ctrl+O shows as "Open (Ctrl+O)", spelled in the
    // platform's native key text.
    return button.toolTip() + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')');
}

bool CategoryButtons::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QToolButton*>(watched);
    if (button && event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), shownHint(*button), button);
        // Returning true stops the default tooltip, which would show only the plain hint.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool CategoryButtons::isCollapsed(int category) const { return categories_.at(size_t(category)).collapsed; }

int CategoryButtons::buttonWidth(const QToolButton* b)
{
    // 75 pixels, unless the caption in the desktop's font needs more.
    return std::max(ButtonWidth, b->sizeHint().width());
}

int CategoryButtons::naturalWidth(const Category& c)
{
    int w = 0;
    if (!c.collapsed)
        for (const QToolButton* b : c.buttons)
            w += buttonWidth(b) + ButtonGap;
    // Subtracting one ButtonGap removes the gap after the last button. A collapsed or empty
    // category gives w - ButtonGap < 0, so the header's width wins.
    return std::max(w - ButtonGap, c.header->sizeHint().width());
}

int CategoryButtons::flow(int width, bool place) const
{
    // The available width is at least 1, so a zero or tiny width still produces a layout.
    const int avail = std::max(width - 2 * Margin, 1);
    int x = Margin;
    int y = Margin;
    int lineHeight = 0;
    for (const Category& c : categories_) {
        // The whole category on this line, else on a new one; one that is
        // wider than the bar wraps its own buttons.
        const int natural = naturalWidth(c);
        // A category wraps only when something already sits on the line. The first category on a
        // line stays there even if it is wider than the panel.
        if (x > Margin && x + natural > Margin + avail) {
            x = Margin;
            y += lineHeight + CategoryGap;
            lineHeight = 0;
        }
        const int room = Margin + avail - x;
        int bx = 0;
        int by = HeaderHeight + ButtonGap;
        int used = 0;
        const int n = c.collapsed ? 0 : int(c.buttons.size());
        for (int i = 0; i < n; ++i) {
            QToolButton* b = c.buttons[size_t(i)];
            const int bw = buttonWidth(b);
            // Buttons wrap within the category's remaining room. For example, with room 150 and
            // buttons 75 wide, the first goes at bx 0 and the second at 76 (ends at 151 > 150), so
            // the second starts a new row.
            if (bx > 0 && bx + bw > room) {
                bx = 0;
                by += ButtonHeight + ButtonGap;
            }
            if (place)
                b->setGeometry(x + bx, y + by, bw, ButtonHeight);
            used = std::max(used, bx + bw);
            bx += bw + ButtonGap;
        }
        // The header spans the widest row of buttons, or its own wanted width clipped to the
        // remaining room.
        const int w = std::max(used, std::min(c.header->sizeHint().width(), room));
        // For example, buttons in two rows give by = 17 + 33 = 50 and h = 50 + 32 = 82.
        const int h = n == 0 ? HeaderHeight : by + ButtonHeight;
        if (place)
            c.header->setGeometry(x, y, w, HeaderHeight);
        lineHeight = std::max(lineHeight, h);
        x += w + CategoryGap;
    }
    return y + lineHeight + Margin;
}

int CategoryButtons::heightForWidth(int width) const { return flow(width, false); }

QSize CategoryButtons::sizeHint() const
{
    // Every category on one line.
    int w = 2 * Margin - CategoryGap;
    // The start value 2*Margin - CategoryGap cancels the gap added after the last category.
    for (const Category& c : categories_)
        w += naturalWidth(c) + CategoryGap;
    w = std::max(w, 2 * Margin + ButtonWidth);
    return {w, heightForWidth(w)};
}

QSize CategoryButtons::minimumSizeHint() const
{
    // The narrowest width still fits the widest single button, since categories and their buttons
    // wrap down to one per line.
    int w = ButtonWidth;
    for (const Category& c : categories_)
        for (const QToolButton* b : c.buttons)
            w = std::max(w, buttonWidth(b));
    w += 2 * Margin;
    return {w, heightForWidth(w)};
}

void CategoryButtons::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    relayout();
}

void CategoryButtons::relayout()
{
    const int h = flow(width(), true);
    // Geometry is updated and the signal sent only on a real change, so resizes that keep the same
    // height cause no further layout requests.
    if (h != lastHeight_) {
        lastHeight_ = h;
        updateGeometry();
        emit heightNeeded(h);
    }
}

} // namespace QV::util
