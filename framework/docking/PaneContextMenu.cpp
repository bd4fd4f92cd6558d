/*
 * Builds pane menus from the docking manager's panes and toolbars and shows them in two ways. An
 * event filter on the manager's frame catches context-menu requests over the docking areas and
 * pops up a self-deleting menu from createMenu. For menus attached through attachTo, a MenuWatcher
 * hands each menu to expandPlaceholder, which hides the placeholder item and inserts freshly
 * filled items before it. The inserted items are remembered per menu in m_inserted, so the next
 * pass removes them before adding new ones.
 */
#include "framework/docking/PaneContextMenu.h"

#include "framework/core/CommandAction.h"
#include "framework/docking/DockPane.h"
#include "framework/docking/DockingManager.h"

#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>

namespace desk {

// Parenting to the manager ties this object's lifetime to it.
PaneContextMenu::PaneContextMenu(DockingManager* manager, const Options& options)
    : QObject(manager)
    , m_manager(manager)
    , m_options(options)
    , m_watcher(new MenuWatcher([this](QMenu* menu) { expandPlaceholder(menu); }, this))
{
    manager->frame()->installEventFilter(this);
}

void PaneContextMenu::fill(QMenu* menu)
{
    if (!m_options.toolbarsOnly) {
        for (DockPane* pane : m_manager->panes()) {
            QAction* toggle = menu->addAction(pane->windowIcon(), pane->windowTitle());
            toggle->setCheckable(true);
            // An auto-hidden pane counts as shown here, even though its widget may be hidden.
            toggle->setChecked(pane->isAutoHidden() || !pane->isHidden());
            // The QPointer keeps a toggle from acting on a pane that has been deleted while the
            // menu still exists.
            connect(toggle, &QAction::toggled, m_manager, [this, pane = QPointer<DockPane>(pane)](bool on) {
                if (pane)
                    m_manager->showPane(pane, on, false, on);
            });
        }
    }
    for (QToolBar* bar : m_manager->toolBars()) {
        QAction* toggle = menu->addAction(bar->windowTitle());
        toggle->setCheckable(true);
        toggle->setChecked(!bar->isHidden());
        // Toolbar items switch visibility directly, with no manager involved.
        connect(toggle, &QAction::toggled, bar, &QToolBar::setVisible);
    }
    // With a command id of 0, neither the separator nor the customise item is added.
    if (m_options.customizeCommand == 0)
        return;
    menu->addSeparator();
    const QString label = m_options.customizeLabel.isEmpty() ? tr("Customize...") : m_options.customizeLabel;
    menu->addAction(makeCommandAction(m_options.customizeCommand, label, menu));
}

QMenu* PaneContextMenu::createMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    fill(menu);
    // The customise action is looked up again in the filled menu so that, in this menu only, it
    // also emits commandRequested.
    QAction* customize = m_options.customizeCommand ? findCommandAction(menu, m_options.customizeCommand) : nullptr;
    if (customize)
        connect(customize, &QAction::triggered, this, [this] { emit commandRequested(m_options.customizeCommand); });
    return menu;
}

bool PaneContextMenu::overDockingArea(const QPoint& framePos) const
{
    const QMainWindow* frame = m_manager->frame();
    const QWidget* central = frame->centralWidget();
    // The central widget's rectangle is mapped into frame coordinates. For example, with the
    // central widget at (200,60) and 400×300 in size, a click at (250,100) falls inside it and
    // gets no pane menu.
    if (central && QRect(central->mapTo(frame, QPoint(0, 0)), central->size()).contains(framePos))
        return false;
    const QWidget* bar = frame->menuWidget();
    // The menu bar is excluded as well; every other point of the frame counts as a docking area.
    return !(bar && bar->geometry().contains(framePos));
}

bool PaneContextMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_manager->frame() && event->type() == QEvent::ContextMenu) {
        auto* request = static_cast<QContextMenuEvent*>(event);
        // Returning false lets the frame handle the request as usual.
        if (!overDockingArea(request->pos()))
            return false;
        QMenu* menu = createMenu(m_manager->frame());
        // A new menu is built for every request, so its check marks are current, and it deletes
        // itself when closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(request->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PaneContextMenu::attachTo(QWidget* menuSource)
{
    // With no placeholder command set, nothing is watched.
    if (m_options.placeholderCommand != 0)
        m_watcher->attachTo(menuSource);
}

void PaneContextMenu::expandPlaceholder(QMenu* menu)
{
    // take removes the menu's entry and returns its list, or an empty one, so items from the
    // previous opening go before new ones are added.
    for (QAction* old : m_inserted.take(menu)) {
        menu->removeAction(old);
        old->deleteLater();
    }
    QAction* placeholder = nullptr;
    for (QAction* action : menu->actions()) {
        // If several actions carry the placeholder id, the last one becomes the anchor.
        if (commandIdOf(action) == m_options.placeholderCommand)
            placeholder = action;
    }
    if (!placeholder)
        return;
    // The placeholder is hidden rather than removed, so it is still there as the anchor the next
    // time the menu opens.
    placeholder->setVisible(false);
    // fill works on a menu, so the items are built in a temporary stack menu and then moved over.
    QMenu scratch;
    fill(&scratch);
    QList<QAction*> items = scratch.actions();
    for (QAction* item : items) {
        item->setParent(menu);   // outlives the scratch menu
        menu->insertAction(placeholder, item);
    }
    m_inserted.insert(menu, items);
}

} // namespace desk
