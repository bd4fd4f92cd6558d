/*
 * Shows drop markers in a frameless, top-most tool window laid exactly over the frame, so the
 * frame's coordinates and the window's own coincide. Each call to track re-places the window,
 * records the pane under the cursor and its rectangle, finds the target under the cursor, and
 * masks the window to the markers plus the outline of the preview. Marker rectangles are computed
 * on demand from the window size and the pane rectangle, so hit testing, masking and painting all
 * use the same geometry. Frame markers are tested before the pane's cross.
 */
#include "framework/docking/SmartDockingMarkers.h"

#include "framework/docking/DockPane.h"
#include "framework/look/LookManager.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace desk {

namespace {
// Hit testing and painting both walk the sides in this fixed order.
const Qt::DockWidgetArea sides[] = {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea,
                                    Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea};
// This is the space between the middle marker of a pane's cross and each side marker.
const int gap = 4;
}

SmartDockingMarkers::SmartDockingMarkers(QWidget* frame)
    : QWidget(frame, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                         | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_frame(frame)
{
    setObjectName(QStringLiteral("smartDockingMarkers"));
    // Mouse events pass through to whatever lies beneath the markers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Showing the markers does not take activation away from the dragged pane.
    setAttribute(Qt::WA_ShowWithoutActivating);
    hide();
}

QRect SmartDockingMarkers::frameMarker(Qt::DockWidgetArea area) const
{
    const int s = markerSize;
    switch (area) {
    // In an 800×600 window the left marker sits at (8,284) and is 32×32, centred vertically 8
    // pixels in from the edge.
    case Qt::LeftDockWidgetArea: return QRect(8, height() / 2 - s / 2, s, s);
    case Qt::RightDockWidgetArea: return QRect(width() - 8 - s, height() / 2 - s / 2, s, s);
    case Qt::TopDockWidgetArea: return QRect(width() / 2 - s / 2, 8, s, s);
    default: return QRect(width() / 2 - s / 2, height() - 8 - s, s, s);
    }
}

QRect SmartDockingMarkers::paneMarker(Qt::DockWidgetArea area) const
{
    const int s = markerSize;
    const QPoint c = m_paneRect.center();
    // The middle marker is centred on the pane. With a pane centre of (300,200) it sits at
    // (284,184), and the left marker one size plus the gap further, at (248,184).
    QRect middle(c.x() - s / 2, c.y() - s / 2, s, s);
    switch (area) {
    case Qt::LeftDockWidgetArea: return middle.translated(-(s + gap), 0);
    case Qt::RightDockWidgetArea: return middle.translated(s + gap, 0);
    case Qt::TopDockWidgetArea: return middle.translated(0, -(s + gap));
    case Qt::BottomDockWidgetArea: return middle.translated(0, s + gap);
    default: return middle;
    }
}

DockTarget SmartDockingMarkers::targetAt(const QPoint& globalPos) const
{
    const QPoint pos = mapFromGlobal(globalPos);
    for (Qt::DockWidgetArea side : sides) {
        // Frame markers are checked first, so where the pane's cross overlaps one, the frame side
        // wins.
        if (frameMarker(side).contains(pos))
            return DockTarget{DockTarget::FrameSide, side, nullptr};
    }
    if (m_pane) {
        for (Qt::DockWidgetArea side : sides) {
            if (paneMarker(side).contains(pos))
                return DockTarget{DockTarget::PaneSide, side, m_pane};
        }
        if (paneMarker(Qt::NoDockWidgetArea).contains(pos))
            return DockTarget{DockTarget::PaneTab, Qt::NoDockWidgetArea, m_pane};
    }
    // A default DockTarget has kind None: there is no drop place under the cursor.
    return DockTarget{};
}

void SmartDockingMarkers::track(const QPoint& globalPos, DockPane* paneUnderCursor)
{
    // The window is re-placed on every call, so it follows the frame if the frame has moved or
    // resized.
    setGeometry(QRect(m_frame->mapToGlobal(QPoint(0, 0)), m_frame->size()));
    m_pane = paneUnderCursor;
    m_paneRect = paneUnderCursor ? QRect(paneUnderCursor->mapTo(m_frame, QPoint(0, 0)), paneUnderCursor->size())
                                 : QRect();
    m_target = targetAt(globalPos);
    // The mask is set before showing, so only the markers and the outline ever appear on screen.
    setMask(shownRegion());
    show();
    // Above the dragged pane, which the window system may have raised as it moved.
    raise();
    update();
}

QRegion SmartDockingMarkers::shownRegion() const
{
    QRegion shown;
    for (Qt::DockWidgetArea side : sides)
        shown += frameMarker(side);
    if (m_pane) {
        for (Qt::DockWidgetArea side : sides)
            shown += paneMarker(side);
        shown += paneMarker(Qt::NoDockWidgetArea);
    }
    const QRect preview = previewRect();
    if (!preview.isEmpty())
        shown += QRegion(preview) - QRegion(preview.adjusted(outlineWidth, outlineWidth, -outlineWidth, -outlineWidth));
    return shown;
}

QRect SmartDockingMarkers::previewRect() const
{
    // A frame side previews against the whole window, a pane side against the pane's rectangle.
    const QRect base = m_target.kind == DockTarget::FrameSide ? rect() : m_paneRect;
    switch (m_target.kind) {
    case DockTarget::None: return QRect();
    case DockTarget::PaneTab: return m_paneRect;
    default: break;
    }
    // A frame side takes a quarter of the frame and a pane side half the pane. In an 800×600 frame
    // a left drop previews 200×600; on a 400×300 pane a top drop previews 400×150.
    const int w = base.width() / (m_target.kind == DockTarget::FrameSide ? 4 : 2);
    const int h = base.height() / (m_target.kind == DockTarget::FrameSide ? 4 : 2);
    switch (m_target.area) {
    case Qt::LeftDockWidgetArea: return QRect(base.left(), base.top(), w, base.height());
    case Qt::RightDockWidgetArea: return QRect(base.right() - w, base.top(), w, base.height());
    case Qt::TopDockWidgetArea: return QRect(base.left(), base.top(), base.width(), h);
    default: return QRect(base.left(), base.bottom() - h, base.width(), h);
    }
}

void SmartDockingMarkers::paintMarker(QPainter& painter, const QRect& r, Qt::DockWidgetArea arrow,
                                      bool hot) const
{
    const LookColors& c = LookManager::instance().colors();
    painter.setPen(QPen(c.border, 1));
    painter.setBrush(hot ? c.highlight : c.faceLight);
    // The rectangle shrinks by one pixel so the 1-pixel pen stays inside the marker; the corner
    // radius is 4.
    painter.drawRoundedRect(r.adjusted(0, 0, -1, -1), 4, 4);
    // The arrow or tab square is drawn in the marker's inner 16×16 area, 8 pixels in from each
    // edge.
    const QRect inner = r.adjusted(8, 8, -8, -8);
    painter.setBrush(c.activeCaption);
    // The middle marker shows a filled square for tabbing instead of an arrow.
    if (arrow == Qt::NoDockWidgetArea) {
        painter.drawRect(inner);
        return;
    }
    QPainterPath triangle;
    const QPoint m = inner.center();
    // Each triangle's tip points toward its side, with its base along the opposite edge of the
    // inner area.
    switch (arrow) {
    case Qt::LeftDockWidgetArea:
        triangle.moveTo(inner.left(), m.y()); triangle.lineTo(inner.right(), inner.top());
        triangle.lineTo(inner.right(), inner.bottom()); break;
    case Qt::RightDockWidgetArea:
        triangle.moveTo(inner.right(), m.y()); triangle.lineTo(inner.left(), inner.top());
        triangle.lineTo(inner.left(), inner.bottom()); break;
    case Qt::TopDockWidgetArea:
        triangle.moveTo(m.x(), inner.top()); triangle.lineTo(inner.left(), inner.bottom());
        triangle.lineTo(inner.right(), inner.bottom()); break;
    default:
        triangle.moveTo(m.x(), inner.bottom()); triangle.lineTo(inner.left(), inner.top());
        triangle.lineTo(inner.right(), inner.top()); break;
    }
    triangle.closeSubpath();
    painter.drawPath(triangle);
}

void SmartDockingMarkers::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The window shows only its markers and the outline (its mask), so the frame's content
    // stays visible through the place the pane would take.
    painter.fillRect(previewRect(), LookManager::instance().colors().highlight);
    painter.setRenderHint(QPainter::Antialiasing);
    for (Qt::DockWidgetArea side : sides) {
        paintMarker(painter, frameMarker(side), side,
                    m_target.kind == DockTarget::FrameSide && m_target.area == side);
    }
    // With no pane under the cursor, only the four frame markers are drawn.
    if (!m_pane)
        return;
    for (Qt::DockWidgetArea side : sides) {
        paintMarker(painter, paneMarker(side), side,
                    m_target.kind == DockTarget::PaneSide && m_target.area == side);
    }
    paintMarker(painter, paneMarker(Qt::NoDockWidgetArea), Qt::NoDockWidgetArea,
                m_target.kind == DockTarget::PaneTab);
}

} // namespace desk
