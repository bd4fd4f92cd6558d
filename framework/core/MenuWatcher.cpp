/*
 * Hooks aboutToShow on every submenu under the attached widgets and passes the menu that is about
 * to show to the callback. attachTo scans a source at once. The event filter rescans a source
 * after actions are added to it or changed.
 */
#include "framework/core/MenuWatcher.h"

#include <QEvent>
#include <QMenu>
#include <QTimer>

namespace desk {

MenuWatcher::MenuWatcher(Callback callback, QObject* parent)
    : QObject(parent)
    , m_callback(std::move(callback))
{
}

void MenuWatcher::attachTo(QWidget* menuSource)
{
    m_sources << menuSource;
    menuSource->installEventFilter(this);
    // Submenus present now are hooked immediately; later ones are hooked through the filter.
    scan(menuSource);
}

bool MenuWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged) {
        // Menus change as documents are activated: look at them again once they are filled.
        for (const QPointer<QWidget>& source : std::as_const(m_sources)) {
            // The rescan is queued on the event loop so that it sees the finished action list. The
            // QPointer check skips sources destroyed in the meantime.
            if (source == watched)
                QTimer::singleShot(0, this, [this, source] {
                    if (source)
                        scan(source);
                });
        }
    }
    return QObject::eventFilter(watched, event);
}

void MenuWatcher::scan(QWidget* menuOwner)
{
    for (QAction* action : menuOwner->actions()) {
        QMenu* submenu = action->menu();
        if (!submenu)
            continue;
        // Each menu is connected only once, so rescans do not make the callback fire several times
        // per show.
        if (!m_watchedMenus.contains(submenu)) {
            m_watchedMenus << submenu;
            connect(submenu, &QMenu::aboutToShow, this, [this, submenu] { m_callback(submenu); });
        }
        // The recursion reaches nested submenus at any depth.
        scan(submenu);
    }
}

} // namespace desk
