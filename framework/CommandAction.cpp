/*
 * Tags QActions with an integer command id stored in a dynamic property. It also finds an action
 * by id in a menu tree, testing each action before its submenu, depth first.
 */
#include "framework/CommandAction.h"

#include <QAction>
#include <QMenu>

namespace desk {

namespace {
const char* const commandIdProperty = "fwCommandId";
}

int commandIdOf(const QAction* action)
{
    // A null action, or one that was never tagged, yields 0, so id 0 cannot be told apart from no
    // id.
    return action ? action->property(commandIdProperty).toInt() : 0;
}

void setCommandId(QAction* action, int id) { action->setProperty(commandIdProperty, id); }

QAction* makeCommandAction(int id, const QString& text, QObject* parent)
{
    auto* action = new QAction(text, parent);
    setCommandId(action, id);
    return action;
}

QAction* findCommandAction(const QMenu* menu, int id)
{
    for (QAction* action : menu->actions()) {
        if (commandIdOf(action) == id)
            return action;
        if (action->menu()) {
            if (QAction* found = findCommandAction(action->menu(), id))
                return found;
        }
    }
    return nullptr;
}

} // namespace desk
