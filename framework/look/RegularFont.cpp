#include "framework/look/RegularFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTimer>

namespace desk {

RegularFont& RegularFont::instance()
{
    static RegularFont* notifier = new RegularFont;
    return *notifier;
}

RegularFont::RegularFont()
{
    qApp->installEventFilter(this);
}

QFont RegularFont::font()
{
    // The application font follows the system's general font unless the program set one.
    return QApplication::font();
}

bool RegularFont::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::ApplicationFontChange || type == QEvent::ApplicationPaletteChange
         || type == QEvent::ThemeChange)
        && !m_pending) {
        // One notification for a burst of changes.
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            emit settingsChanged();
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace desk
