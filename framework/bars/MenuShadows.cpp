#include "framework/bars/MenuShadows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScreen>

namespace desk {

namespace {

bool shadowsOn = false;

// What lay beneath the menu closed last. A menu opened right after it (the next title's, the
// next submenu) may find the closed menu still on the screen, not yet drawn over.
struct ClosedMenu {
    QRect rect;
    QPixmap beneath;
    QElapsedTimer closed;
};
ClosedMenu& lastClosed()
{
    static ClosedMenu menu;
    return menu;
}
constexpr int RecentlyClosedMs = 500;

// Lies over the whole menu, above its items, and paints only the shadow margin: the
// screen as it was under the menu, darkened towards the menu's edge.
class ShadowOverlay : public QWidget {
public:
    explicit ShadowOverlay(QMenu* menu)
        : QWidget(menu)
    {
        setObjectName(QStringLiteral("menuShadow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    void takeBackground(const QRect& globalRect)
    {
        QScreen* screen = QGuiApplication::screenAt(globalRect.center());
        m_background = screen ? screen->grabWindow(0, globalRect.x(), globalRect.y(), globalRect.width(),
                                                   globalRect.height())
                              : QPixmap();
        const ClosedMenu& closed = lastClosed();
        const QRect stale = closed.rect & globalRect;
        if (!m_background.isNull() && !stale.isEmpty() && closed.closed.isValid()
            && closed.closed.elapsed() < RecentlyClosedMs) {
            QPainter painter(&m_background);
            painter.drawPixmap(stale.translated(-globalRect.topLeft()), closed.beneath,
                               stale.translated(-closed.rect.topLeft()));
        }
        m_globalRect = globalRect;
        setGeometry(parentWidget()->rect());
        raise();
    }

    void remember() const
    {
        ClosedMenu& closed = lastClosed();
        closed.rect = m_globalRect;
        closed.beneath = m_background;
        closed.closed.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const int w = MenuShadows::shadowWidth;
        const QRect body = rect().adjusted(0, 0, -w, -w);
        const QRect right(body.right() + 1, 0, w, height());
        const QRect bottom(0, body.bottom() + 1, width(), w);
        QPainter painter(this);
        for (const QRect& strip : {right, bottom}) {
            if (!m_background.isNull())
                painter.drawPixmap(strip, m_background, strip);
            else
                painter.fillRect(strip, palette().window());
        }
        // The shadow starts a little in from the corners, as if cast by a light at the top left.
        QLinearGradient across(right.left(), 0, right.right() + 1, 0);
        across.setColorAt(0, QColor(0, 0, 0, 110));
        across.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(right.adjusted(0, w, 0, -w), across);
        QLinearGradient down(0, bottom.top(), 0, bottom.bottom() + 1);
        down.setColorAt(0, QColor(0, 0, 0, 110));
        down.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(bottom.adjusted(w, 0, -w, 0), down);
        // The menu's own frame ran round the margin too: close the body's edges again.
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(body.topRight(), body.bottomRight());
        painter.drawLine(body.bottomLeft(), body.bottomRight());
    }

private:
    QPixmap m_background;
    QRect m_globalRect;
};

void fit(QMenu* menu)
{
    const int w = shadowsOn ? MenuShadows::shadowWidth : 0;
    if (menu->contentsMargins() != QMargins(0, 0, w, w)) {
        menu->setContentsMargins(0, 0, w, w);
        menu->resize(menu->sizeHint());
    }
}

} // namespace

MenuShadows::MenuShadows() : QObject(qApp) { qApp->installEventFilter(this); }

MenuShadows& MenuShadows::instance()
{
    static MenuShadows* shadows = new MenuShadows;
    return *shadows;
}

void MenuShadows::setEnabled(bool on)
{
    shadowsOn = on;
    instance();
}

bool MenuShadows::isEnabled() { return shadowsOn; }

bool MenuShadows::eventFilter(QObject* watched, QEvent* event)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || menu->isTearOffMenuVisible())
        return false;
    if (event->type() == QEvent::Polish) {
        fit(menu);
    } else if (event->type() == QEvent::Show) {
        fit(menu);
        auto* overlay = menu->findChild<ShadowOverlay*>(QStringLiteral("menuShadow"), Qt::FindDirectChildrenOnly);
        if (!shadowsOn) {
            delete overlay;
            return false;
        }
        if (!overlay)
            overlay = new ShadowOverlay(menu);
        overlay->takeBackground(menu->geometry());
        overlay->show();
    } else if (event->type() == QEvent::Hide) {
        if (const auto* overlay = menu->findChild<ShadowOverlay*>(QStringLiteral("menuShadow"), Qt::FindDirectChildrenOnly))
            overlay->remember();
    }
    return false;
}

} // namespace desk
