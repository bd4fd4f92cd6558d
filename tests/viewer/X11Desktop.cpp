/*
 * Holds one Xlib connection to the display named by DISPLAY and uses it to find windows, read
 * pixels and send input. Lookups list the viewable children of the root and read titles from
 * _NET_WM_NAME or WM_NAME; the wait functions repeat those lookups with settle pauses until a
 * deadline. Input goes through the XTest extension, so events arrive as from real devices, at the
 * pointer position and the focused window. The error handler installed in the constructor makes a
 * request on a vanished window fail instead of ending the test.
 */
#include "X11Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <thread>

namespace {

// Windows come and go while the test looks at them; a request on one that just went is no error.
int ignoreXError(Display*, XErrorEvent*)
{
    // Returning lets Xlib carry on; a synchronous request that failed then returns its failure
    // value, for example 0 from XGetWindowAttributes.
    return 0;
}

} // namespace

X11Desktop::X11Desktop() : m_display(XOpenDisplay(nullptr))
{
    // The handler applies to every Xlib connection of the process, not just this one.
    XSetErrorHandler(ignoreXError);
}

X11Desktop::~X11Desktop()
{
    if (m_display)
        XCloseDisplay(m_display);
}

std::vector<::Window> X11Desktop::viewableChildren(::Window parent, bool withOverrideRedirect) const
{
    ::Window root = 0;
    ::Window parentOfParent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    std::vector<::Window> viewable;
    // XQueryTree lists children from bottom to top of the stacking order, so later windows lie
    // above earlier ones.
    if (!XQueryTree(m_display, parent, &root, &parentOfParent, &children, &count))
        return viewable;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(m_display, children[i], &attributes) && attributes.map_state == IsViewable
            && (withOverrideRedirect || !attributes.override_redirect))
            viewable.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return viewable;
}

std::string X11Desktop::title(::Window window) const
{
    // _NET_WM_NAME is tried first, read as UTF-8 up to 1024 32-bit units; with 8-bit data, count
    // is the number of bytes.
    const Atom netName = XInternAtom(m_display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(m_display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &remaining, &data) == Success && data) {
        text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return text;
    }
    char* name = nullptr;
    // Falls back to the older WM_NAME when the UTF-8 property could not be read.
    if (XFetchName(m_display, window, &name) && name) {
        text = name;
        XFree(name);
    }
    return text;
}

std::vector<::Window> X11Desktop::windowsTitled(const std::string& text, Match match) const
{
    const std::vector<::Window> all = viewableChildren(DefaultRootWindow(m_display), false);
    std::vector<::Window> matching;
    for (::Window window : all) {
        const std::string windowTitle = title(window);
        // Part is a substring test, so an empty text matches every window.
        if (match == Match::Whole ? windowTitle == text : windowTitle.find(text) != std::string::npos)
            matching.push_back(window);
    }
    return matching;
}

std::vector<std::string> X11Desktop::mappedTitles() const
{
    const std::vector<::Window> all = viewableChildren(DefaultRootWindow(m_display), false);
    std::vector<std::string> titles;
    for (::Window window : all)
        titles.push_back(title(window));
    return titles;
}

std::vector<::Window> X11Desktop::popupWindows() const
{
    std::vector<::Window> popups;
    for (::Window window : viewableChildren(DefaultRootWindow(m_display), true)) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(m_display, window, &attributes) && attributes.override_redirect)
            popups.push_back(window);
    }
    return popups;
}

::Window X11Desktop::waitForNewPopup(const std::vector<::Window>& known, std::chrono::milliseconds timeout) const
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        // Returns the first unknown popup in stacking order, bottom first.
        for (::Window window : popupWindows())
            if (std::find(known.begin(), known.end(), window) == known.end())
                return window;
        // A do-while loop, so even a zero timeout checks once.
        settle(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

bool X11Desktop::isViewable(::Window window) const
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
}

bool X11Desktop::exists(::Window window) const
{
    XWindowAttributes attributes;
    // Only whether the window still exists; unmapped windows count too.
    return XGetWindowAttributes(m_display, window, &attributes) != 0;
}

::Window X11Desktop::windowAt(int x, int y) const
{
    ::Window found = DefaultRootWindow(m_display);
    // Descends one level at a time: XTranslateCoordinates names the mapped child of found that
    // contains the point, for example root, then a frame, then the program's window, then a widget
    // inside it, until there is none.
    for (;;) {
        int innerX = 0;
        int innerY = 0;
        ::Window child = 0;
        if (!XTranslateCoordinates(m_display, DefaultRootWindow(m_display), found, x, y, &innerX, &innerY, &child)
            || child == 0)
            return found;
        found = child;
    }
}

::Window X11Desktop::waitForWindow(const std::string& text, std::chrono::milliseconds timeout, Match match) const
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        const std::vector<::Window> found = windowsTitled(text, match);
        // Zero or several matches keep waiting, so two windows with the same title end in 0 at the
        // timeout.
        if (found.size() == 1)
            return found.front();
        settle(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

bool X11Desktop::waitUntilGone(const std::string& text, std::chrono::milliseconds timeout, Match match) const
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        if (windowsTitled(text, match).empty())
            return true;
        settle(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

void X11Desktop::collectViewable(::Window parent, std::vector<::Window>& into) const
{
    // Depth first, each parent before its children; popups count here as well.
    for (::Window child : viewableChildren(parent, true)) {
        into.push_back(child);
        collectViewable(child, into);
    }
}

::Window X11Desktop::largestChildWindow(::Window topLevel, int minimumSide) const
{
    std::vector<::Window> windows;
    collectViewable(topLevel, windows);
    ::Window best = 0;
    long bestArea = 0;
    for (::Window window : windows) {
        std::vector<::Window> children;
        collectViewable(window, children);
        XWindowAttributes attributes;
        // Only windows with no viewable children are candidates.
        if (!children.empty() || !XGetWindowAttributes(m_display, window, &attributes))
            continue;
        const long area = static_cast<long>(attributes.width) * attributes.height;
        // The area uses long. 800x600 (480000) beats 640x480 (307200); a strictly larger area is
        // needed, so on a tie the window found first in depth-first order stays.
        if (attributes.width >= minimumSide && attributes.height >= minimumSide && area > bestArea) {
            best = window;
            bestArea = area;
        }
    }
    return best;
}

bool X11Desktop::geometry(::Window window, int& x, int& y, int& width, int& height) const
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return false;
    ::Window child = 0;
    // The origin is translated to root coordinates, giving a position on the screen rather than
    // the position relative to the parent that the attributes hold.
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
    return true;
}

WindowPicture X11Desktop::grab(::Window window) const
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (!geometry(window, x, y, width, height))
        return WindowPicture();
    return grabArea(x, y, width, height);
}

WindowPicture X11Desktop::grabArea(int x, int y, int width, int height) const
{
    WindowPicture picture;
    // Read from the root window: what is on the screen, child windows and GL content included.
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, width, height, AllPlanes, ZPixmap);
    if (!image)
        return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            picture.pixels[static_cast<size_t>(row) * width + column] =
                static_cast<std::uint32_t>(XGetPixel(image, column, row) & 0xffffff);
    XDestroyImage(image);
    return picture;
}

void X11Desktop::moveMouse(::Window window, int x, int y) const
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // When geometry fails, left and top stay 0 and the point is taken as a screen position.
    geometry(window, left, top, width, height);
    moveMouseTo(left + x, top + y);
}

void X11Desktop::moveMouseTo(int x, int y) const
{
    // Absolute screen coordinates; CurrentTime means no delay.
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
    XFlush(m_display);
}

void X11Desktop::pressButton(unsigned button) const
{
    // X button numbers: 1 left, 2 middle, 3 right, 4 and 5 the wheel.
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    XFlush(m_display);
}

void X11Desktop::releaseButton(unsigned button) const
{
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    XFlush(m_display);
}

void X11Desktop::typeKey(unsigned long keysym, const std::vector<unsigned long>& modifiers) const
{
    // One event at a time, as fingers would: the toolkit sees each before the next.
    const auto send = [this](unsigned long symbol, bool press) {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, symbol), press ? True : False, CurrentTime);
        // Unlike XFlush, XSync waits until the server has handled the event.
        XSync(m_display, False);
        settle(std::chrono::milliseconds(30));
    };
    for (unsigned long modifier : modifiers)
        send(modifier, true);
    send(keysym, true);
    send(keysym, false);
    // Modifiers are released in the reverse of the order they were pressed: for Control then
    // Shift, Shift is released before Control.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        send(*it, false);
}

void X11Desktop::typeText(const std::string& text) const
{
    for (const char c : text) {
        const char name[2] = {c, 0};
        // XStringToKeysym takes keysym names; letters and digits are their own names ("a", "5"),
        // but punctuation has word names, so those characters are mapped here.
        const KeySym symbol = c == '/' ? XK_slash : c == '.' ? XK_period : c == '-' ? XK_minus
            : c == '_' ? XK_underscore : c == ' ' ? XK_space : c == '~' ? XK_asciitilde : XStringToKeysym(name);
        // Shift is held for capitals and for '_' and '~', which lie on shifted keys of a US
        // layout.
        const bool shifted = (c >= 'A' && c <= 'Z') || c == '_' || c == '~';
        typeKey(symbol, shifted ? std::vector<unsigned long>{XK_Shift_L} : std::vector<unsigned long>{});
    }
}

void X11Desktop::askToClose(::Window window) const
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // This is the WM_DELETE_WINDOW protocol message; the program decides whether the window
    // closes.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
}

void X11Desktop::focus(::Window window) const
{
    XRaiseWindow(m_display, window);
    // Sets focus directly, without a window manager's help, then waits 200 ms for the program to
    // react.
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    XSync(m_display, False);
    settle(std::chrono::milliseconds(200));
}

void X11Desktop::sync() const
{
    // Waits until the server has handled every request sent so far.
    XSync(m_display, False);
}

void settle(std::chrono::milliseconds time)
{
    // A plain sleep: it does not read events on any connection.
    std::this_thread::sleep_for(time);
}
