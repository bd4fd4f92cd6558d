#include "framework/document/X11WindowPixels.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

namespace desk {

namespace {

Display* x11Display()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

void X11WindowPixels::keepOffscreenCopy(unsigned long window)
{
    Display* display = x11Display();
    int eventBase = 0;
    int errorBase = 0;
    if (!display || !XCompositeQueryExtension(display, &eventBase, &errorBase))
        return;
    XCompositeRedirectWindow(display, window, CompositeRedirectAutomatic);
    XFlush(display);
}

QImage X11WindowPixels::read(unsigned long window)
{
    Display* display = x11Display();
    XWindowAttributes attributes{};
    if (!display || !XGetWindowAttributes(display, window, &attributes)
        || attributes.map_state != IsViewable)
        return QImage();
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height,
                              AllPlanes, ZPixmap);
    if (!image)
        return QImage();
    QImage pixels;
    // The server leaves the unused top byte of each pixel as it likes (Xvfb: zero); read as
    // alpha and set opaque, so that painters that honour it do not draw the picture see-through.
    if (image->bits_per_pixel == 32 && image->depth >= 24)
        pixels = QImage(reinterpret_cast<const uchar*>(image->data), image->width, image->height,
                        image->bytes_per_line, QImage::Format_ARGB32)
                     .convertToFormat(QImage::Format_RGB32);
    XDestroyImage(image);
    return pixels;
}

} // namespace desk
