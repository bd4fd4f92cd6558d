#pragma once

#include <QMenu>
#include <QPointer>

#include <functional>

namespace desk {

// A popup menu shown at a screen position whose commands go to one given window
// instead of the frame. It copies the items of a source menu, so the source may be
// destroyed at once, and it frees itself when it closes.
class PopupMenu : public QMenu {
    Q_OBJECT
public:
    using Route = std::function<void(int commandId)>;

    // Null when the source has no items.
    static PopupMenu* create(const QMenu* source, QWidget* owner, Route route);

    QWidget* owner() const { return m_owner; }
    // Shows the menu with its top-left corner at the position, as given. (-1, -1), what a
    // context menu asked for from the keyboard carries, names no position: the menu then
    // shows at the owner window's top-left corner.
    void showAt(const QPoint& screenPos);
    static constexpr QPoint keyboardPosition() { return QPoint(-1, -1); }

signals:
    void commandTriggered(int commandId);

private:
    PopupMenu(QWidget* owner, Route route);
    void copyItems(const QMenu* source, QMenu* into);

    QPointer<QWidget> m_owner;
    Route m_route;
};

} // namespace desk
