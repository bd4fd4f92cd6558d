/*
 * Manages a frame's dock panes: which frame sides they may dock on or auto-hide to, one
 * AutoHideStrip per auto-hide side, and a map from each auto-hidden pane to its side. The pane
 * list holds QPointers, so destroyed panes drop out of panes(). Each docking call runs watchPane
 * first, so any pane passed in becomes managed and its caption's drag signals are connected. An
 * auto-hidden pane floats hidden, and slideOut shows it over the frame beside its strip. A timer
 * then slides it back in once it is neither pointed at nor focused and no mouse button is down.
 * Under smart docking, a caption drag runs beginDrag, moveDrag and endDrag; the markers follow the
 * cursor, and their final target decides where the pane docks.
 */
#include "framework/docking/DockingManager.h"

#include "framework/docking/AutoHideStrip.h"
#include "framework/docking/DockPane.h"
#include "framework/docking/PaneCaption.h"

#include <QApplication>
#include <QCursor>
#include <QLayout>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace desk {

namespace {
// The interval between checks of whether a slid-out pane should slide back in.
const int slideCheckMs = 400;

// Maps a dock side to the toolbar area that holds that side's strip. NoDockWidgetArea and any
// other value fall to the bottom.
Qt::ToolBarArea toolBarAreaFor(Qt::DockWidgetArea side)
{
    switch (side) {
    case Qt::LeftDockWidgetArea: return Qt::LeftToolBarArea;
    case Qt::RightDockWidgetArea: return Qt::RightToolBarArea;
    case Qt::TopDockWidgetArea: return Qt::TopToolBarArea;
    default: return Qt::BottomToolBarArea;
    }
}
}

DockingManager::DockingManager(QMainWindow* frame)
    : QObject(frame)
    , m_frame(frame)
    , m_markers(new SmartDockingMarkers(frame))
    , m_slideTimer(new QTimer(this))
{
    // of() looks for this exact name among the frame's direct children.
    setObjectName(QStringLiteral("dockingManager"));
    frame->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks
                          | QMainWindow::AllowTabbedDocks);
    frame->setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::South);
    connect(m_slideTimer, &QTimer::timeout, this, &DockingManager::checkSlidOut);
    // Caption highlighting follows application-wide focus changes.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
}

DockingManager* DockingManager::of(const QWidget* frame)
{
    return frame ? frame->findChild<DockingManager*>(QStringLiteral("dockingManager"), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

void DockingManager::enableDocking(Qt::DockWidgetAreas areas)
{
    // The stored areas also reach panes added later, through watchPane.
    m_areas = areas;
    for (DockPane* each : panes())
        each->setAllowedAreas(areas);
}

void DockingManager::setDockingMode(Mode mode)
{
    m_mode = mode;
    for (DockPane* each : panes())
        applyDragMode(each);
}

void DockingManager::applyDragMode(DockPane* pane)
{
    // Panes without a caption are left alone.
    if (PaneCaption* caption = pane->caption())
        caption->setDrivesDrag(m_mode == Mode::Smart);
}

void DockingManager::enableAutoHide(Qt::DockWidgetAreas areas)
{
    m_autoHideAreas = areas;
    for (Qt::DockWidgetArea side : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea,
                                    Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea}) {
        // Strips are only ever created here. Narrowing the areas later keeps existing strips, but
        // setAutoHide checks m_autoHideAreas before using one.
        if (!(areas & side) || m_strips.contains(side))
            continue;
        // The strip stays hidden until it holds a tab.
        auto* strip = new AutoHideStrip(side, m_frame);
        m_frame->addToolBar(toolBarAreaFor(side), strip);
        strip->hide();
        connect(strip, &AutoHideStrip::paneHovered, this, &DockingManager::slideOut);
        connect(strip, &AutoHideStrip::paneClicked, this, [this](DockPane* pane) {
            // A click toggles between slid out and slid in.
            isSlidOut(pane) ? slideIn(pane) : slideOut(pane);
        });
        m_strips.insert(side, strip);
    }
}

void DockingManager::watchPane(DockPane* pane)
{
    // The check stops repeated calls from dockPane, tabPane and the others from doubling the
    // connections.
    if (m_panes.contains(pane))
        return;
    m_panes << pane;
    pane->setAllowedAreas(m_areas);
    applyDragMode(pane);
    connect(pane, &DockPane::pinToggled, this, [this](DockPane* p) { setAutoHide(p, !p->isAutoHidden()); });
    if (PaneCaption* caption = pane->caption()) {
        connect(caption, &PaneCaption::dragStarted, this,
                [this, pane](const QPoint& pos, const QPoint& offset) { beginDrag(pane, pos, offset); });
        connect(caption, &PaneCaption::dragMoved, this, &DockingManager::moveDrag);
        connect(caption, &PaneCaption::dragFinished, this, &DockingManager::endDrag);
    }
    // A destroyed pane leaves the auto-hide map and every strip. Its QPointer in m_panes turns
    // null on its own.
    connect(pane, &QObject::destroyed, this, [this, pane] {
        m_autoHidden.remove(pane);
        for (AutoHideStrip* strip : std::as_const(m_strips))
            strip->removePane(pane);
    });
}

void DockingManager::addPane(DockPane* pane)
{
    watchPane(pane);
    dockPane(pane, pane->side());
}

void DockingManager::dockPane(DockPane* pane, Qt::DockWidgetArea side)
{
    watchPane(pane);
    // Docking an auto-hidden pane first takes it off its strip. setAutoHide docks it at its old
    // side, and the code below then moves it to the requested side.
    if (pane->isAutoHidden())
        setAutoHide(pane, false);
    // A side that is not allowed falls back to the pane's own side.
    if (!(m_areas & side))
        side = pane->side();
    pane->setSide(side);
    pane->setFloating(false);
    m_frame->addDockWidget(side, pane);
    // Restores the last docked size across the side. For example, a bottom pane last docked at
    // 300x120 gets height 120, and a left one gets width 300.
    const QSize size = pane->dockedSize();
    if (size.isValid()) {
        const bool across = side == Qt::TopDockWidgetArea || side == Qt::BottomDockWidgetArea;
        m_frame->resizeDocks({pane}, {across ? size.height() : size.width()},
                             across ? Qt::Vertical : Qt::Horizontal);
    }
    pane->show();
    emit layoutChanged();
}

void DockingManager::dockBeside(DockPane* pane, DockPane* target, Qt::DockWidgetArea sideOfTarget)
{
    // A target that is not docked in this frame makes the pane dock at sideOfTarget on the frame
    // instead.
    const Qt::DockWidgetArea area = m_frame->dockWidgetArea(target);
    if (area == Qt::NoDockWidgetArea)
        return dockPane(pane, sideOfTarget);
    watchPane(pane);
    pane->setFloating(false);
    m_frame->addDockWidget(area, pane);
    pane->setSide(area);
    // Left or right of the target splits horizontally; above or below splits vertically.
    const Qt::Orientation orientation = sideOfTarget == Qt::LeftDockWidgetArea
                                                || sideOfTarget == Qt::RightDockWidgetArea
                                            ? Qt::Horizontal
                                            : Qt::Vertical;
    // The toolkit only places the second pane after the first: swap for left and top.
    if (sideOfTarget == Qt::RightDockWidgetArea || sideOfTarget == Qt::BottomDockWidgetArea)
        m_frame->splitDockWidget(target, pane, orientation);
    else
        m_frame->splitDockWidget(pane, target, orientation);
    pane->show();
    emit layoutChanged();
}

void DockingManager::tabPane(DockPane* pane, DockPane* with)
{
    watchPane(pane);
    pane->setFloating(false);
    const Qt::DockWidgetArea area = m_frame->dockWidgetArea(with);
    // If the target is not docked in the frame, the pane first goes to the target's remembered
    // side so it can be tabified.
    m_frame->addDockWidget(area == Qt::NoDockWidgetArea ? with->side() : area, pane);
    m_frame->tabifyDockWidget(with, pane);
    pane->show();
    pane->raise();
    emit layoutChanged();
}

void DockingManager::floatPane(DockPane* pane, const QPoint& globalTopLeft)
{
    // A pane without CanFloat is left where it is.
    if (!(pane->styles() & DockPane::CanFloat))
        return;
    watchPane(pane);
    if (pane->isAutoHidden())
        setAutoHide(pane, false);
    pane->setFloating(true);
    pane->move(globalTopLeft);
    pane->show();
    emit layoutChanged();
}

void DockingManager::showPane(DockPane* pane, bool show, bool delay, bool activate)
{
    if (pane->isAutoHidden()) {
        // An auto-hidden pane is shown or hidden by sliding, so it keeps its strip tab.
        show ? slideOut(pane) : slideIn(pane);
    } else {
        pane->setVisible(show);
    }
    if (show && activate) {
        pane->raise();
        if (QWidget* content = pane->widget())
            content->setFocus();
    }
    // delay lets a caller change several panes and then call recalcLayout once.
    if (!delay)
        recalcLayout();
}

void DockingManager::recalcLayout()
{
    if (QLayout* layout = m_frame->layout()) {
        layout->invalidate();
        layout->activate();
    }
    emit layoutChanged();
}

QList<DockPane*> DockingManager::panes() const
{
    QList<DockPane*> alive;
    // Skips panes that have been destroyed.
    for (const QPointer<DockPane>& each : m_panes) {
        if (each)
            alive << each;
    }
    return alive;
}

DockPane* DockingManager::pane(int id) const
{
    for (DockPane* each : panes()) {
        if (each->paneId() == id)
            return each;
    }
    return nullptr;
}

QList<QToolBar*> DockingManager::toolBars() const
{
    QList<QToolBar*> bars;
    for (QToolBar* bar : m_frame->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Auto-hide strips and toolbars whose toggle action is hidden are left out.
        if (!qobject_cast<AutoHideStrip*>(bar) && bar->toggleViewAction()->isVisible())
            bars << bar;
    }
    return bars;
}

bool DockingManager::setAutoHide(DockPane* pane, bool on)
{
    // Asking for the current state counts as success.
    if (on == pane->isAutoHidden())
        return true;
    if (on) {
        Qt::DockWidgetArea side = m_frame->dockWidgetArea(pane);
        // A pane that is undocked or floating uses its remembered side.
        if (side == Qt::NoDockWidgetArea || pane->isFloating())
            side = pane->side();
        // Fails without changes when the pane lacks CanAutoHide or its side has auto-hide off or
        // no strip.
        if (!(pane->styles() & DockPane::CanAutoHide) || !(m_autoHideAreas & side) || !m_strips.contains(side))
            return false;
        pane->setSide(side);
        m_autoHidden.insert(pane, side);
        pane->setAutoHiddenState(true);
        pane->hide();
        // Floats from now on, so that it can slide out over the frame without re-layout.
        pane->setFloating(true);
        pane->hide();
        // The new tab also makes the strip visible.
        m_strips[side]->addPane(pane);
    } else {
        // take returns the side the pane was hidden from and removes the entry.
        const Qt::DockWidgetArea side = m_autoHidden.take(pane);
        if (AutoHideStrip* strip = m_strips.value(side))
            strip->removePane(pane);
        pane->setAutoHiddenState(false);
        // Docks the pane back at that side, at its recorded docked size.
        dockPane(pane, side);
    }
    // With no auto-hidden pane left, nothing needs the slide-in checks.
    if (m_autoHidden.isEmpty())
        m_slideTimer->stop();
    emit layoutChanged();
    return true;
}

QRect DockingManager::slideRect(DockPane* pane) const
{
    // For a pane not in the map this gives NoDockWidgetArea, which falls to the bottom case below.
    const Qt::DockWidgetArea side = m_autoHidden.value(pane);
    const AutoHideStrip* strip = m_strips.value(side);
    // The slide area is the central widget in global coordinates, or the whole frame when there is
    // none.
    QRect area(m_frame->mapToGlobal(QPoint(0, 0)), m_frame->size());
    if (QWidget* central = m_frame->centralWidget())
        area = QRect(central->mapToGlobal(QPoint(0, 0)), central->size());
    QSize size = pane->dockedSize();
    // With no docked size, a quarter of the area is used; an 800x600 area gives 200x150.
    if (!size.isValid() || size.isEmpty())
        size = QSize(area.width() / 4, area.height() / 4);
    // The pane never asks to be larger than the area.
    const int w = qMin(size.width(), area.width());
    const int h = qMin(size.height(), area.height());
    const QRect stripRect = strip ? QRect(strip->mapToGlobal(QPoint(0, 0)), strip->size()) : QRect();
    // The pane spans the area along the strip and touches the strip's inner edge. For example, a
    // left strip whose right edge is at global x 24 puts the pane's left edge at x 25.
    switch (side) {
    case Qt::LeftDockWidgetArea: return QRect(stripRect.right() + 1, area.top(), w, area.height());
    case Qt::RightDockWidgetArea: return QRect(stripRect.left() - w, area.top(), w, area.height());
    case Qt::TopDockWidgetArea: return QRect(area.left(), stripRect.bottom() + 1, area.width(), h);
    default: return QRect(area.left(), stripRect.top() - h, area.width(), h);
    }
}

void DockingManager::slideOut(DockPane* pane)
{
    if (!pane->isAutoHidden())
        return;
    // Only one pane is slid out at a time.
    for (DockPane* other : m_autoHidden.keys()) {
        if (other != pane)
            slideIn(other);
    }
    const QRect wanted = slideRect(pane);
    pane->setGeometry(wanted);
    pane->show();
    // The pane may be larger than asked (its minimum size): keep its edge on the strip.
    QPoint corner = wanted.topLeft();
    const Qt::DockWidgetArea side = m_autoHidden.value(pane);
    if (side == Qt::RightDockWidgetArea)
        corner.setX(wanted.right() + 1 - pane->width());
    else if (side == Qt::BottomDockWidgetArea)
        corner.setY(wanted.bottom() + 1 - pane->height());
    pane->move(corner);
    pane->raise();
    // Restarts the periodic slide-in check.
    m_slideTimer->start(slideCheckMs);
}

void DockingManager::slideIn(DockPane* pane)
{
    // Only auto-hidden panes are hidden; a docked pane stays visible.
    if (pane->isAutoHidden())
        pane->hide();
}

bool DockingManager::isSlidOut(DockPane* pane) const { return pane->isAutoHidden() && pane->isVisible(); }

void DockingManager::checkSlidOut()
{
    const QPoint cursor = QCursor::pos();
    for (DockPane* pane : m_autoHidden.keys()) {
        if (!pane->isVisible())
            continue;
        // The tab counts as part of the pane, so moving the cursor from the tab onto the pane
        // keeps it out.
        const QToolButton* button = m_strips.value(m_autoHidden.value(pane))->buttonFor(pane);
        const bool pointed = pane->frameGeometry().contains(cursor)
                             || (button && QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).contains(cursor));
        const bool focused = pane->isAncestorOf(QApplication::focusWidget());
        // A held mouse button keeps the pane out, for example while it is being resized.
        if (!pointed && !focused && !QApplication::mouseButtons())
            slideIn(pane);
    }
}

DockPane* DockingManager::dockedPaneAt(const QPoint& globalPos, DockPane* except) const
{
    for (DockPane* each : panes()) {
        // Only visible docked panes other than the dragged one can be drop targets; the first one
        // in list order under the point wins.
        if (each == except || each->isFloating() || !each->isVisible())
            continue;
        if (QRect(each->mapToGlobal(QPoint(0, 0)), each->size()).contains(globalPos))
            return each;
    }
    return nullptr;
}

void DockingManager::beginDrag(DockPane* pane, const QPoint& globalPos, const QPoint& grabOffset)
{
    // Auto-hidden panes cannot be dragged.
    if (pane->isAutoHidden())
        return;
    m_dragged = pane;
    m_grabOffset = grabOffset;
    // A floatable pane floats at its current size so it follows the cursor. A pane that cannot
    // float stays docked, and only the markers move.
    if (!pane->isFloating() && (pane->styles() & DockPane::CanFloat)) {
        const QSize size = pane->size();
        pane->setFloating(true);
        pane->resize(size);
    }
    moveDrag(globalPos);
}

void DockingManager::moveDrag(const QPoint& globalPos)
{
    if (!m_dragged)
        return;
    // Keeps the grab point under the cursor. A grab offset of (30,10) with the cursor at (500,400)
    // puts the top-left corner at (470,390).
    if (m_dragged->isFloating())
        m_dragged->move(globalPos - m_grabOffset);
    m_markers->track(globalPos, dockedPaneAt(globalPos, m_dragged));
}

void DockingManager::endDrag(const QPoint& globalPos)
{
    if (!m_dragged)
        return;
    DockPane* pane = m_dragged;
    // Cleared before docking, so later moveDrag or endDrag calls during the docking do nothing.
    m_dragged = nullptr;
    // Tracks the drop point one last time, so the target matches where the button was released.
    m_markers->track(globalPos, dockedPaneAt(globalPos, pane));
    const DockTarget target = m_markers->target();
    m_markers->hide();
    switch (target.kind) {
    case DockTarget::FrameSide: dockPane(pane, target.area); break;
    case DockTarget::PaneSide: dockBeside(pane, target.pane, target.area); break;
    case DockTarget::PaneTab: tabPane(pane, target.pane); break;
    case DockTarget::None:
        // A pane that may not float goes back where it was.
        if (!pane->isFloating())
            dockPane(pane, pane->side());
        emit layoutChanged();
        break;
    }
}

void DockingManager::followFocus(QWidget* now)
{
    for (DockPane* each : panes()) {
        // Only the caption of the pane that contains the focus widget is active; a null focus
        // deactivates every caption.
        if (PaneCaption* caption = each->caption())
            caption->setActive(now && each->isAncestorOf(now));
    }
}

} // namespace desk
