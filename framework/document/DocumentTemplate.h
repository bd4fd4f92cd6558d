#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace desk {

class ChildFrame;
class Document;
class View;

// Makes documents of one type together with their windows: document, child frame and view
// created by class, and the type's resource id, which names its menu, icon and seven-field
// document string (window title, document name, new-file name, filter name, extensions
// separated by ";", shell type id, shell type name; fields separated by line feeds).
class DocumentTemplate {
public:
    enum StringField { WindowTitle, DocumentName, FileNewName, FilterName, FilterExtension,
                       ShellTypeId, ShellTypeName };

    using DocumentFactory = std::function<Document*()>;
    using FrameFactory = std::function<ChildFrame*()>;
    using ViewFactory = std::function<View*()>;

    DocumentTemplate(int resourceId, DocumentFactory makeDocument, FrameFactory makeFrame,
                     ViewFactory makeView);
    ~DocumentTemplate();

    template <class DocumentClass, class FrameClass, class ViewClass>
    static std::unique_ptr<DocumentTemplate> create(int resourceId)
    {
        return std::make_unique<DocumentTemplate>(
            resourceId, [] { return new DocumentClass; }, [] { return new FrameClass; },
            [] { return new ViewClass; });
    }

    int resourceId() const { return m_resourceId; }
    QString documentString(StringField field) const;
    QStringList extensions() const; // with their dots, as the document string lists them
    bool listsExtensionOf(const QString& path) const;
    // "Filter name (*.a *.b)"-style entry for an open dialog: the filter name with its patterns.
    QString openFilter() const;
    QIcon icon() const;
    // What the system's MIME database calls files of this type (such as model/stl): the shell
    // registration offers the program for these too, besides the type it registers itself.
    void setSystemMimeTypes(const QStringList& types) { m_systemMimeTypes = types; }
    const QStringList& systemMimeTypes() const { return m_systemMimeTypes; }

    // Opens a file (or a new, empty document for an empty path) into a new window:
    // document, then child frame and view, then the document's open hook; on failure the
    // new window is destroyed and null returned; on success the path name is set, the view
    // gets its initial update and the window is shown afterwards when makeVisible.
    Document* openDocumentFile(const QString& path, bool makeVisible = true);
    // Another window on an open document (New Window); null on failure.
    ChildFrame* createNewWindow(Document* document);

    const std::vector<Document*>& documents() const { return m_documents; }
    Document* findDocument(const QString& path) const;
    void closeAllDocuments();

private:
    friend class Document;
    ChildFrame* createFrame(Document* document);
    void initialUpdateFrame(ChildFrame* frame, bool makeVisible);
    void removeDocument(Document* document);
    void forgetDocument(Document* document);
    void setDefaultTitle(Document* document);

    int m_resourceId;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    ViewFactory m_makeView;
    std::vector<Document*> m_documents;
    QStringList m_systemMimeTypes;
    int m_untitledCount = 0;
};

} // namespace desk
