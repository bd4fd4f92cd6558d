#pragma once

#include <QImage>

namespace desk {

// The pixels of a native X11 window as the X server holds them. A window given its own
// off-screen copy (the Composite extension's automatic redirection) keeps its pixels while
// other windows cover it, so a print preview on top of it does not spoil a read-back.
class X11WindowPixels {
public:
    static void keepOffscreenCopy(unsigned long window);
    // Null when the window is not viewable or the display is not X11.
    static QImage read(unsigned long window);
};

} // namespace desk
