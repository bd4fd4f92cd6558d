/*
 * Makes a row of menu buttons act as a menu bar by filtering every event in the application.
 * eventFilter sends window key and mouse presses to watchWindowKeys, which toggles keyboard mode
 * on F10 or a lone Alt. It sends events on a title's menu or its submenus to menuEvent, and key
 * presses on a focused title to titleKey while in keyboard mode. Switching menus takes two steps:
 * switchTo records the target and closes every popup, then onMenuHidden opens the target on the
 * next event-loop pass. m_openTitle, m_switchTo and m_selectFirstItem carry state between those
 * steps, and m_focusBefore holds where focus returns.
 */
#include "framework/bars/MenuBarNavigation.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

namespace desk {

namespace {

void closeOpenMenus()
{
    // Each pass closes the topmost popup, so a submenu and then its parent menu both close, at any
    // depth.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

bool opensMenu(int key)
{
    return key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Return || key == Qt::Key_Enter
           || key == Qt::Key_Space;
}

} // namespace

MenuBarNavigation::MenuBarNavigation(QWidget* bar, QWidget* window)
    : QObject(bar)
    , m_bar(bar)
    , m_window(window)
{
    // Filters the whole application: window keys reach the QWindow and menus are separate popups,
    // so a filter on the bar alone would see neither.
    qApp->installEventFilter(this);
}

void MenuBarNavigation::setItems(const QList<QToolButton*>& items)
{
    // Stored as guarded pointers, so a title deleted later reads as null, and the loops over
    // m_items skip it.
    m_items.clear();
    for (QToolButton* item : items)
        m_items << item;
}

bool MenuBarNavigation::eventFilter(QObject* watched, QEvent* event)
{
    // Any event type not listed returns false at once, which keeps the cost low for a filter that
    // sees every event.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
        // Presses on a QWindow are the window's own input; presses on widgets go on to the menu
        // and title checks below.
        if (watched->isWindowType())
            return watchWindowKeys(watched, event);
        break;
    case QEvent::ShortcutOverride:
        // A key that a shortcut takes never arrives as a key press: Alt was not alone.
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Alt)
            m_altAlone = false;
        return false;
    case QEvent::MouseMove:
        if (!m_openTitle)
            return false;   // the common case, cheaply
        break;
    case QEvent::Shortcut:
    case QEvent::FocusOut:
    case QEvent::Show:
    case QEvent::Hide:
        break;
    default:
        return false;
    }
    // A title's menu or any submenu under it goes to menuEvent; any other menu is no tool button
    // and is ignored below.
    if (auto* menu = qobject_cast<QMenu*>(watched); menu && isOwnMenu(menu))
        return menuEvent(menu, event);
    auto* title = qobject_cast<QToolButton*>(watched);
    if (!title || !m_items.contains(title))
        return false;
    // Titles take keys only in keyboard mode; otherwise a focused title behaves as an ordinary
    // button.
    if (event->type() == QEvent::KeyPress && m_keyboardMode)
        return titleKey(title, static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::Shortcut)
        m_selectFirstItem = true;   // its mnemonic with Alt: opened from the keyboard
    if (event->type() == QEvent::FocusOut && m_keyboardMode) {
        // The focus went elsewhere (a click, another window): nothing to give back.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Popup and menu-bar reasons come from this class's own moves (a menu opening, focus
        // stepping between titles), so they keep keyboard mode.
        if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason) {
            m_keyboardMode = false;
            m_focusBefore = nullptr;
        }
    }
    return false;
}

// The window's own input, once per key: F10 and Alt alone toggle keyboard navigation.
bool MenuBarNavigation::watchWindowKeys(QObject* watched, QEvent* event)
{
    // While a popup is open, keys belong to it, and a lone Alt it interrupted must not toggle on
    // release.
    if (!inWatchedWindow(watched) || QApplication::activePopupWidget()) {
        m_altAlone = false;
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        m_altAlone = false;
        leaveKeyboardMode();
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Alt itself is masked out, so only another held modifier marks the Alt as part of a chord.
    const bool otherModifiers = (key->modifiers() & ~Qt::AltModifier) != Qt::NoModifier;
    bool toggle = false;
    if (event->type() == QEvent::KeyPress) {
        const bool altAlone = key->key() == Qt::Key_Alt && !otherModifiers && !key->isAutoRepeat();
        // Auto-repeat of a held Alt keeps it lone; any other press clears it. Example: in Alt then
        // F, the F press clears the flag, so releasing Alt does nothing.
        m_altAlone = altAlone || (m_altAlone && key->isAutoRepeat());
        toggle = key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier;
    } else if (key->key() == Qt::Key_Alt && m_altAlone) {
        m_altAlone = false;
        toggle = true;
    }
    if (!toggle)
        return false;
    if (m_keyboardMode)
        leaveKeyboardMode();
    else
        enterKeyboardMode();
    // The toggling key is consumed, so widgets in the window do not also act on F10 or Alt.
    return true;
}

bool MenuBarNavigation::inWatchedWindow(QObject* receiver) const
{
    QWindow* window = qobject_cast<QWindow*>(receiver);
    // Climbs to the top-level window, so input on a child window counts too.
    while (window && window->parent())
        window = window->parent();
    return window && ((m_window && window == m_window->windowHandle()) || window == m_bar->window()->windowHandle());
}

void MenuBarNavigation::enterKeyboardMode()
{
    // From nullptr with step 1, neighbour gives the first visible, enabled title; with none,
    // keyboard mode does not start.
    QToolButton* first = neighbour(nullptr, 1);
    if (!first)
        return;
    m_focusBefore = QApplication::focusWidget();
    m_keyboardMode = true;
    // MenuBarFocusReason lets the FocusOut check in eventFilter tell this move apart from focus
    // taken elsewhere.
    first->setFocus(Qt::MenuBarFocusReason);
}

void MenuBarNavigation::leaveKeyboardMode()
{
    // Calls after the first do nothing, for example a click and then a chosen menu item.
    if (!m_keyboardMode)
        return;
    m_keyboardMode = false;
    // Copied and cleared first, so the state is settled before setFocus sends its focus events.
    const QPointer<QWidget> before = m_focusBefore;
    m_focusBefore = nullptr;
    // With nowhere to return to, a title still holding focus loses it; focus anywhere else is left
    // alone.
    if (before)
        before->setFocus(Qt::MenuBarFocusReason);
    else if (QWidget* focus = QApplication::focusWidget(); focus && m_items.contains(qobject_cast<QToolButton*>(focus)))
        focus->clearFocus();
}

bool MenuBarNavigation::titleKey(QToolButton* title, QKeyEvent* key)
{
    if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
        // Wraps round the ends; with no other usable title, the focus stays where it is, but the
        // key is still consumed.
        if (QToolButton* next = neighbour(title, key->key() == Qt::Key_Left ? -1 : 1))
            next->setFocus(Qt::MenuBarFocusReason);
        return true;
    }
    if (opensMenu(key->key())) {
        openMenu(title, true);
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        leaveKeyboardMode();
        return true;
    }
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    // Example: for a title "&File", pressing f gives text "f", matched as Alt+F against the
    // title's mnemonic.
    if (QToolButton* mnemonic = titleWithMnemonic(key->text())) {
        openMenu(mnemonic, true);
        return true;
    }
    return false;
}

bool MenuBarNavigation::menuEvent(QMenu* menu, QEvent* event)
{
    // Submenus get the mouse and key handling but never set or clear m_openTitle.
    const bool topMenu = titleOfMenu(menu);
    switch (event->type()) {
    case QEvent::Show:
        if (topMenu)
            onMenuShown(menu);
        return false;
    case QEvent::Hide:
        if (topMenu)
            onMenuHidden();
        return false;
    case QEvent::MouseMove: {
        // While a popup is open it gets the mouse, so moves over the bar arrive here and not at
        // the titles.
        QToolButton* title = titleAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        if (title && title != m_openTitle)
            switchTo(title, false);
        return false;
    }
    // WA_NoMouseReplay stops Qt from passing the closing click on to the title under the pointer.
    case QEvent::MouseButtonPress:
        // A click on the open menu's title closes it, and must not open it again.
        if (m_openTitle && titleAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()) == m_openTitle)
            menu->setAttribute(Qt::WA_NoMouseReplay);
        return false;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!m_openTitle || key->modifiers() != Qt::NoModifier)
            return false;
        // Left in a submenu is left to close that submenu; only in the top menu does it move to
        // the previous title.
        if (key->key() == Qt::Key_Left && topMenu) {
            switchTo(neighbour(m_openTitle, -1), true);
            return true;
        }
        const QAction* active = menu->activeAction();
        // Right opens the active item's enabled submenu when there is one; otherwise it moves to
        // the next title's menu.
        if (key->key() == Qt::Key_Right && !(active && active->menu() && active->isEnabled())) {
            switchTo(neighbour(m_openTitle, 1), true);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Opened by the bar itself, so that switching never stacks one menu's loop on another's.
void MenuBarNavigation::openMenu(QToolButton* title, bool fromKeyboard)
{
    QMenu* menu = title ? title->menu() : nullptr;
    if (!menu || !title->isEnabled())
        return;
    if (m_keyboardMode)
        title->setFocus(Qt::MenuBarFocusReason);
    m_selectFirstItem = fromKeyboard;
    // Held down while the menu is open; onMenuHidden releases it.
    title->setDown(true);
    const auto* toolBar = qobject_cast<const QToolBar*>(m_bar);
    // Example: on a vertical toolbar the menu opens at the title's top-right, (width, 0);
    // otherwise at its bottom-left, (0, height).
    const bool upright = toolBar && toolBar->orientation() == Qt::Vertical;
    menu->popup(title->mapToGlobal(upright ? QPoint(title->width(), 0) : QPoint(0, title->height())));
}

void MenuBarNavigation::switchTo(QToolButton* title, bool fromKeyboard)
{
    if (!title || title == m_openTitle)
        return;
    // Only recorded here; onMenuHidden opens it once the current menu has hidden.
    m_switchTo = title;
    m_selectFirstItem = fromKeyboard;
    closeOpenMenus();
}

void MenuBarNavigation::onMenuShown(QMenu* menu)
{
    // Set however the menu opened, through openMenu or the button's own click, so pointer
    // switching works either way.
    m_openTitle = titleOfMenu(menu);
    if (!m_selectFirstItem)
        return;
    m_selectFirstItem = false;
    // As the Down key would: the first item, without opening its submenu.
    QTimer::singleShot(0, menu, [menu] {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &down);
    });
}

void MenuBarNavigation::onMenuHidden()
{
    if (m_openTitle)
        m_openTitle->setDown(false);
    m_openTitle = nullptr;
    // The flag goes into the deferred call and is cleared now, so a menu opened by a click in
    // between does not select its first item.
    const bool fromKeyboard = m_selectFirstItem;
    m_selectFirstItem = false;
    QTimer::singleShot(0, this, [this, next = m_switchTo, fromKeyboard] {
        // The pointer left the title while the menu held it: no highlight stays behind.
        for (QToolButton* item : std::as_const(m_items)) {
            // No Leave arrived while the popup held the mouse, so underMouse can remain set with
            // the cursor elsewhere; it is cleared by hand.
            if (item && item->underMouse() && !item->rect().contains(item->mapFromGlobal(QCursor::pos()))) {
                item->setAttribute(Qt::WA_UnderMouse, false);
                item->update();
            }
        }
        if (next)
            openMenu(next, fromKeyboard);
    });
    m_switchTo = nullptr;
}

QToolButton* MenuBarNavigation::titleAt(const QPoint& global) const
{
    for (QToolButton* item : m_items) {
        if (item && item->isVisible() && QRect(item->mapToGlobal(QPoint()), item->size()).contains(global))
            return item;
    }
    return nullptr;
}

// The next usable title that way, round the end; from nowhere, the first.
QToolButton* MenuBarNavigation::neighbour(QToolButton* title, int step) const
{
    // With no titles, count is zero and the loop never runs, so no modulo by zero happens.
    const int count = int(m_items.size());
    // From nowhere, from is -step, so the first candidate is index 0 whichever way the step goes.
    const int from = title ? int(m_items.indexOf(title)) : -step;
    // The last try lands on the starting title, so a lone usable title is its own neighbour.
    for (int i = 1; i <= count; ++i) {
        // Example: count 4, from 0, step -1 gives (-1 % 4 + 4) % 4 = 3, the last title.
        QToolButton* candidate = m_items.value(((from + i * step) % count + count) % count);
        if (candidate && candidate->isVisible() && candidate->isEnabled())
            return candidate;
    }
    return nullptr;
}

QToolButton* MenuBarNavigation::titleWithMnemonic(const QString& text) const
{
    if (text.isEmpty())
        return nullptr;
    // Only the first character counts, upper-cased and paired with Alt, the form in which
    // QKeySequence::mnemonic returns a title's mnemonic.
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(text.at(0).toUpper().unicode())));
    for (QToolButton* item : m_items) {
        if (item && item->isVisible() && QKeySequence::mnemonic(item->text()) == pressed)
            return item;
    }
    return nullptr;
}

QToolButton* MenuBarNavigation::titleOfMenu(const QMenu* menu) const
{
    for (QToolButton* item : m_items) {
        if (item && item->menu() == menu)
            return item;
    }
    return nullptr;
}

// A title's menu or one of its submenus (a submenu is its menu's child).
bool MenuBarNavigation::isOwnMenu(const QMenu* menu) const
{
    // Walks up the QObject parents, so a submenu at any depth under a title's menu counts.
    for (const QObject* object = menu; object; object = object->parent()) {
        if (const auto* each = qobject_cast<const QMenu*>(object); each && titleOfMenu(each))
            return true;
    }
    return false;
}

} // namespace desk
