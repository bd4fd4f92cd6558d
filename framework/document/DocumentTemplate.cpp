/*
 * Creates and tracks the documents of one type and the windows that show them. openDocumentFile
 * makes the document through its factory and lists it in m_documents, then builds a child frame
 * and view through createFrame and runs the document's new or open hook. After that the view gets
 * its initial update and the frame is shown in the document area. Each failure undoes what was
 * made before it, and forgetDocument drops a document only while it is still listed, since closing
 * its last view can already have removed it. The document string, extensions, filter and icon all
 * come from the resources under the template's resource id.
 */
#include "framework/document/DocumentTemplate.h"

#include "framework/core/Resources.h"
#include "framework/core/WaitCursor.h"
#include "framework/document/ApplicationServices.h"
#include "framework/document/ChildFrame.h"
#include "framework/document/Document.h"
#include "framework/document/DocumentArea.h"
#include "framework/document/View.h"

#include <QFileInfo>

#include <algorithm>

namespace desk {

namespace {

// Null when there is no ApplicationServices instance; createFrame then makes no frame and
// initialUpdateFrame shows nothing.
DocumentArea* documentArea()
{
    ApplicationServices* app = ApplicationServices::instance();
    return app ? app->documentArea() : nullptr;
}

} // namespace

DocumentTemplate::DocumentTemplate(int resourceId, DocumentFactory makeDocument,
                                   FrameFactory makeFrame, ViewFactory makeView)
    : m_resourceId(resourceId), m_makeDocument(std::move(makeDocument)),
      m_makeFrame(std::move(makeFrame)), m_makeView(std::move(makeView))
{
}

DocumentTemplate::~DocumentTemplate()
{
    // Closing a document closes its windows, which deletes it, so no document outlives its
    // template.
    closeAllDocuments();
}

QString DocumentTemplate::documentString(StringField field) const
{
    // A section with the same start and end index returns just that field, and a field past the
    // last line feed gives an empty string; for "Title\nDoc\n...", DocumentName (1) returns "Doc".
    return Resources::instance().string(m_resourceId).section(QLatin1Char('\n'), field, field);
}

QStringList DocumentTemplate::extensions() const
{
    // SkipEmptyParts drops blanks, so ".a;;.b;" gives ".a" and ".b".
    return documentString(FilterExtension).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool DocumentTemplate::listsExtensionOf(const QString& path) const
{
    const QString name = QFileInfo(path).fileName();
    const QStringList listed = extensions();
    return std::any_of(listed.begin(), listed.end(), [&](const QString& extension) {
        // The length check keeps a file named exactly like the extension, such as ".stl", from
        // matching; case is ignored, so "Part.STL" matches ".stl".
        return name.endsWith(extension, Qt::CaseInsensitive) && name.size() > extension.size();
    });
}

QString DocumentTemplate::openFilter() const
{
    QString name = documentString(FilterName);
    // With no filter name the type offers no open filter and the empty string is returned.
    if (name.isEmpty())
        return name;
    QStringList patterns;
    for (const QString& extension : extensions())
        patterns.append(QLatin1Char('*') + extension);
    // The dialog reads space-separated patterns between the last parentheses.
    const int open = name.lastIndexOf(QLatin1Char('('));
    // open > 0 keeps a name that is only a parenthesised group. Example: "Models (*.old)" with
    // extensions .a;.b is cut at index 7, trimmed to "Models" and becomes "Models (*.a *.b)".
    if (open > 0 && name.endsWith(QLatin1Char(')')))
        name.truncate(open);
    return name.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
        + QLatin1Char(')');
}

QIcon DocumentTemplate::icon() const
{
    return Resources::instance().icon(m_resourceId);
}

Document* DocumentTemplate::openDocumentFile(const QString& path, bool makeVisible)
{
    // The document is listed before its frame is made, so both failure paths below go through
    // forgetDocument to unlist and delete it.
    Document* document = m_makeDocument();
    if (!document)
        return nullptr;
    document->m_template = this;
    m_documents.push_back(document);

    ChildFrame* frame = createFrame(document);
    if (!frame) {
        forgetDocument(document);
        return nullptr;
    }

    bool opened = false;
    if (path.isEmpty()) {
        setDefaultTitle(document);
        opened = document->onNewDocument();
    } else {
        // The wait cursor lasts only while the open hook reads the file.
        WaitCursor wait;
        opened = document->onOpenDocument(path);
    }
    if (!opened) {
        // The frame is taken down and deleted before the document is forgotten; if that teardown
        // already closed the document, forgetDocument finds it gone and does nothing.
        frame->destroyFrame();
        delete frame;
        forgetDocument(document);
        return nullptr;
    }
    // The path name, and with it the recent-file entry, is set only after a successful open.
    if (!path.isEmpty())
        document->setPathName(path);
    initialUpdateFrame(frame, makeVisible);
    return document;
}

ChildFrame* DocumentTemplate::createNewWindow(Document* document)
{
    ChildFrame* frame = createFrame(document);
    if (frame)
        initialUpdateFrame(frame, true);
    return frame;
}

Document* DocumentTemplate::findDocument(const QString& path) const
{
    // Only the given path is made absolute; stored path names are compared as they are, so a match
    // needs them absolute too.
    const QString wanted = QFileInfo(path).absoluteFilePath();
    auto found = std::find_if(m_documents.begin(), m_documents.end(),
                              [&](const Document* d) { return d->pathName() == wanted; });
    return found == m_documents.end() ? nullptr : *found;
}

void DocumentTemplate::closeAllDocuments()
{
    // A copy, because closing a document can remove it from m_documents while the loop runs.
    const std::vector<Document*> documents = m_documents;
    for (Document* document : documents)
        document->onCloseDocument();
}

ChildFrame* DocumentTemplate::createFrame(Document* document)
{
    DocumentArea* area = documentArea();
    ChildFrame* frame = area ? m_makeFrame() : nullptr;
    if (!frame)
        return nullptr;
    View* view = m_makeView();
    // Before create() is tried, a failure only deletes the view and frame; once create() has run,
    // the frame also goes through destroyFrame.
    if (!view || !frame->preCreateWindow()) {
        delete view;
        delete frame;
        return nullptr;
    }
    if (!frame->create(this, document, view, area)) {
        frame->destroyFrame();
        delete frame;
        return nullptr;
    }
    return frame;
}

void DocumentTemplate::initialUpdateFrame(ChildFrame* frame, bool makeVisible)
{
    // The view gets its first update and the frame its title before it is shown, so both are ready
    // when the tab appears.
    if (View* view = frame->view())
        view->onInitialUpdate();
    frame->updateFrameTitle();
    if (makeVisible) {
        if (DocumentArea* area = documentArea())
            area->showFrame(frame);
    }
}

void DocumentTemplate::removeDocument(Document* document)
{
    m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), document),
                      m_documents.end());
    // The template owns its documents: this is where they are deleted.
    delete document;
}

void DocumentTemplate::forgetDocument(Document* document)
{
    // A document whose last view went has closed itself already.
    if (std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end())
        removeDocument(document);
}

void DocumentTemplate::setDefaultTitle(Document* document)
{
    QString name = documentString(DocumentName);
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    // The counter only grows, so new documents are named Untitled1, Untitled2 and so on even after
    // earlier ones close; a DocumentName field replaces Untitled.
    document->setTitle(name + QString::number(++m_untitledCount));
}

} // namespace desk
