#pragma once
#include <QColor>
#include <QIcon>
#include <QKeySequence>
#include <QWidget>
#include <functional>
#include <vector>

class QToolButton;

namespace QV::util {

// A bar of command buttons grouped in foldable categories, flowing left to
// right: each category has a coloured header with a plus/minus control above
// its buttons. When the bar is too narrow, whole categories wrap to a new
// line, and a category wider than the bar wraps its own buttons.
class CategoryButtons : public QWidget {
    Q_OBJECT
public:
    explicit CategoryButtons(QWidget* parent = nullptr);

    int addCategory(const QString& caption, const QColor& headerColour);
    // key: the window's key for the same command, named after the hint when
    // the hint shows (the button's tool tip stays the hint alone).
    QToolButton* addButton(int category, const QString& caption, const QString& hint, const QIcon& icon,
                           std::function<void()> onClick, const QKeySequence& key = {});
    // The text shown when the pointer rests on a button.
    static QString shownHint(const QToolButton& button);
    void setCollapsed(int category, bool collapsed);
    bool isCollapsed(int category) const;
    int categoryCount() const { return int(categories_.size()); }
    QToolButton* header(int category) const { return categories_.at(size_t(category)).header; }
    const std::vector<QToolButton*>& buttons(int category) const { return categories_.at(size_t(category)).buttons; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The height the bar needs at its present width has changed.
    void heightNeeded(int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Category {
        QToolButton* header = nullptr;
        QString caption;
        bool collapsed = false;
        std::vector<QToolButton*> buttons;
    };
    // Lays the bar out for a width and returns the height it takes; places
    // the widgets only when asked to.
    int flow(int width, bool place) const;
    static int buttonWidth(const QToolButton* b);
    static int naturalWidth(const Category& c);
    void relayout();

    std::vector<Category> categories_;
    int lastHeight_ = -1;
};

} // namespace QV::util
