#pragma once

#include <X11/Xlib.h>

// Catches the X errors that requests on one display raise while the trap is alive, so a window
// that has gone away makes a request fail instead of ending the process through Xlib's default
// handler. Errors on other displays go on to the handler that was installed before.
class TvXErrorTrap {
public:
    explicit TvXErrorTrap(Display* display);
    TvXErrorTrap(const TvXErrorTrap&) = delete;
    TvXErrorTrap& operator=(const TvXErrorTrap&) = delete;
    ~TvXErrorTrap();

    // Waits for the server to answer every request sent so far; true when one of them failed.
    bool caughtError();

private:
    static int handleError(Display* display, XErrorEvent* event);

    Display* m_display;
    bool m_caught = false;
    int (*m_previousHandler)(Display*, XErrorEvent*);
    TvXErrorTrap* m_outerTrap;
};
