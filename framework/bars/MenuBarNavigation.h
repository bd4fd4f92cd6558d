#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QMenu;
class QToolButton;
class QWidget;

namespace desk {

// Makes a row of menu buttons behave like a menu bar. While one of their menus is open, the
// pointer on another title, or Left and Right, switch to that title's menu. F10 or Alt pressed
// alone select the first title; then Left and Right move between titles, Down, Up, Enter,
// Space or a title's mnemonic open its menu, and Esc, F10, Alt or a click elsewhere give the
// keyboard back to where it was. A menu opened from the keyboard starts on its first item, and
// a title is not left highlighted once its menu has closed.
class MenuBarNavigation : public QObject {
    Q_OBJECT
public:
    // The window's keys are watched: F10 and Alt reach the bar from anywhere in it.
    MenuBarNavigation(QWidget* bar, QWidget* window);

    // The titles, in order; they are rebuilt when the menus change.
    void setItems(const QList<QToolButton*>& items);
    // A menu item was chosen: the keyboard goes back before the command runs.
    void leaveKeyboardMode();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inWatchedWindow(QObject* receiver) const;
    bool watchWindowKeys(QObject* watched, QEvent* event);
    bool titleKey(QToolButton* title, QKeyEvent* key);
    bool menuEvent(QMenu* menu, QEvent* event);
    void enterKeyboardMode();
    void openMenu(QToolButton* title, bool fromKeyboard);
    void switchTo(QToolButton* title, bool fromKeyboard);
    void onMenuShown(QMenu* menu);
    void onMenuHidden();
    QToolButton* titleAt(const QPoint& global) const;
    QToolButton* neighbour(QToolButton* title, int step) const;
    QToolButton* titleWithMnemonic(const QString& text) const;
    QToolButton* titleOfMenu(const QMenu* menu) const;
    bool isOwnMenu(const QMenu* menu) const;

    QWidget* m_bar;
    QPointer<QWidget> m_window;
    QList<QPointer<QToolButton>> m_items;
    QPointer<QToolButton> m_openTitle;
    QPointer<QToolButton> m_switchTo;
    QPointer<QWidget> m_focusBefore;
    bool m_keyboardMode = false;
    bool m_selectFirstItem = false;
    bool m_altAlone = false;
};

} // namespace desk
