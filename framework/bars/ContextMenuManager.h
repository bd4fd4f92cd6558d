#pragma once

#include "framework/bars/PopupMenu.h"

#include <QMap>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace desk {

// Named popup menus that the program registers once (by the menu resource they come
// from) and shows anywhere by name.
class ContextMenuManager {
public:
    // Builds the popup's items into a new menu with the given parent.
    using Builder = std::function<QMenu*(QWidget* parent)>;

    static ContextMenuManager& instance();

    void addMenu(const QString& name, int resourceId, Builder builder);
    bool hasMenu(const QString& name) const { return m_menus.contains(name); }
    QStringList menuNames() const { return m_menus.keys(); }
    int resourceId(const QString& name) const { return m_menus.value(name).resourceId; }

    // Shows the named menu at the screen position; its commands go through the route.
    // Null when no such menu is registered.
    PopupMenu* showPopup(const QString& name, const QPoint& screenPos, QWidget* owner, PopupMenu::Route route);
    void clear() { m_menus.clear(); }

private:
    struct Entry {
        int resourceId = 0;
        Builder builder;
    };
    QMap<QString, Entry> m_menus;
};

} // namespace desk
