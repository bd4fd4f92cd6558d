#pragma once

#include "platform/MessageProcedure.h"

#include <osgViewer/api/X11/GraphicsWindowX11>

// A graphics window on an X11 window that belongs to the caller's toolkit. It binds a GLX
// context to that window with a visual that suits the window's own, never maps or destroys
// the window, and reads no X events: the toolkit owns dispatch and sends the window's events
// through the hosted-window chain, where this window's message procedure stands in front,
// turns them into osgGA events and passes them on.
class TvGraphicsWindowX11 : public osgViewer::GraphicsWindowX11, private hosted::MessageProcedure {
public:
    // Names the hosted window; with the event handler installed the window's messages reach
    // the viewer.
    struct WindowData : public osgViewer::GraphicsWindowX11::WindowData {
        WindowData(Window window, bool installEventHandler)
            : osgViewer::GraphicsWindowX11::WindowData(window)
            , installEventHandler(installEventHandler)
        {
        }

        bool installEventHandler;
    };

    // Takes the window from the traits' inherited window data; valid() tells whether a context
    // could be bound to it.
    explicit TvGraphicsWindowX11(osg::GraphicsContext::Traits* traits);

    // The window's outer size (its border included) on the traits' display; false when the
    // display cannot be opened or the id names no window.
    static bool queryOuterSize(const osg::GraphicsContext::Traits& traits, Window window, int& width, int& height);

    const char* className() const override { return "TvGraphicsWindowX11"; }

    bool realizeImplementation() override;
    void closeImplementation() override;
    bool makeCurrentImplementation() override;
    void swapBuffersImplementation() override;
    bool checkEvents() override;

    // Focus and stacking belong to the toolkit.
    void grabFocus() override {}
    void grabFocusIfPointerInWindow() override {}
    void raiseWindow() override {}
    void requestWarpPointer(float x, float y) override;

protected:
    ~TvGraphicsWindowX11() override;

private:
    bool bindContext(Window window);
    bool chooseConfigForWindow(Window window);
    bool windowRequestSucceeds(bool requestResult);

    long handleMessage(hosted::WindowId window, const hosted::WindowMessage& message) override;
    bool answersMessage(const hosted::WindowMessage& message);
    void queueInput(const hosted::WindowMessage& message);
    void queuePointerInput(const hosted::WindowMessage& message);
    void queueKeyInput(const hosted::WindowMessage& message);
    void resizeToClient(int x, int y, int width, int height);
    void resizeToCurrentClient(int x, int y);
    void removeMessageProcedure();

    hosted::WindowId m_hostedWindow = 0;
    bool m_procedureInstalled = false;
    bool m_windowGone = false;
};
