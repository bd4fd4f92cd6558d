/*
 * Manages a main window's toolbars: adopted toolbars pass their command requests to the route, and
 * user-defined ones take ids from a reserved range. Toolbars are found as direct CommandToolBar
 * children of the frame, so a toolbar reparented away drops out of every list at once. The menu
 * options set icon size, menu animation, shadows and screen tips.
 */
#include "framework/bars/ToolBarManager.h"

#include "framework/bars/MenuShadows.h"

#include <QApplication>
#include <QMainWindow>

namespace desk {

ToolBarManager::ToolBarManager(QMainWindow* frame)
    : QObject(frame)
    , m_frame(frame)
{
    // The fixed name lets of() find the manager among the frame's direct children.
    setObjectName(QStringLiteral("toolBarManager"));
    setMenuOptions(m_menuOptions);   // the defaults take effect from the start
}

ToolBarManager* ToolBarManager::of(const QWidget* frame)
{
    return frame ? frame->findChild<ToolBarManager*>(QStringLiteral("toolBarManager"), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

bool ToolBarManager::initUserToolbars(int firstId, int lastId)
{
    // Example: ids 100 to 109 make ten toolbars, refused if that exceeds maxUserToolbars; a
    // reversed range fails and the old range stays.
    if (lastId < firstId || lastId - firstId + 1 > maxUserToolbars)
        return false;
    m_firstUserId = firstId;
    m_lastUserId = lastId;
    return true;
}

void ToolBarManager::adopt(CommandToolBar* toolBar)
{
    connect(toolBar, &CommandToolBar::commandRequested, this, [this](int id) {
        if (m_route)
            m_route(id);
    });
}

void ToolBarManager::addToolBar(CommandToolBar* toolBar, Qt::ToolBarArea area)
{
    toolBar->markAsOriginal();
    m_frame->addToolBar(area, toolBar);
    adopt(toolBar);
}

QList<CommandToolBar*> ToolBarManager::toolBars() const
{
    return m_frame->findChildren<CommandToolBar*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<CommandToolBar*> ToolBarManager::userToolbars() const
{
    QList<CommandToolBar*> result;
    for (CommandToolBar* each : toolBars()) {
        if (each->isUserDefined())
            result << each;
    }
    // Sorted by id, so userToolbarByIndex counts in id order, not creation order.
    std::sort(result.begin(), result.end(),
              [](const CommandToolBar* a, const CommandToolBar* b) { return a->toolBarId() < b->toolBarId(); });
    return result;
}

CommandToolBar* ToolBarManager::userToolbarByIndex(int index) const
{
    const QList<CommandToolBar*> users = userToolbars();
    return index >= 0 && index < users.size() ? users[index] : nullptr;
}

CommandToolBar* ToolBarManager::toolBar(int id) const
{
    for (CommandToolBar* each : toolBars()) {
        if (each->toolBarId() == id)
            return each;
    }
    return nullptr;
}

int ToolBarManager::nextFreeUserId() const
{
    for (int id = m_firstUserId; id <= m_lastUserId; ++id) {
        if (!toolBar(id))
            return id;
    }
    return 0;
}

CommandToolBar* ToolBarManager::requestNewToolbar(const QString& name)
{
    const int id = nextFreeUserId();
    if (id == 0)
        return nullptr;
    // A create handler, when set, builds the toolbar instead of the manager.
    return m_createHandler ? m_createHandler(name, id) : createUserToolbar(name, id);
}

CommandToolBar* ToolBarManager::createUserToolbar(const QString& name, int id)
{
    // An id of 0 asks for the next free one; an id outside the range, or one already used, fails.
    if (id == 0)
        id = nextFreeUserId();
    if (id < m_firstUserId || id > m_lastUserId || toolBar(id))
        return nullptr;
    auto* created = new CommandToolBar(id, name, true, m_frame);
    m_frame->addToolBar(Qt::TopToolBarArea, created);
    adopt(created);
    created->show();
    emit toolbarCreated(created);
    return created;
}

bool ToolBarManager::deleteUserToolbar(CommandToolBar* toolBar)
{
    if (!toolBar || !toolBar->isUserDefined())
        return false;
    const int id = toolBar->toolBarId();
    m_frame->removeToolBar(toolBar);
    toolBar->setParent(nullptr);   // no longer listed, even before it is deleted
    toolBar->deleteLater();
    // The id was read earlier, and the signal is sent only once the toolbar is off the frame.
    emit toolbarDeleted(id);
    return true;
}

bool MenuOptions::operator==(const MenuOptions& o) const
{
    return recentlyUsedFirst == o.recentlyUsedFirst && fullMenusAfterDelay == o.fullMenusAfterDelay
           && largeIcons == o.largeIcons && screenTips == o.screenTips && shortcutsInTips == o.shortcutsInTips
           && menuAnimations == o.menuAnimations && menuShadows == o.menuShadows;
}

void ToolBarManager::setMenuOptions(const MenuOptions& options)
{
    m_menuOptions = options;
    // Icons are 32 pixels square when large, 16 otherwise, applied to the toolbars on the frame at
    // this moment.
    const int side = options.largeIcons ? 32 : 16;
    for (CommandToolBar* each : toolBars())
        each->setIconSize(QSize(side, side));
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, options.menuAnimations);
    MenuShadows::setEnabled(options.menuShadows);
    CommandToolBar::setScreenTips(options.screenTips, options.shortcutsInTips);
}

void ToolBarManager::renameToolbar(CommandToolBar* toolBar, const QString& name) { toolBar->setWindowTitle(name); }

} // namespace desk
