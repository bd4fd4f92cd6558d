/*
 * Keeps named context-menu builders in one process-wide registry, and on request builds the named
 * menu, wraps it as a popup for the owner and shows it.
 */
#include "framework/bars/ContextMenuManager.h"

#include <QMenu>

#include <memory>

namespace desk {

ContextMenuManager& ContextMenuManager::instance()
{
    static ContextMenuManager manager;
    return manager;
}

void ContextMenuManager::addMenu(const QString& name, int resourceId, Builder builder)
{
    m_menus.insert(name, Entry{resourceId, std::move(builder)});
}

PopupMenu* ContextMenuManager::showPopup(const QString& name, const QPoint& screenPos, QWidget* owner,
                                         PopupMenu::Route route)
{
    const auto found = m_menus.find(name);
    if (found == m_menus.end() || !found->builder)
        return nullptr;
    // The built menu serves only as the popup's source and is deleted on return; an unknown name
    // yields null.
    const std::unique_ptr<QMenu> source(found->builder(nullptr));
    PopupMenu* popup = PopupMenu::create(source.get(), owner, std::move(route));
    if (popup)
        popup->showAt(screenPos);
    return popup;
}

} // namespace desk
