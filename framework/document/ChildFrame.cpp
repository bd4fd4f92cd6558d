/*
 * Hosts a single view in a margin-free vertical layout and ties it to its document and template.
 * create places the frame in a document area or another parent, adds the view to the layout and to
 * the document, then has the view create its window. destroyView tears the view down in a fixed
 * order and is used by both destroyFrame and the destructor. The title is derived from the
 * document and from the view's position among the document's views.
 */
#include "framework/document/ChildFrame.h"

#include "framework/document/Document.h"
#include "framework/document/DocumentArea.h"
#include "framework/document/DocumentTemplate.h"
#include "framework/document/View.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace desk {

ChildFrame::ChildFrame()
{
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the view fill the frame completely.
    layout->setContentsMargins(0, 0, 0, 0);
}

ChildFrame::~ChildFrame()
{
    // destroyView clears m_view first, so running it here after destroyFrame does nothing more.
    destroyView();
}

Document* ChildFrame::document() const
{
    return m_view ? m_view->document() : nullptr;
}

int ChildFrame::menuId() const
{
    // A frame with no template reports menu id 0.
    return m_template ? m_template->resourceId() : 0;
}

QString ChildFrame::frameTitle() const
{
    const Document* doc = document();
    if (!doc)
        return windowTitle();
    const auto& views = doc->views();
    if (views.size() < 2)
        return doc->title();
    // The number is the view's 1-based position in the document's list: the third of three windows
    // of "Report" is titled "Report:3".
    const auto index = std::find(views.begin(), views.end(), m_view) - views.begin();
    return doc->title() + QLatin1Char(':') + QString::number(index + 1);
}

void ChildFrame::updateFrameTitle()
{
    const QString title = frameTitle();
    // The signal fires only on a real change.
    if (title == windowTitle())
        return;
    setWindowTitle(title);
    emit titleChanged(this);
}

QIcon ChildFrame::frameIcon() const
{
    return m_template ? m_template->icon() : QIcon();
}

void ChildFrame::activateFrame()
{
    // The frame walks up to the nearest document area and does nothing if it has none.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<DocumentArea*>(ancestor)) {
            area->activate(this);
            return;
        }
    }
}

void ChildFrame::destroyFrame()
{
    destroyView();
    // The frame is hidden and reported before deletion, and deleteLater keeps the pointer valid
    // while receivers handle frameClosed.
    hide();
    emit frameClosed(this);
    deleteLater();
}

void ChildFrame::closeEvent(QCloseEvent* event)
{
    Document* doc = document();
    // Closing the last window closes the document: it may want saving first.
    if (doc && doc->views().size() == 1 && !doc->saveModified()) {
        event->ignore();
        return;
    }
    event->accept();
    destroyFrame();
}

bool ChildFrame::create(DocumentTemplate* docTemplate, Document* document, View* view,
                        QWidget* parent)
{
    m_template = docTemplate;
    m_view = view;
    // A document area takes the frame through adopt; any other parent is set directly.
    if (auto* area = qobject_cast<DocumentArea*>(parent))
        area->adopt(this);
    else
        setParent(parent);
    layout()->addWidget(view); // placed before its native window exists: the id never changes
    document->addView(view);
    if (!view->preCreateWindow() || !view->createWindow())
        return false;
    updateFrameTitle();
    return true;
}

void ChildFrame::destroyView()
{
    View* view = m_view;
    m_view = nullptr;
    if (!view)
        return;
    view->destroyWindow(); // the Destroy message goes through the chain first ...
    delete view;           // ... then the view object goes, while its window still exists
}

} // namespace desk
