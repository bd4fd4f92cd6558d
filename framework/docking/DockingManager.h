#pragma once

#include "framework/docking/SmartDockingMarkers.h"

#include <QMap>
#include <QObject>
#include <QPointer>

class QMainWindow;
class QTimer;
class QToolBar;

namespace desk {

class AutoHideStrip;
class DockPane;

// Docking of a frame's panes: where they may dock, how a dragged pane docks (the
// toolkit's own previews, or smart docking with drop markers), auto-hide strips on the
// frame's sides, and showing, hiding and laying out panes again. One per frame; it is
// a child of the frame.
class DockingManager : public QObject {
    Q_OBJECT
public:
    enum class Mode { Standard, Smart };

    explicit DockingManager(QMainWindow* frame);
    // The frame's manager, or null before one was made.
    static DockingManager* of(const QWidget* frame);

    QMainWindow* frame() const { return m_frame; }

    void enableDocking(Qt::DockWidgetAreas areas);
    Qt::DockWidgetAreas dockingAreas() const { return m_areas; }
    void setDockingMode(Mode mode);
    Mode dockingMode() const { return m_mode; }
    void enableAutoHide(Qt::DockWidgetAreas areas);
    Qt::DockWidgetAreas autoHideAreas() const { return m_autoHideAreas; }

    // Docks the pane at its side and takes it under management.
    void addPane(DockPane* pane);
    void dockPane(DockPane* pane, Qt::DockWidgetArea side);
    void dockBeside(DockPane* pane, DockPane* target, Qt::DockWidgetArea sideOfTarget);
    void tabPane(DockPane* pane, DockPane* with);
    void floatPane(DockPane* pane, const QPoint& globalTopLeft);
    void showPane(DockPane* pane, bool show, bool delay = false, bool activate = false);
    void recalcLayout();

    QList<DockPane*> panes() const;
    DockPane* pane(int id) const;
    // The frame's toolbars that the user may show or hide (not strips, not hidden ones).
    QList<QToolBar*> toolBars() const;

    // Auto-hide: the pane leaves its side for a tab on that side's strip.
    bool setAutoHide(DockPane* pane, bool on);
    Qt::DockWidgetArea autoHideSide(DockPane* pane) const { return m_autoHidden.value(pane); }
    AutoHideStrip* strip(Qt::DockWidgetArea side) const { return m_strips.value(side); }
    void slideOut(DockPane* pane);
    void slideIn(DockPane* pane);
    bool isSlidOut(DockPane* pane) const;

    // The drag of a pane by its caption under smart docking.
    void beginDrag(DockPane* pane, const QPoint& globalPos, const QPoint& grabOffset);
    void moveDrag(const QPoint& globalPos);
    void endDrag(const QPoint& globalPos);
    SmartDockingMarkers* markers() const { return m_markers; }

signals:
    void layoutChanged();

private:
    void watchPane(DockPane* pane);
    void applyDragMode(DockPane* pane);
    DockPane* dockedPaneAt(const QPoint& globalPos, DockPane* except) const;
    QRect slideRect(DockPane* pane) const;
    void checkSlidOut();
    void followFocus(QWidget* now);

    QMainWindow* m_frame;
    Qt::DockWidgetAreas m_areas = Qt::AllDockWidgetAreas;
    Qt::DockWidgetAreas m_autoHideAreas = Qt::NoDockWidgetArea;
    Mode m_mode = Mode::Standard;
    QList<QPointer<DockPane>> m_panes;
    QMap<DockPane*, Qt::DockWidgetArea> m_autoHidden;
    QMap<Qt::DockWidgetArea, AutoHideStrip*> m_strips;
    SmartDockingMarkers* m_markers;
    QPointer<DockPane> m_dragged;
    QPoint m_grabOffset;
    QTimer* m_slideTimer;
};

} // namespace desk
