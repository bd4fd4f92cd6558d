/*
 * Keeps document windows as pages of a stack widget and gives each shown window a tab, whose data
 * holds the window pointer as an integer; that pointer is how tabs, pages and the active window
 * are matched. adopt puts a window in the stack with no tab and hooks its close, destruction and
 * title signals. showFrame adds the tab and activates it. Tab changes then decide which page shows
 * and which window is active, and when the last tab goes the stack falls back to its empty page 0
 * while activeFrameChanged reports null.
 */
#include "framework/DocumentArea.h"

#include "framework/ChildFrame.h"
#include "framework/View.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace desk {

namespace {
ChildFrame* frameData(const QVariant& data)
{
    // Reverses the encoding in showFrame: the integer becomes a QObject pointer first, then a
    // ChildFrame, in the same cast order used there.
    return static_cast<ChildFrame*>(reinterpret_cast<QObject*>(data.value<quintptr>()));
}
} // namespace

DocumentArea::DocumentArea(QWidget* parent)
    : QWidget(parent), m_tabs(new QTabBar(this)), m_stack(new QStackedWidget(this))
{
    m_tabs->setDocumentMode(true);
    m_tabs->setTabsClosable(true);
    m_tabs->setMovable(true);
    m_tabs->setExpanding(false);
    m_tabs->setElideMode(Qt::ElideMiddle);
    // Page 0 stays empty: the stack shows it while no document window is active, so that a
    // window joining the area is never shown before its tab is.
    m_stack->addWidget(new QWidget(m_stack));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_stack, 1);

    connect(m_tabs, &QTabBar::currentChanged, this, &DocumentArea::onCurrentTabChanged);
    connect(m_tabs, &QTabBar::tabCloseRequested, this, [this](int index) {
        // The tab is not removed here; it stays until forget runs for this window.
        if (ChildFrame* frame = frameData(m_tabs->tabData(index)))
            frame->close();
    });
}

DocumentArea::~DocumentArea()
{
    // The windows go with the area: nothing is left to forget.
    m_tabs->blockSignals(true);
    // Cuts the frames' links to forget and retitle, which would otherwise run against this
    // half-destroyed area when the child windows are deleted after this body.
    for (ChildFrame* frame : findChildren<ChildFrame*>())
        disconnect(frame, nullptr, this, nullptr);
}

void DocumentArea::adopt(ChildFrame* frame)
{
    m_stack->addWidget(frame);
    connect(frame, &ChildFrame::frameClosed, this, &DocumentArea::forget);
    connect(frame, &QObject::destroyed, this, &DocumentArea::forget);
    connect(frame, &ChildFrame::titleChanged, this, &DocumentArea::retitle);
}

void DocumentArea::showFrame(ChildFrame* frame)
{
    if (tabOf(frame) < 0) {
        // For the first tab, addTab makes it current and emits currentChanged before setTabData
        // runs, so onCurrentTabChanged finds no window; the activate call below then shows the
        // page and sets the active window.
        const int index = m_tabs->addTab(frame->frameIcon(), frame->frameTitle());
        m_tabs->setTabData(index, QVariant::fromValue(reinterpret_cast<quintptr>(
                                      static_cast<QObject*>(frame))));
        m_tabs->setTabToolTip(index, frame->frameTitle());
    }
    activate(frame);
}

void DocumentArea::activate(ChildFrame* frame)
{
    const int index = tabOf(frame);
    if (index < 0)
        return;
    m_tabs->setCurrentIndex(index);
    onCurrentTabChanged(index); // also when the tab was current already
}

ChildFrame* DocumentArea::activeFrame() const
{
    return m_active;
}

QList<ChildFrame*> DocumentArea::frames() const
{
    QList<ChildFrame*> shown;
    for (int i = 0; i < m_tabs->count(); ++i)
        shown.append(frameData(m_tabs->tabData(i)));
    return shown;
}

int DocumentArea::tabOf(const ChildFrame* frame) const
{
    // Linear scan over the stored pointers; -1 means the window has no tab, as with a window that
    // was only adopted.
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (frameData(m_tabs->tabData(i)) == frame)
            return i;
    }
    return -1;
}

void DocumentArea::forget(QObject* object)
{
    // Only the pointer is compared: the frame may be half destroyed.
    auto* frame = static_cast<ChildFrame*>(object);
    const int index = tabOf(frame);
    // Cleared before removeTab: when the last tab goes, currentChanged(-1) then finds nothing to
    // change, and the null report comes once, from the count check below.
    if (m_active == frame)
        m_active = nullptr;
    if (index >= 0)
        m_tabs->removeTab(index); // the next tab becomes current, and active
    // Also needed for a window that never got a tab, since adopt put it in the stack anyway; it
    // may run a second time for the same window (close, then destruction), when it finds nothing
    // left to remove.
    m_stack->removeWidget(frame);
    if (m_tabs->count() == 0) {
        m_stack->setCurrentIndex(0);
        emit activeFrameChanged(nullptr);
    }
}

void DocumentArea::retitle(ChildFrame* frame)
{
    const int index = tabOf(frame);
    if (index >= 0) {
        m_tabs->setTabText(index, frame->frameTitle());
        m_tabs->setTabToolTip(index, frame->frameTitle());
    }
}

void DocumentArea::onCurrentTabChanged(int index)
{
    // Index -1 comes with an empty bar; the stack is then left as is and only the active window
    // becomes null.
    ChildFrame* frame = index >= 0 ? frameData(m_tabs->tabData(index)) : nullptr;
    if (frame)
        m_stack->setCurrentWidget(frame);
    // Reselecting the window already active changes neither focus nor listeners.
    if (frame == m_active)
        return;
    m_active = frame;
    if (frame && frame->view())
        frame->view()->setFocus(Qt::OtherFocusReason);
    emit activeFrameChanged(frame);
}

} // namespace desk
