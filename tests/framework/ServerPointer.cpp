#include "ServerPointer.h"

#include <QApplication>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

Display* display()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

void done(Display* d) { XFlush(d); }

void runFrom(const QList<ServerPointer::Step>& steps, int index, int intervalMs)
{
    if (index >= steps.size())
        return;
    QTimer::singleShot(intervalMs, qApp, [steps, index, intervalMs] {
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
    XTestFakeMotionEvent(d, -1, global.x(), global.y(), CurrentTime);
    done(d);
}

void ServerPointer::press()
{
    Display* d = display();
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    done(d);
}

void ServerPointer::release()
{
    Display* d = display();
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    done(d);
}

void ServerPointer::keyDown(unsigned long keysym)
{
    Display* d = display();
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
        const QPoint at = from + (to - from) * i / moves;
        steps << step([at] { moveTo(at); });
    }
    return steps;
}

ServerPointer::Step ServerPointer::until(const std::function<bool()>& condition, const QPoint& at)
{
    return [condition, at, tries = 0]() mutable {
        if (condition() || ++tries > 30)
            return true;
        moveTo(at + QPoint(tries % 2, 0));
        return false;
    };
}
