/*
 * Builds a popup by copying a source menu's items, submenus recursively, into new command actions.
 * A chosen copy emits commandTriggered and, while the owner still exists, is passed to the route.
 */
#include "framework/bars/PopupMenu.h"

#include "framework/core/CommandAction.h"

namespace desk {

PopupMenu::PopupMenu(QWidget* owner, Route route)
    : QMenu(owner)
    , m_owner(owner)
    , m_route(std::move(route))
{
    // Deleted once closed, so callers must not keep the pointer after showing it.
    setAttribute(Qt::WA_DeleteOnClose);
}

PopupMenu* PopupMenu::create(const QMenu* source, QWidget* owner, Route route)
{
    if (!source || source->actions().isEmpty())
        return nullptr;
    auto* menu = new PopupMenu(owner, std::move(route));
    menu->copyItems(source, menu);
    return menu;
}

void PopupMenu::copyItems(const QMenu* source, QMenu* into)
{
    for (const QAction* item : source->actions()) {
        if (item->isSeparator()) {
            into->addSeparator();
        } else if (const QMenu* submenu = item->menu()) {
            copyItems(submenu, into->addMenu(item->icon(), item->text()));
        } else {
            const int id = commandIdOf(item);
            QAction* copy = makeCommandAction(id, item->text(), into);
            copy->setIcon(item->icon());
            copy->setEnabled(item->isEnabled());
            copy->setCheckable(item->isCheckable());
            copy->setChecked(item->isChecked());
            copy->setStatusTip(item->statusTip());
            into->addAction(copy);
            // The id is captured by value, so the source menu and its actions are not needed when
            // the item fires.
            connect(copy, &QAction::triggered, this, [this, id] {
                emit commandTriggered(id);
                if (m_route && m_owner)
                    m_route(id);
            });
        }
    }
}

void PopupMenu::showAt(const QPoint& screenPos)
{
    // Only exactly (-1, -1) uses the owner's corner; with no owner the menu shows at the given
    // point, even (-1, -1).
    if (screenPos != keyboardPosition() || !m_owner)
        return popup(screenPos);
    popup(m_owner->mapToGlobal(QPoint(0, 0)));
}

} // namespace desk
