#include "framework/document/DocumentArea.h"

#include "framework/document/ChildFrame.h"
#include "framework/document/View.h"
#include "framework/tabs/DocumentTabGroups.h"

#include <QVBoxLayout>

namespace desk {

DocumentArea::DocumentArea(QWidget* parent)
    : QWidget(parent), m_groups(new DocumentTabGroups(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_groups);
    connect(m_groups, &DocumentTabGroups::activeDocumentChanged, this,
            [this](QWidget* window) { onActiveChanged(qobject_cast<ChildFrame*>(window)); });
    connect(m_groups, &DocumentTabGroups::documentCloseRequested, this, [](QWidget* window) { window->close(); });
}

DocumentArea::~DocumentArea()
{
    // The windows go with the area: nothing is left to forget.
    m_groups->blockSignals(true);
    for (ChildFrame* frame : findChildren<ChildFrame*>())
        disconnect(frame, nullptr, this, nullptr);
}

void DocumentArea::adopt(ChildFrame* frame)
{
    // The groups drop a window that is destroyed by themselves; a closed one goes at once.
    m_groups->adopt(frame);
    connect(frame, &ChildFrame::frameClosed, m_groups, &DocumentTabGroups::removeDocument);
}

void DocumentArea::showFrame(ChildFrame* frame)
{
    // The tab shows the window's title and icon, and follows them.
    frame->setWindowIcon(frame->frameIcon());
    m_groups->addDocument(frame);
    activate(frame);
}

void DocumentArea::activate(ChildFrame* frame)
{
    if (!m_groups->groupOf(frame))
        return;
    m_groups->activateDocument(frame);
    onActiveChanged(frame);
}

ChildFrame* DocumentArea::activeFrame() const
{
    return m_active;
}

QList<ChildFrame*> DocumentArea::frames() const
{
    QList<ChildFrame*> shown;
    for (QWidget* window : m_groups->documents())
        shown.append(static_cast<ChildFrame*>(window));
    return shown;
}

void DocumentArea::onActiveChanged(ChildFrame* frame)
{
    if (frame && frame->view())
        frame->view()->setFocus(Qt::OtherFocusReason);
    if (frame == m_active)
        return;
    m_active = frame;
    emit activeFrameChanged(frame);
}

} // namespace desk
