/*
 * Sends synthetic pointer and key input through the X server's XTest extension and plays timed
 * sequences of steps. A step is retried from single-shot timers until it returns true, and only
 * then is the next step scheduled. The timers fire in whatever event loop is running, so a
 * sequence keeps going inside a drag's or a menu's nested loop. Menu choices are built from click
 * steps whose target points are computed only when they run and handed to later steps through
 * shared pointers.
 */
#include "ServerPointer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

Display* display()
{
    // nullptr when the application is not running on X11; available() checks for this.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// XFlush sends the queued request at once, so the fake event reaches the server before the next
// timed step.
void done(Display* d) { XFlush(d); }

QString plainTitle(QString text)
{
    // "&Open...\tCtrl+O" becomes "Open...".
    return text.remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
}

QAction* itemTitled(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        // Hidden items are skipped, and the first visible match wins.
        if (action->isVisible() && plainTitle(action->text()) == title)
            return action;
    }
    return nullptr;
}

bool shown(const QPointer<QMenu>& menu) { return menu && menu->isVisible(); }

void runFrom(const QList<ServerPointer::Step>& steps, int index, int intervalMs)
{
    if (index >= steps.size())
        return;
    QTimer::singleShot(intervalMs, qApp, [steps, index, intervalMs] {
        // Each timer captures its own copy of the list. A step that returns false is tried again
        // at the same index after another interval; for example, three steps that all return true
        // at once finish after about 180 ms at the default 60 ms.
        runFrom(steps, steps[index]() ? index + 1 : index, intervalMs);
    });
}

} // namespace

bool ServerPointer::available()
{
    Display* d = display();
    int event = 0, error = 0, major = 0, minor = 0;
    return d && XTestQueryExtension(d, &event, &error, &major, &minor);
}

void ServerPointer::moveTo(const QPoint& global)
{
    Display* d = display();
    // Screen -1 makes XTest use the current screen.
    XTestFakeMotionEvent(d, -1, global.x(), global.y(), CurrentTime);
    done(d);
}

void ServerPointer::press() { pressButton(1); }

void ServerPointer::release() { releaseButton(1); }

void ServerPointer::pressButton(unsigned button)
{
    Display* d = display();
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    done(d);
}

void ServerPointer::releaseButton(unsigned button)
{
    Display* d = display();
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    done(d);
}

void ServerPointer::keyDown(unsigned long keysym)
{
    Display* d = display();
    // The keysym is turned into a keycode for the keyboard mapping currently loaded.
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, keysym), True, CurrentTime);
    done(d);
}

void ServerPointer::keyUp(unsigned long keysym)
{
    Display* d = display();
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, keysym), False, CurrentTime);
    done(d);
}

void ServerPointer::play(const QList<Step>& steps, int intervalMs) { runFrom(steps, 0, intervalMs); }

ServerPointer::Step ServerPointer::step(const std::function<void()>& action)
{
    return [action] {
        action();
        return true;
    };
}

QList<ServerPointer::Step> ServerPointer::glide(const QPoint& from, const QPoint& to, int moves)
{
    QList<Step> steps;
    for (int i = 1; i <= moves; ++i) {
        // Points run from the first move to the last and end exactly at to: from (0,0) to (80,0)
        // in 8 moves gives (10,0), (20,0), …, (80,0).
        const QPoint at = from + (to - from) * i / moves;
        steps << step([at] { moveTo(at); });
    }
    return steps;
}

ServerPointer::Step ServerPointer::until(const std::function<bool()>& condition, const QPoint& at)
{
    return [condition, at, tries = 0]() mutable {
        // The step gives up and reports done after 30 failed checks. Nudges alternate between +1
        // and +0 pixels in x (tries 1 → +1, tries 2 → +0), so every retry is a real motion.
        if (condition() || ++tries > 30)
            return true;
        moveTo(at + QPoint(tries % 2, 0));
        return false;
    };
}

ServerPointer::Step ServerPointer::waitFor(const std::function<bool()>& condition)
{
    // The step reports done after 50 failed checks whether or not the condition holds; at 60 ms
    // apart that is about three seconds.
    return [condition, tries = 0]() mutable { return condition() || ++tries > 50; };
}

ServerPointer::Step ServerPointer::typeKey(unsigned long keysym, const QList<unsigned long>& modifiers)
{
    return step([keysym, modifiers] {
        // Modifiers are pressed in order and released in reverse order after the key.
        for (unsigned long modifier : modifiers)
            keyDown(modifier);
        keyDown(keysym);
        keyUp(keysym);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            keyUp(*it);
    });
}

QList<ServerPointer::Step> ServerPointer::click(const std::function<QPoint()>& where, unsigned button)
{
    // The shared optional carries the point found by the first step to the three later ones.
    auto at = std::make_shared<std::optional<QPoint>>();
    const auto whenFound = [at](const std::function<void()>& action) {
        return step([at, action] {
            if (*at)
                action();
        });
    };
    return {step([where, at] {
                const QPoint point = where();
                // A null point keeps any point found earlier; if none is ever found, the later
                // steps do nothing. QPoint(0, 0) is null, so a target at the global origin counts
                // as not found.
                if (!point.isNull())
                    *at = point;
                if (*at)
                    moveTo(**at);
            }),
            // A menu takes no notice of the first motion after the pointer entered it.
            whenFound([at] { moveTo(**at + QPoint(1, 0)); }),
            whenFound([button] { pressButton(button); }),
            whenFound([button] { releaseButton(button); })};
}

QList<ServerPointer::Step> ServerPointer::chooseFromMenu(const std::function<QMenu*()>& openMenu,
                                                         const QStringList& titles)
{
    auto menu = std::make_shared<QPointer<QMenu>>();
    // openMenu is called on each try until the menu it returns is shown; that menu is kept for the
    // clicks.
    QList<Step> steps{waitFor([openMenu, menu] {
        *menu = openMenu();
        return shown(*menu);
    })};
    for (int i = 0; i < titles.size(); ++i) {
        steps << click([menu, title = titles[i]] {
            QAction* item = shown(*menu) ? itemTitled(*menu, title) : nullptr;
            if (!item)
                return QPoint();
            const QPoint at = (*menu)->mapToGlobal((*menu)->actionGeometry(item).center());
            *menu = item->menu();
            return at;
        });
        // Between levels the sequence waits for the submenu to show; after the last title it does
        // not wait.
        if (i + 1 < titles.size())
            steps << waitFor([menu] { return shown(*menu); });
    }
    return steps;
}

QList<ServerPointer::Step> ServerPointer::chooseFromMenuBar(QWidget* menuBar, const QStringList& titles)
{
    auto menu = std::make_shared<QPointer<QMenu>>();
    const QPointer<QWidget> bar = menuBar;
    // The first title is matched against the bar's visible tool buttons, and the clicked button's
    // menu is kept for the remaining titles. If the bar is gone, no point is given and nothing is
    // clicked.
    return click([bar, title = titles.value(0), menu] {
               for (QToolButton* item : bar ? bar->findChildren<QToolButton*>() : QList<QToolButton*>()) {
                   if (item->isVisible() && plainTitle(item->text()) == title) {
                       *menu = item->menu();
                       return item->mapToGlobal(item->rect().center());
                   }
               }
               return QPoint();
           })
        + chooseFromMenu([menu] { return menu->data(); }, titles.mid(1));
}
