#pragma once

#include <QPointer>
#include <QWidget>

namespace desk {

class DockPane;

// Where a dragged pane would dock if dropped now.
struct DockTarget {
    enum Kind { None, FrameSide, PaneSide, PaneTab };
    Kind kind = None;
    Qt::DockWidgetArea area = Qt::NoDockWidgetArea;   // the side, of the frame or of the pane
    DockPane* pane = nullptr;                         // the pane docked beside or tabbed with
};

// The drop markers shown over the frame while a pane is dragged with smart docking:
// one marker at each edge of the frame, and a cross of five over the pane under the
// cursor (its four sides and, in the middle, a tab beside it), with the place the pane
// would take outlined. A tool window of its own above the frame and the dragged pane, cut
// to the markers' shapes: the frame's native child windows (render views) would cover a
// child widget, and the pane dragged under the pointer would cover the marker there.
class SmartDockingMarkers : public QWidget {
    Q_OBJECT
public:
    explicit SmartDockingMarkers(QWidget* frame);

    // Follows the cursor; the pane under it (if any) gets the cross of markers.
    void track(const QPoint& globalPos, DockPane* paneUnderCursor);
    DockTarget target() const { return m_target; }
    DockTarget targetAt(const QPoint& globalPos) const;

    static constexpr int markerSize = 32;
    static constexpr int outlineWidth = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect frameMarker(Qt::DockWidgetArea area) const;
    QRect paneMarker(Qt::DockWidgetArea area) const;   // NoDockWidgetArea: the middle
    QRect previewRect() const;
    QRegion shownRegion() const;
    void paintMarker(QPainter& painter, const QRect& rect, Qt::DockWidgetArea arrow, bool hot) const;

    QWidget* m_frame;
    QPointer<DockPane> m_pane;
    QRect m_paneRect;   // in the frame's coordinates, which are this window's too
    DockTarget m_target;
};

} // namespace desk
