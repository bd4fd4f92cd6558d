#pragma once

#include "framework/core/CommandTarget.h"

#include <QIcon>
#include <QWidget>

namespace desk {

class Document;
class DocumentTemplate;
class View;

// A document window: one view of a document, shown as a tab of the main frame's document
// area. Closing it destroys the view (the Destroy message first, then the view object, while
// its native window still exists); the document closes with its last window.
class ChildFrame : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    ChildFrame();
    ~ChildFrame() override;

    virtual bool preCreateWindow() { return true; }

    View* view() const { return m_view; }
    Document* document() const;
    DocumentTemplate* documentTemplate() const { return m_template; }
    int menuId() const;

    // "title" or "title:n" when the document has several windows.
    QString frameTitle() const;
    void updateFrameTitle();
    QIcon frameIcon() const;

    // Makes this the active document window of the main frame.
    void activateFrame();
    // Destroys the view, leaves the document area and deletes itself later.
    void destroyFrame();

signals:
    void titleChanged(desk::ChildFrame* frame);
    void frameClosed(desk::ChildFrame* frame);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class DocumentTemplate;
    bool create(DocumentTemplate* docTemplate, Document* document, View* view, QWidget* parent);
    void destroyView();

    DocumentTemplate* m_template = nullptr;
    View* m_view = nullptr;
};

} // namespace desk
