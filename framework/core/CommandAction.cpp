#include "framework/core/CommandAction.h"

#include "framework/core/Resources.h"

#include <QAction>
#include <QMenu>

namespace desk {

// The same id the resource menus give their items, so that the frame routes and
// updates these actions like its own.
int commandIdOf(const QAction* action) { return Resources::commandIdOf(action); }

void setCommandId(QAction* action, int id) { Resources::setCommandIdOf(action, id); }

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
