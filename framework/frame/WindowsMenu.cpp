/*
 * Fills each menu the watcher reports with the document windows and the windows-management item,
 * but only in a menu that holds the New Window command. The items added on one fill are remembered
 * per menu and removed on the next, so reopening a menu never stacks copies.
 */
#include "framework/frame/WindowsMenu.h"

#include "framework/core/CommandAction.h"
#include "framework/core/MenuWatcher.h"

#include <QMenu>
#include <QPointer>

namespace desk {

WindowsMenu::WindowsMenu(Source source, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_watcher(new MenuWatcher([this](QMenu* menu) { fill(menu); }, this))
{
}

void WindowsMenu::enableWindowsDialog(int commandId, const QString& menuText, bool showAlways)
{
    m_dialogCommand = commandId;
    m_dialogText = menuText;
    m_showAlways = showAlways;
}

void WindowsMenu::attachTo(QWidget* menuSource) { m_watcher->attachTo(menuSource); }

void WindowsMenu::fill(QMenu* menu)
{
    for (QAction* old : m_added.take(menu)) {
        menu->removeAction(old);
        // Deferred deletion keeps an action alive while its own triggered signal may still be
        // running.
        old->deleteLater();
    }
    bool windowMenu = false;
    for (const QAction* action : menu->actions())
        windowMenu |= commandIdOf(action) == newWindowCommand;
    if (!windowMenu)
        return;
    QList<QAction*> added;
    const QList<QWidget*> windows = m_source.windows ? m_source.windows() : QList<QWidget*>();
    QWidget* active = m_source.active ? m_source.active() : nullptr;
    if (!windows.isEmpty())
        added << menu->addSeparator();
    // Twelve open windows give items &1 to &9 plus the dialog item, since 12 exceeds
    // listedWindows.
    for (int i = 0; i < windows.size() && i < listedWindows; ++i) {
        // The guarded pointer makes a click on a window closed since the fill do nothing.
        const QPointer<QWidget> window = windows[i];
        QAction* item = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(window->windowTitle()));
        item->setCheckable(true);
        item->setChecked(window == active);
        connect(item, &QAction::triggered, this, [this, window] {
            if (window && m_source.activate)
                m_source.activate(window);
        });
        added << item;
    }
    if (m_dialogCommand != 0 && (m_showAlways || windows.size() > listedWindows)) {
        QAction* dialog = makeCommandAction(m_dialogCommand, m_dialogText, menu);
        menu->addAction(dialog);
        added << dialog;
    }
    m_added.insert(menu, added);
}

} // namespace desk
