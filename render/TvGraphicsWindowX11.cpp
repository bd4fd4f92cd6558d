#include "render/TvGraphicsWindowX11.h"

#include "render/TvXErrorTrap.h"

#include "platform/WindowProcedureTable.h"

#include <osg/Notify>
#include <osgGA/GUIEventAdapter>

#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace {

using hosted::MessageType;
using hosted::WindowMessage;

// osgGA numbers the buttons 1 (left), 2 (middle) and 3 (right); the extra buttons it ignores.
unsigned osgButton(hosted::MouseButton button)
{
    switch (button) {
    case hosted::LeftButton: return 1;
    case hosted::MiddleButton: return 2;
    case hosted::RightButton: return 3;
    default: return 0;
    }
}

int osgModKeyMask(unsigned modifiers)
{
    int mask = 0;
    if (modifiers & hosted::ShiftModifier)
        mask |= osgGA::GUIEventAdapter::MODKEY_SHIFT;
    if (modifiers & hosted::ControlModifier)
        mask |= osgGA::GUIEventAdapter::MODKEY_CTRL;
    if (modifiers & hosted::AltModifier)
        mask |= osgGA::GUIEventAdapter::MODKEY_ALT;
    if (modifiers & hosted::MetaModifier)
        mask |= osgGA::GUIEventAdapter::MODKEY_META;
    return mask;
}

std::vector<int> frameBufferAttributes(const osg::GraphicsContext::Traits& traits)
{
    std::vector<int> attributes = {
        GLX_X_RENDERABLE, True,
        GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
        GLX_RENDER_TYPE, GLX_RGBA_BIT,
        GLX_RED_SIZE, static_cast<int>(traits.red),
        GLX_GREEN_SIZE, static_cast<int>(traits.green),
        GLX_BLUE_SIZE, static_cast<int>(traits.blue),
        GLX_ALPHA_SIZE, static_cast<int>(traits.alpha),
        GLX_DEPTH_SIZE, static_cast<int>(traits.depth),
        GLX_STENCIL_SIZE, static_cast<int>(traits.stencil),
    };
    if (traits.doubleBuffer)
        attributes.insert(attributes.end(), {GLX_DOUBLEBUFFER, True});
    if (traits.quadBufferStereo)
        attributes.insert(attributes.end(), {GLX_STEREO, True});
    if (traits.sampleBuffers)
        attributes.insert(attributes.end(), {GLX_SAMPLE_BUFFERS, static_cast<int>(traits.sampleBuffers),
                                             GLX_SAMPLES, static_cast<int>(traits.samples)});
    attributes.push_back(None);
    return attributes;
}

} // namespace

// OSG's constructor does nothing without traits; binding the inherited window is ours to do,
// because OSG's own would map the window and pick a context that ignores the window's visual.
TvGraphicsWindowX11::TvGraphicsWindowX11(osg::GraphicsContext::Traits* traits)
    : osgViewer::GraphicsWindowX11(nullptr)
{
    _traits = traits;
    _ownsWindow = false;
    auto* inherited = dynamic_cast<osgViewer::GraphicsWindowX11::WindowData*>(
        traits ? traits->inheritedWindowData.get() : nullptr);
    if (!inherited || !bindContext(inherited->_window))
        return;

    setState(new osg::State);
    getState()->setGraphicsContext(this);
    if (_traits->sharedContext.valid()) {
        getState()->setContextID(_traits->sharedContext->getState()->getContextID());
        incrementContextIDUsageCount(getState()->getContextID());
    } else {
        getState()->setContextID(osg::GraphicsContext::createNewContextID());
    }
    getEventQueue()->syncWindowRectangleWithGraphicsContext();

    auto* ours = dynamic_cast<WindowData*>(inherited);
    if (ours && ours->installEventHandler) {
        m_hostedWindow = static_cast<hosted::WindowId>(_window);
        hosted::WindowProcedureTable::install(m_hostedWindow, this);
        m_procedureInstalled = true;
    }
}

TvGraphicsWindowX11::~TvGraphicsWindowX11()
{
    // OSG's destructor would close through its own implementation, keeping our procedure.
    close(true);
}

bool TvGraphicsWindowX11::queryOuterSize(const osg::GraphicsContext::Traits& traits, Window window, int& width, int& height)
{
    Display* display = XOpenDisplay(traits.displayName().c_str());
    if (!display)
        return false;
    XWindowAttributes attributes;
    bool found = false;
    {
        TvXErrorTrap trap(display);
        found = window && XGetWindowAttributes(display, window, &attributes) && !trap.caughtError();
    }
    XCloseDisplay(display);
    if (found) {
        width = attributes.width + 2 * attributes.border_width;
        height = attributes.height + 2 * attributes.border_width;
    }
    return found;
}

bool TvGraphicsWindowX11::bindContext(Window window)
{
    _display = XOpenDisplay(_traits->displayName().c_str());
    if (!_display) {
        OSG_NOTICE << "TvGraphicsWindowX11: unable to open display \"" << _traits->displayName() << "\"" << std::endl;
        return false;
    }
    int errorBase = 0;
    int eventBase = 0;
    bool bound = false;
    {
        TvXErrorTrap trap(_display);
        bound = window && glXQueryExtension(_display, &errorBase, &eventBase) && chooseConfigForWindow(window);
        if (bound) {
            auto* shared = dynamic_cast<osgViewer::GraphicsHandleX11*>(_traits->sharedContext.get());
            _context = glXCreateNewContext(_display, _fbConfig, GLX_RGBA_TYPE, shared ? shared->getContext() : nullptr, True);
        }
        bound = bound && _context && !trap.caughtError();
    }
    if (!bound) {
        OSG_NOTICE << "TvGraphicsWindowX11: no OpenGL context on window " << window << std::endl;
        osgViewer::GraphicsWindowX11::closeImplementation();
        return false;
    }
    _window = window;
    _parent = DefaultRootWindow(_display);
    _initialized = true;
    _valid = true;
    return true;
}

// GLX makes a context current only on windows whose visual matches its frame-buffer
// configuration, so the configuration is chosen by the window's visual, not the other way.
bool TvGraphicsWindowX11::chooseConfigForWindow(Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(_display, window, &attributes))
        return false;
    const VisualID windowVisual = XVisualIDFromVisual(attributes.visual);
    const std::vector<int> wanted = frameBufferAttributes(*_traits);
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(_display, XScreenNumberOfScreen(attributes.screen), wanted.data(), &count);
    XVisualInfo* sameVisual = nullptr;
    XVisualInfo* sameKind = nullptr;
    for (int i = 0; i < count && !sameVisual; ++i) {
        XVisualInfo* visual = glXGetVisualFromFBConfig(_display, configs[i]);
        if (!visual)
            continue;
        if (visual->visualid == windowVisual) {
            sameVisual = visual;
            _fbConfig = configs[i];
        } else if (!sameKind && visual->depth == attributes.depth && visual->c_class == attributes.visual->c_class) {
            sameKind = visual;
            _fbConfig = configs[i];
        } else {
            XFree(visual);
        }
    }
    if (sameVisual && sameKind)
        XFree(sameKind);
    if (configs)
        XFree(configs);
    _visualInfo = sameVisual ? sameVisual : sameKind;
    return _visualInfo != nullptr;
}

bool TvGraphicsWindowX11::realizeImplementation()
{
    if (!_initialized)
        return false;
    // The hosted window's visibility belongs to the toolkit: no mapping here.
    _realized = true;
    getEventQueue()->syncWindowRectangleWithGraphicsContext();
    return true;
}

void TvGraphicsWindowX11::closeImplementation()
{
    removeMessageProcedure();
    if (_context && glXGetCurrentContext() == _context)
        glXMakeCurrent(_display, None, nullptr);
    osgViewer::GraphicsWindowX11::closeImplementation();
}

// The toolkit may destroy the window before the viewer goes; requests on it then fail
// instead of ending the process, and the window is left alone from then on.
bool TvGraphicsWindowX11::windowRequestSucceeds(bool requestResult)
{
    if (!requestResult)
        m_windowGone = true;
    return requestResult;
}

bool TvGraphicsWindowX11::makeCurrentImplementation()
{
    if (!_realized || m_windowGone)
        return false;
    TvXErrorTrap trap(_display);
    // The toolkit may have destroyed the window without its destroy message reaching us. GLX
    // does not fail cleanly on a window that is gone: Mesa then takes seconds and builds
    // buffers of gigabytes before it gives up.
    XWindowAttributes attributes;
    if (!windowRequestSucceeds(XGetWindowAttributes(_display, _window, &attributes) && !trap.caughtError()))
        return false;
    const bool current = glXMakeCurrent(_display, _window, _context) == True;
    if (windowRequestSucceeds(current && !trap.caughtError()))
        return true;
    // A context left current on a dead window would outlive its display and spoil the next one.
    glXMakeCurrent(_display, None, nullptr);
    return false;
}

void TvGraphicsWindowX11::swapBuffersImplementation()
{
    if (!_realized || m_windowGone)
        return;
    TvXErrorTrap trap(_display);
    glXSwapBuffers(_display, _window);
    windowRequestSucceeds(!trap.caughtError());
}

bool TvGraphicsWindowX11::checkEvents()
{
    // The toolkit reads the window's X events; the message procedure has queued them already.
    return _realized && !getEventQueue()->empty();
}

// OSG's warps through the event display, which a hosted window does not open.
void TvGraphicsWindowX11::requestWarpPointer(float x, float y)
{
    if (!_realized || m_windowGone)
        return;
    TvXErrorTrap trap(_display);
    XWarpPointer(_display, None, _window, 0, 0, 0, 0, static_cast<int>(x), static_cast<int>(y));
    if (windowRequestSucceeds(!trap.caughtError()))
        getEventQueue()->mouseWarped(x, y);
}

long TvGraphicsWindowX11::handleMessage(hosted::WindowId window, const WindowMessage& message)
{
    if (answersMessage(message))
        return 1;
    queueInput(message);
    // Last: what the message sets off further down the chain may delete this window.
    return passOn(window, message);
}

// The background is never erased (the frame paints all of it), and the cursor is ours to set.
bool TvGraphicsWindowX11::answersMessage(const WindowMessage& message)
{
    switch (message.type) {
    case MessageType::EraseBackground: return true;
    case MessageType::SetCursor: return _traits->useCursor;
    default: return false;
    }
}

void TvGraphicsWindowX11::queueInput(const WindowMessage& message)
{
    switch (message.type) {
    case MessageType::MouseMove:
    case MessageType::ButtonDown:
    case MessageType::ButtonDoubleClick:
    case MessageType::ButtonUp:
    case MessageType::Wheel:
        queuePointerInput(message);
        break;
    case MessageType::KeyDown:
    case MessageType::KeyUp:
        queueKeyInput(message);
        break;
    case MessageType::Size:
        resizeToClient(_traits->x, _traits->y, message.width, message.height);
        break;
    case MessageType::Move:
        resizeToCurrentClient(message.x, message.y);
        break;
    case MessageType::Destroy:
        m_windowGone = true;
        getEventQueue()->closeWindow();
        break;
    case MessageType::Close:
        getEventQueue()->closeWindow();
        break;
    default:
        break;
    }
}

void TvGraphicsWindowX11::queuePointerInput(const WindowMessage& message)
{
    osgGA::EventQueue& queue = *getEventQueue();
    queue.getCurrentEventState()->setModKeyMask(osgModKeyMask(message.modifiers));
    float x = static_cast<float>(message.x);
    float y = static_cast<float>(message.y);
    transformMouseXY(x, y);
    const unsigned button = osgButton(message.button);
    if (message.type == MessageType::MouseMove)
        queue.mouseMotion(x, y);
    else if (message.type == MessageType::Wheel && message.wheelDelta != 0)
        queue.mouseScroll(message.wheelDelta > 0 ? osgGA::GUIEventAdapter::SCROLL_UP : osgGA::GUIEventAdapter::SCROLL_DOWN);
    else if (button && message.type == MessageType::ButtonDown)
        queue.mouseButtonPress(x, y, button);
    else if (button && message.type == MessageType::ButtonDoubleClick)
        queue.mouseDoubleButtonPress(x, y, button);
    else if (button && message.type == MessageType::ButtonUp)
        queue.mouseButtonRelease(x, y, button);
}

// X keysyms and osgGA's key symbols share their values.
void TvGraphicsWindowX11::queueKeyInput(const WindowMessage& message)
{
    osgGA::EventQueue& queue = *getEventQueue();
    queue.getCurrentEventState()->setModKeyMask(osgModKeyMask(message.modifiers));
    if (message.type == MessageType::KeyDown)
        queue.keyPress(message.key, message.key);
    else
        queue.keyRelease(message.key, message.key);
}

void TvGraphicsWindowX11::resizeToClient(int x, int y, int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (x == _traits->x && y == _traits->y && width == _traits->width && height == _traits->height)
        return;
    resized(x, y, width, height);
    getEventQueue()->windowResize(x, y, width, height);
}

void TvGraphicsWindowX11::resizeToCurrentClient(int x, int y)
{
    if (m_windowGone || !_display)
        return;
    XWindowAttributes attributes;
    TvXErrorTrap trap(_display);
    if (XGetWindowAttributes(_display, _window, &attributes) && !trap.caughtError())
        resizeToClient(x, y, attributes.width, attributes.height);
}

void TvGraphicsWindowX11::removeMessageProcedure()
{
    if (!m_procedureInstalled)
        return;
    hosted::WindowProcedureTable::remove(m_hostedWindow, this);
    m_procedureInstalled = false;
}
