#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QWidget;

// Drives the X server's own pointer and keyboard through the XTest extension. Qt's
// drag-and-drop reads the server's events while a drag runs, so only input made this
// way takes part in a real drag; events posted to widgets do not.
class ServerPointer {
public:
    // False when the display lacks the extension.
    static bool available();

    static void moveTo(const QPoint& global);
    static void press();
    static void release();
    static void pressButton(unsigned button);
    static void releaseButton(unsigned button);
    static void keyDown(unsigned long keysym);
    static void keyUp(unsigned long keysym);

    // One step of a played sequence; false: not done yet, try again at the next turn.
    using Step = std::function<bool()>;

    // Runs the steps one after another, intervalMs apart, from the event loop: a drag's
    // own loop keeps them going while it blocks the caller.
    static void play(const QList<Step>& steps, int intervalMs = 60);
    static Step step(const std::function<void()>& action);
    // Steps that move the pointer from one point to another in small moves.
    static QList<Step> glide(const QPoint& from, const QPoint& to, int moves = 8);
    // A step that waits (at most about two seconds) until the condition holds, nudging the
    // pointer by a pixel about the point meanwhile: the server's last motion before a
    // pause may reach the application only with the next one.
    static Step until(const std::function<bool()>& condition, const QPoint& at);
    // A step that waits (at most about three seconds) until the condition holds.
    static Step waitFor(const std::function<bool()>& condition);
    // A step that presses a key with the modifier keys held and lets go of them all.
    static Step typeKey(unsigned long keysym, const QList<unsigned long>& modifiers = {});

    // Steps that move to the point (asked for when the steps run) and click there; nothing is
    // clicked when it gives no point.
    static QList<Step> click(const std::function<QPoint()>& where, unsigned button = 1);
    // Steps that choose an item as a user does with the pointer: they click the title on the
    // menu bar (the frame's dockable bar), then the item of each submenu on the way, and
    // finally the item. Titles are matched without their "&" and shortcut text.
    static QList<Step> chooseFromMenuBar(QWidget* menuBar, const QStringList& titles);
    // The same, in a menu that is already open or about to open (a context menu).
    static QList<Step> chooseFromMenu(const std::function<QMenu*()>& openMenu, const QStringList& titles);
};
