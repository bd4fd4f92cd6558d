#include "framework/frame/LockKeyWatcher.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <xcb/xcb.h>

namespace desk {

LockKeyWatcher::LockKeyWatcher(QObject* parent)
    : QObject(parent)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!display || !XkbQueryExtension(display, &opcode, &m_keyboardEventBase, &errorBase, &major, &minor)) {
        m_keyboardEventBase = -1;
        return;
    }
    // Only the indicator events are asked for; the toolkit's own choice of the others stays.
    XkbSelectEventDetails(display, XkbUseCoreKbd, XkbIndicatorStateNotify, XkbAllIndicatorsMask,
                          XkbAllIndicatorsMask);
    XFlush(display);
    qApp->installNativeEventFilter(this);
}

LockKeyWatcher::~LockKeyWatcher()
{
    if (m_keyboardEventBase >= 0 && qApp)
        qApp->removeNativeEventFilter(this);
}

bool LockKeyWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // A keyboard extension event names its kind in the byte after the event code.
    if ((event->response_type & 0x7f) == m_keyboardEventBase && event->pad0 == XkbIndicatorStateNotify)
        emit changed();
    return false;
}

} // namespace desk
