/*
 * Builds a pane's caption bar from an optional icon label, a stretching title label and two small
 * tool buttons, and paints its gradient background in the current look's colours. The title
 * follows the pane's window title through an event filter installed on the pane. A look change
 * re-applies the stored active and pinned states, so the title colour and the pin icon pick up the
 * new palette. With drag driving on, a left press records the point, moving past the platform's
 * drag distance starts a drag and grabs the mouse, and release ends it, each step reported by a
 * signal with global positions. With it off, press, move and release are ignored, so they reach
 * the pane.
 */
#include "framework/docking/PaneCaption.h"

#include "framework/look/LookManager.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace desk {

namespace {
// A push pin in the given colour, drawn on a 10-unit square: standing with its needle down
// (the pane is pinned in place) or lying with its needle to the left (the pane hides itself).
QIcon pinIcon(bool standing, const QColor& colour, qreal pixelRatio)
{
    // The pin is drawn on a 10-unit logical square, while the pixmap is scaled by the device pixel
    // ratio so it stays sharp: at ratio 2 the pixmap is 20×20 pixels.
    const int side = 10;
    QPixmap picture(QSize(side, side) * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Lying pin: translating to (10,0) and then turning 90° maps (x,y) to (10−y, x), so the needle
    // from (4.5,6) to (4.5,10) ends up running from (4,4.5) to (0,4.5), pointing left, with the
    // head on the right.
    if (!standing) {
        painter.translate(side, 0);
        painter.rotate(90);
    }
    // The half-unit coordinates put the 1-unit lines on pixel centres, so they stay crisp.
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour.lighter(150));
    painter.drawRect(QRectF(2.5, 0.5, 4, 4));                 // the head
    painter.drawLine(QPointF(0.5, 5.5), QPointF(8.5, 5.5));   // the collar
    painter.drawLine(QPointF(4.5, 6), QPointF(4.5, 10));      // the needle
    return QIcon(picture);
}

// Every caption button is a fixed 16×16 auto-raised button whose 10×10 icon size matches the
// square pinIcon draws on.
QToolButton* captionButton(QWidget* parent, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setFixedSize(16, 16);
    button->setIconSize(QSize(10, 10));
    return button;
}
}

PaneCaption::PaneCaption(QWidget* pane)
    : QWidget(pane)
    , m_pane(pane)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_pin(captionButton(this, tr("Auto Hide")))
    , m_close(captionButton(this, tr("Close")))
{
    // The object names give style sheets and lookups a stable handle on the caption and its
    // buttons.
    setObjectName(QStringLiteral("paneCaption"));
    m_pin->setObjectName(QStringLiteral("pinButton"));
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_icon->setFixedSize(16, 16);
    // The icon label stays hidden until setIcon receives a non-null icon.
    m_icon->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->setSpacing(3);
    layout->addWidget(m_icon);
    // Stretch factor 1 gives the title all the spare width, which pushes the buttons to the right
    // edge.
    layout->addWidget(m_title, 1);
    layout->addWidget(m_pin);
    layout->addWidget(m_close);
    // Only the initial title is copied here; later changes arrive through the event filter
    // installed at the end.
    m_title->setText(pane->windowTitle());
    // Calling setPinned at once gives the pin button its icon and tooltip, matching the default
    // pinned state.
    setPinned(true);
    connect(m_close, &QToolButton::clicked, this, &PaneCaption::closeClicked);
    connect(m_pin, &QToolButton::clicked, this, &PaneCaption::pinClicked);
    // The pin icon and the title colour are baked from the look's colours when set, so a look
    // change must rebuild them from the stored flags.
    connect(&LookManager::instance(), &LookManager::lookChanged, this, [this] {
        setActive(m_active);
        setPinned(m_pinned);
    });
    pane->installEventFilter(this);
}

void PaneCaption::setIcon(const QIcon& icon)
{
    // A null icon yields a null pixmap, and the label is then hidden so it leaves no empty gap.
    m_icon->setPixmap(icon.pixmap(16, 16));
    m_icon->setVisible(!icon.isNull());
}

void PaneCaption::setButtons(bool pin, bool close)
{
    m_pin->setVisible(pin);
    m_close->setVisible(close);
}

void PaneCaption::setPinned(bool pinned)
{
    m_pinned = pinned;
    // The icon is rebuilt on every call in the caption text colour at the widget's current pixel
    // ratio.
    m_pin->setIcon(pinIcon(pinned, LookManager::instance().colors().captionText, devicePixelRatioF()));
    // The tooltip names what a click would do: a pinned pane offers auto-hide, an auto-hidden one
    // offers docking.
    m_pin->setToolTip(pinned ? tr("Auto Hide") : tr("Dock"));
}

void PaneCaption::setActive(bool active)
{
    m_active = active;
    const LookColors& c = LookManager::instance().colors();
    QPalette p = m_title->palette();
    // The title label gets a copy of its palette with only the text colour changed.
    p.setColor(QPalette::WindowText, active ? c.activeCaptionText : c.captionText);
    m_title->setPalette(p);
    // The repaint is needed because paintEvent chooses the gradient from m_active.
    update();
}

QString PaneCaption::title() const { return m_title->text(); }

// The height is the font height plus 6, but never under 20: a 15-pixel font gives 21, a 12-pixel
// font gives 20.
QSize PaneCaption::sizeHint() const { return QSize(80, qMax(20, fontMetrics().height() + 6)); }
QSize PaneCaption::minimumSizeHint() const { return QSize(40, qMax(20, fontMetrics().height() + 6)); }

void PaneCaption::paintEvent(QPaintEvent*)
{
    const LookColors& c = LookManager::instance().colors();
    QPainter painter(this);
    const QColor base = m_active ? c.activeCaption : c.caption;
    // This is a vertical gradient from 8% lighter at the top down to the base colour.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, base.lighter(108));
    gradient.setColorAt(1, base);
    painter.fillRect(rect(), gradient);
    painter.setPen(c.border);
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

bool PaneCaption::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed on, so the pane handles its own title change as usual.
    if (watched == m_pane && event->type() == QEvent::WindowTitleChange)
        m_title->setText(m_pane->windowTitle());
    return QWidget::eventFilter(watched, event);
}

void PaneCaption::mousePressEvent(QMouseEvent* event)
{
    if (!m_drivesDrag || event->button() != Qt::LeftButton) {
        event->ignore();   // the pane's own docking takes it
        return;
    }
    // The press point is kept in caption coordinates, and m_dragging is reset so each press starts
    // undecided.
    m_pressPos = event->position().toPoint();
    m_dragging = false;
}

void PaneCaption::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drivesDrag || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    if (!m_dragging) {
        // Small jitters are not drags: with a press at (5,5), a move to (9,8) has a Manhattan
        // length of 7, and it starts a drag only if 7 reaches the platform's drag distance.
        if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        // The grab offset is the press point in the pane's coordinates, so the pane can be placed
        // keeping the cursor at the same spot on it. Grabbing the mouse keeps moves coming after
        // the cursor leaves the caption.
        emit dragStarted(global, mapTo(m_pane, m_pressPos));
        grabMouse();
    }
    emit dragMoved(global);
}

void PaneCaption::mouseReleaseEvent(QMouseEvent* event)
{
    // A press and release with no drag is ignored like a plain click.
    if (!m_drivesDrag || !m_dragging) {
        event->ignore();
        return;
    }
    m_dragging = false;
    // The grab is released before dragFinished is emitted, so receivers see normal mouse routing.
    releaseMouse();
    emit dragFinished(event->globalPosition().toPoint());
}

void PaneCaption::mouseDoubleClickEvent(QMouseEvent* event)
{
    // This is emitted whether or not the caption drives the drag, and the event is accepted so it
    // goes no further.
    emit doubleClicked();
    event->accept();
}

} // namespace desk
