#pragma once

#include <QString>

class QAction;
class QMenu;
class QObject;

namespace desk {

// Menu and toolbar actions carry the numeric id of the command they send.
int commandIdOf(const QAction* action);
void setCommandId(QAction* action, int id);
QAction* makeCommandAction(int id, const QString& text, QObject* parent);

// The first action with this id in the menu or its submenus, or null.
QAction* findCommandAction(const QMenu* menu, int id);

} // namespace desk
