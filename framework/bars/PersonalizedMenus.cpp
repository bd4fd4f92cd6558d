/*
 * Shortens each menu as it opens to its basic and recently used commands, plus an Expand item. The
 * MenuWatcher calls shorten, which hides the other commands and records them in m_hidden and the
 * Expand item in m_expanders. expand, run by hovering Expand, by the menu hiding or by the delay
 * timer, takes both entries out and shows everything again.
 */
#include "framework/bars/PersonalizedMenus.h"

#include "framework/bars/ToolBarManager.h"
#include "framework/core/CommandAction.h"
#include "framework/core/MenuWatcher.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace desk {

PersonalizedMenus::PersonalizedMenus(ToolBarManager* toolBars)
    : QObject(toolBars)
    , m_toolBars(toolBars)
    , m_watcher(new MenuWatcher([this](QMenu* menu) { shorten(menu); }, this))
    , m_delay(new QTimer(this))
{
    m_delay->setSingleShot(true);
}

void PersonalizedMenus::attachTo(QWidget* menuSource) { m_watcher->attachTo(menuSource); }

void PersonalizedMenus::shorten(QMenu* menu)
{
    // Undoes any earlier shortening first, so hidden actions are weighed again and no second
    // Expand item is added.
    expand(menu);
    const MenuOptions& options = m_toolBars->menuOptions();
    if (!options.recentlyUsedFirst)
        return;
    if (!m_followed.contains(menu)) {
        m_followed << menu;
        connect(menu, &QMenu::triggered, this, [this](QAction* action) { markUsed(commandIdOf(action)); });
        connect(menu, &QMenu::aboutToHide, this, [this, menu] { expand(menu); });
    }
    QList<QAction*> hidden;
    for (QAction* action : menu->actions()) {
        const int id = commandIdOf(action);
        // Actions whose id is not positive stay visible.
        if (id > 0 && action->isVisible() && !m_toolBars->isBasicCommand(id) && !m_recent.contains(id)) {
            action->setVisible(false);
            hidden << action;
        }
    }
    if (hidden.isEmpty())
        return;
    m_hidden.insert(menu, hidden);
    QAction* more = menu->addAction(tr("Expand"));
    more->setToolTip(tr("Show all commands"));
    connect(more, &QAction::hovered, this, [this, menu] { expand(menu); });
    m_expanders.insert(menu, more);
    if (options.fullMenusAfterDelay) {
        // One timer serves every menu: disconnecting drops the earlier menu's handler, so only the
        // latest menu expands.
        m_delay->disconnect();
        connect(m_delay, &QTimer::timeout, this, [this, menu = QPointer<QMenu>(menu)] {
            if (menu && menu->isVisible())
                expand(menu);
        });
        m_delay->start(fullMenuDelayMs);
    }
}

void PersonalizedMenus::expand(QMenu* menu)
{
    for (QAction* action : m_hidden.take(menu))
        action->setVisible(true);
    if (QAction* more = m_expanders.take(menu)) {
        menu->removeAction(more);
        more->deleteLater();
    }
}

} // namespace desk
