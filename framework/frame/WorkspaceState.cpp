/*
 * Writes the frame's workspace into one settings group and reads it back. save clears the group,
 * then stores geometry, user toolbars, auto-hidden panes, the main-window state, menu options and
 * keyboard and menu customisation; each helper skips its part when the frame has no such manager.
 * restore needs the Layout key. It rebuilds toolbars and options before placing the window and
 * applying the state, then auto-hides panes again. Its result is true only when both geometry and
 * state were accepted.
 */
#include "framework/frame/WorkspaceState.h"

#include "framework/bars/CustomMenus.h"
#include "framework/bars/KeyboardManager.h"
#include "framework/bars/ToolBarImages.h"
#include "framework/bars/ToolBarManager.h"
#include "framework/docking/DockPane.h"
#include "framework/docking/DockingManager.h"

#include <QMainWindow>
#include <QSettings>

namespace desk {

namespace {
// Passed to both saveState and restoreState; restoreState rejects a layout stored under another
// version, so raising this number discards old layouts.
const int layoutVersion = 1;

// A restored button shows its user image again when the images are there.
ToolBarCommand withUserImage(ToolBarCommand command, const ToolBarImages* images)
{
    // An index outside the current image list is dropped: userImage 5 with three images gives -1,
    // and the button keeps the icon it was read with.
    if (command.userImage >= 0 && images && command.userImage < images->count())
        command.icon = images->icon(command.userImage);
    else
        command.userImage = -1;
    return command;
}
}

WorkspaceState::WorkspaceState(QMainWindow* frame, const QString& section)
    : m_frame(frame)
    , m_section(section)
{
}

void WorkspaceState::save(QSettings& settings) const
{
    settings.beginGroup(m_section);
    // An empty key removes every entry of the current group, so entries that are no longer written
    // do not linger.
    settings.remove(QString());
    settings.setValue(QStringLiteral("Geometry"), m_frame->saveGeometry());
    saveToolbars(settings);
    saveAutoHidden(settings);
    // Auto-hidden panes float while they are tucked away: store the layout as docked.
    settings.setValue(QStringLiteral("Layout"), m_frame->saveState(layoutVersion));
    saveMenuOptions(settings);
    if (const KeyboardManager* keyboard = KeyboardManager::of(m_frame))
        keyboard->save(settings);
    if (const CustomMenus* menus = CustomMenus::of(m_frame))
        menus->save(settings);
    settings.endGroup();
}

bool WorkspaceState::restore(QSettings& settings) const
{
    settings.beginGroup(m_section);
    // Without a saved layout nothing is applied, and the group is closed before returning.
    if (!settings.contains(QStringLiteral("Layout"))) {
        settings.endGroup();
        return false;
    }
    // Toolbars first: the layout can only place toolbars that exist.
    restoreToolbars(settings);
    restoreMenuOptions(settings);
    if (KeyboardManager* keyboard = KeyboardManager::of(m_frame))
        keyboard->load(settings);
    if (CustomMenus* menus = CustomMenus::of(m_frame))
        menus->load(settings);
    // Geometry and state are both attempted even if one fails, so a partial restore stays in
    // effect.
    const bool placed = m_frame->restoreGeometry(settings.value(QStringLiteral("Geometry")).toByteArray());
    const bool laidOut = m_frame->restoreState(settings.value(QStringLiteral("Layout")).toByteArray(), layoutVersion);
    // Auto-hiding comes after restoreState, which places these panes as docked.
    restoreAutoHidden(settings);
    settings.endGroup();
    return placed && laidOut;
}

void WorkspaceState::saveToolbars(QSettings& settings) const
{
    const ToolBarManager* toolBars = ToolBarManager::of(m_frame);
    if (!toolBars)
        return;
    // Each user toolbar becomes one array element holding its id, title and buttons as profile
    // text.
    settings.beginWriteArray(QStringLiteral("UserToolbars"));
    int index = 0;
    for (const CommandToolBar* bar : toolBars->userToolbars()) {
        settings.setArrayIndex(index++);
        settings.setValue(QStringLiteral("Id"), bar->toolBarId());
        settings.setValue(QStringLiteral("Name"), bar->windowTitle());
        QStringList buttons;
        for (const ToolBarCommand& command : bar->commands())
            buttons << CommandToolBar::toProfileText(command);
        settings.setValue(QStringLiteral("Buttons"), buttons);
    }
    settings.endArray();
}

void WorkspaceState::restoreToolbars(QSettings& settings) const
{
    ToolBarManager* toolBars = ToolBarManager::of(m_frame);
    if (!toolBars)
        return;
    const int count = settings.beginReadArray(QStringLiteral("UserToolbars"));
    // At most maxUserToolbars entries are read, and extra ones in the profile are ignored.
    for (int i = 0; i < count && i < ToolBarManager::maxUserToolbars; ++i) {
        settings.setArrayIndex(i);
        const int id = settings.value(QStringLiteral("Id")).toInt();
        // A second entry with an id already created here is skipped, since toolBar(id) then finds
        // the first one.
        if (id < toolBars->firstUserId() || id > toolBars->lastUserId() || toolBars->toolBar(id))
            continue;   // outside the reserved range now: leave it out
        CommandToolBar* bar = toolBars->createUserToolbar(settings.value(QStringLiteral("Name")).toString(), id);
        // A toolbar the manager declines to create is skipped along with its buttons.
        if (!bar)
            continue;
        QList<ToolBarCommand> commands;
        for (const QString& button : settings.value(QStringLiteral("Buttons")).toStringList())
            commands << withUserImage(CommandToolBar::fromProfileText(button), toolBars->userImages());
        bar->setCommands(commands);
    }
    settings.endArray();
}

void WorkspaceState::saveAutoHidden(QSettings& settings) const
{
    const DockingManager* docking = DockingManager::of(m_frame);
    if (!docking)
        return;
    QStringList hidden;
    for (DockPane* pane : docking->panes()) {
        // Each entry is id:side, with the side as the integer of Qt::DockWidgetArea, so pane 3
        // auto-hidden on the left is written as 3:1.
        if (pane->isAutoHidden())
            hidden << QStringLiteral("%1:%2").arg(pane->paneId()).arg(int(docking->autoHideSide(pane)));
    }
    settings.setValue(QStringLiteral("AutoHidden"), hidden);
}

void WorkspaceState::restoreAutoHidden(QSettings& settings) const
{
    DockingManager* docking = DockingManager::of(m_frame);
    if (!docking)
        return;
    for (const QString& entry : settings.value(QStringLiteral("AutoHidden")).toStringList()) {
        DockPane* pane = docking->pane(entry.section(QLatin1Char(':'), 0, 0).toInt());
        const auto side = Qt::DockWidgetArea(entry.section(QLatin1Char(':'), 1, 1).toInt());
        // Unknown ids and panes that are already auto-hidden are left as they are.
        if (!pane || pane->isAutoHidden())
            continue;
        pane->setSide(side);
        // The pane is docked on its saved side before auto-hide is switched on for it.
        docking->dockPane(pane, side);
        docking->setAutoHide(pane, true);
    }
}

void WorkspaceState::saveMenuOptions(QSettings& settings) const
{
    const ToolBarManager* toolBars = ToolBarManager::of(m_frame);
    if (!toolBars)
        return;
    const MenuOptions& o = toolBars->menuOptions();
    settings.beginGroup(QStringLiteral("Menus"));
    settings.setValue(QStringLiteral("RecentlyUsedFirst"), o.recentlyUsedFirst);
    settings.setValue(QStringLiteral("FullMenusAfterDelay"), o.fullMenusAfterDelay);
    settings.setValue(QStringLiteral("LargeIcons"), o.largeIcons);
    settings.setValue(QStringLiteral("ScreenTips"), o.screenTips);
    settings.setValue(QStringLiteral("ShortcutsInTips"), o.shortcutsInTips);
    settings.setValue(QStringLiteral("Animations"), o.menuAnimations);
    settings.setValue(QStringLiteral("Shadows"), o.menuShadows);
    settings.endGroup();
}

void WorkspaceState::restoreMenuOptions(QSettings& settings) const
{
    ToolBarManager* toolBars = ToolBarManager::of(m_frame);
    if (!toolBars)
        return;
    MenuOptions o = toolBars->menuOptions();
    settings.beginGroup(QStringLiteral("Menus"));
    // Each key falls back to the current option, so a profile missing a key leaves that option
    // unchanged.
    o.recentlyUsedFirst = settings.value(QStringLiteral("RecentlyUsedFirst"), o.recentlyUsedFirst).toBool();
    o.fullMenusAfterDelay = settings.value(QStringLiteral("FullMenusAfterDelay"), o.fullMenusAfterDelay).toBool();
    o.largeIcons = settings.value(QStringLiteral("LargeIcons"), o.largeIcons).toBool();
    o.screenTips = settings.value(QStringLiteral("ScreenTips"), o.screenTips).toBool();
    o.shortcutsInTips = settings.value(QStringLiteral("ShortcutsInTips"), o.shortcutsInTips).toBool();
    o.menuAnimations = settings.value(QStringLiteral("Animations"), o.menuAnimations).toBool();
    o.menuShadows = settings.value(QStringLiteral("Shadows"), o.menuShadows).toBool();
    settings.endGroup();
    // The options are written back in one call after all keys are read.
    toolBars->setMenuOptions(o);
}

} // namespace desk
