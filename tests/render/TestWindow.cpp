/*
 * Wraps a real X window for the render tests on its own display connection, created at a requested
 * size, border and depth. The window is redirected to off-screen storage through the Composite
 * extension, so its contents can be read back whatever overlaps it. capture() reads the window
 * with XGetImage and scales each channel to 8 bits by the image's colour masks. Every call that
 * changes the window ends with XSync, so the server has finished before a test reads anything
 * back.
 */
#include "TestWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <stdexcept>
#include <string>

namespace {

int channel(unsigned long pixel, unsigned long mask)
{
    // A zero mask would never terminate the shift loop, so it reads as 0.
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    // The mask is shifted down to its low bits and the channel is scaled to 0..255: with mask
    // 0xff00 the shift is 8, and for a 5-bit mask 0x1f a value of 16 gives 16 * 255 / 31 = 131.
    return static_cast<int>(((pixel >> shift) & mask) * 255 / mask);
}

} // namespace

TestWindow::TestWindow(const Options& options)
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        throw std::runtime_error("no X display: run the tests under Xvfb");
    const int screen = DefaultScreen(m_display);
    const Window root = RootWindow(m_display, screen);
    XSetWindowAttributes attributes{};
    // The attributes are zero-initialised, so the background and border pixels are both 0; a
    // border pixel must be given when the window's depth differs from its parent's.
    unsigned long mask = CWBackPixel | CWBorderPixel;
    Visual* visual = DefaultVisual(m_display, screen);
    int depth = DefaultDepth(m_display, screen);
    // Only a depth other than the default needs its own TrueColor visual, and a window of a
    // foreign visual needs a colormap of that visual.
    if (options.depth && options.depth != depth) {
        XVisualInfo info;
        if (!XMatchVisualInfo(m_display, screen, options.depth, TrueColor, &info))
            return;
        visual = info.visual;
        depth = info.depth;
        m_colormap = XCreateColormap(m_display, root, visual, AllocNone);
        attributes.colormap = m_colormap;
        mask |= CWColormap;
    }
    m_window = XCreateWindow(m_display, root, 0, 0, options.width, options.height, options.border, depth,
                             InputOutput, visual, mask, &attributes);
    // Tests run side by side on one X server: windows kept off screen cannot hide each other.
    XCompositeRedirectWindow(m_display, m_window, CompositeRedirectAutomatic);
    if (options.mapped)
        XMapWindow(m_display, m_window);
    XSync(m_display, False);
}

TestWindow::~TestWindow()
{
    // Destroying the window before closing the connection lets the XSync in destroy() run on an
    // open display.
    destroy();
    if (m_colormap)
        XFreeColormap(m_display, m_colormap);
    XCloseDisplay(m_display);
}

void TestWindow::resize(int width, int height)
{
    XResizeWindow(m_display, m_window, width, height);
    XSync(m_display, False);
}

void TestWindow::fill(unsigned long pixel)
{
    XSetWindowBackground(m_display, m_window, pixel);
    XClearWindow(m_display, m_window);
    XSync(m_display, False);
}

void TestWindow::destroy()
{
    if (!m_window)
        return;
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
    // Zeroing makes a second destroy, including the destructor's, do nothing, and makes exists()
    // report false.
    m_window = 0;
}

bool TestWindow::isMapped() const
{
    XWindowAttributes attributes;
    XGetWindowAttributes(m_display, m_window, &attributes);
    // Both viewable and unviewable count as mapped; only IsUnmapped does not.
    return attributes.map_state != IsUnmapped;
}

WindowImage TestWindow::capture() const
{
    XWindowAttributes attributes;
    XGetWindowAttributes(m_display, m_window, &attributes);
    WindowImage image;
    image.width = attributes.width;
    image.height = attributes.height;
    XImage* x = XGetImage(m_display, m_window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!x)
        throw std::runtime_error("window contents cannot be read");
    // With a negative size from the server this cast would be huge, but attributes report positive
    // sizes for a live window.
    image.pixels.reserve(static_cast<std::size_t>(image.width * image.height));
    for (int y = 0; y < image.height; ++y) {
        for (int column = 0; column < image.width; ++column) {
            const unsigned long pixel = XGetPixel(x, column, y);
            image.pixels.push_back({channel(pixel, x->red_mask), channel(pixel, x->green_mask), channel(pixel, x->blue_mask)});
        }
    }
    XDestroyImage(x);
    return image;
}

int TestWindow::osgWindowCount(_XDisplay* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Only direct children of the root are examined, so only top-level windows are counted.
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    int osgWindows = 0;
    for (unsigned i = 0; i < count; ++i) {
        XClassHint hint{};
        if (!XGetClassHint(display, children[i], &hint))
            continue;
        // res_class may be null even when the hint is returned, so it is checked before comparing.
        if (hint.res_class && std::string(hint.res_class) == "osgViewer")
            ++osgWindows;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (children)
        XFree(children);
    return osgWindows;
}
