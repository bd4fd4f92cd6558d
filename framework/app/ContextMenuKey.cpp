/*
 * Gives Shift+F10 the Menu key's effect: an application-wide event filter watches key presses and
 * sends the focused widget a keyboard context-menu event.
 */
#include "framework/app/ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace desk {

ContextMenuKey::ContextMenuKey(QObject* application) : QObject(application)
{
    application->installEventFilter(this);
}

void ContextMenuKey::install()
{
    // A guarded pointer: if the filter dies with its application, a later call installs a new one.
    static QPointer<ContextMenuKey> installed;
    if (!installed && qApp)
        installed = new ContextMenuKey(qApp);
}

bool ContextMenuKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    QWidget* focused = QApplication::focusWidget();
    // The filter sees the key at each object it is delivered to, so acting only at the focused
    // widget sends one request.
    if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier || watched != focused
        || !focused->isEnabled())
        return false;
    // Where the toolkit puts a Menu key's request: the widget's text cursor, if it has one.
    const QPoint pos = focused->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, pos, focused->mapToGlobal(pos), key->modifiers());
    QApplication::sendEvent(focused, &request);
    return true;
}

} // namespace desk
