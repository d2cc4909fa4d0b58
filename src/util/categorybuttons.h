#pragma once
#include <QColor>
#include <QIcon>
#include <QKeySequence>
#include <QWidget>
#include <functional>
#include <vector>

class QToolButton;
class QHBoxLayout;

namespace QV::util {

// A bar of command buttons grouped in foldable categories, flowing left to
// right: each category has a coloured header with a plus/minus control.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Category {
        QWidget* box = nullptr;
        QToolButton* header = nullptr;
        QWidget* buttonRow = nullptr;
        QString caption;
        std::vector<QToolButton*> buttons;
    };
    std::vector<Category> categories_;
    QHBoxLayout* layout_ = nullptr;
};

} // namespace QV::util
