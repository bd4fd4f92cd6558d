/*
 * Reads the caps, num and scroll lock states from the X keyboard extension by masking the server's
 * indicator bits with each named indicator's bit.
 */
#include "framework/frame/LockKeyState.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace desk {

namespace {

Display* x11Display()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The indicator's bit in the server's indicator state, or 0 when the keymap lacks it.
unsigned int indicatorMask(Display* display, const char* name)
{
    // True asks only for an existing atom, so a keymap without the name gives None and a mask of
    // 0, and that lock then always reads off.
    const Atom atom = XInternAtom(display, name, True);
    int index = -1;
    if (atom == None || !XkbGetNamedIndicator(display, atom, &index, nullptr, nullptr, nullptr) || index < 0)
        return 0;
    return 1u << index;
}

} // namespace

bool LockKeyState::query(LockKeyState& state)
{
    // The state is reset first, so every failure returns all locks off.
    state = LockKeyState();
    Display* display = x11Display();
    if (!display)
        return false;
    unsigned int indicators = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) != Success)
        return false;
    // The masks are looked up once, on the first query that gets this far, and kept for every
    // later call.
    static const unsigned int caps = indicatorMask(display, "Caps Lock");
    static const unsigned int num = indicatorMask(display, "Num Lock");
    static const unsigned int scroll = indicatorMask(display, "Scroll Lock");
    state.capsLock = indicators & caps;
    state.numLock = indicators & num;
    state.scrollLock = indicators & scroll;
    return true;
}

} // namespace desk
