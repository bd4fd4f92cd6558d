#pragma once

#include "framework/tabs/DocumentTabGroup.h"

#include <QPointer>
#include <QWidget>

class QMenu;
class QSplitter;

namespace desk {

// The document windows of a frame as tabbed groups. There is always at least one
// group; further groups stand side by side (vertical groups) or one above another
// (horizontal groups), never both at once. A group vanishes with its last tab.
// Every document window is a child of this widget from adoption on and is only placed
// over its group's page area, so that its native window keeps its parent for life.
class DocumentTabGroups : public QWidget {
    Q_OBJECT
public:
    enum class Arrangement { Horizontal, Vertical };

    explicit DocumentTabGroups(QWidget* parent = nullptr);

    void setSettings(const TabGroupSettings& settings);
    const TabGroupSettings& settings() const { return m_settings; }

    // Makes the window a (hidden) child without a tab.
    void adopt(QWidget* document);
    // Adopts the window if needed, gives it a tab in the active group and activates it.
    void addDocument(QWidget* document);
    // Takes a document window out without closing it (for instance after it closed itself).
    void removeDocument(QWidget* document);
    // Asks the window to close; takes it out when it agrees. Returns whether it closed.
    bool closeDocument(QWidget* document);

    QList<QWidget*> documents() const;
    QWidget* activeDocument() const { return m_active; }
    void activateDocument(QWidget* document);

    int groupCount() const;
    DocumentTabGroup* group(int index) const;
    DocumentTabGroup* groupOf(QWidget* document) const;
    Arrangement arrangement() const;

    bool canCreateGroup(Arrangement arrangement, QWidget* document) const;
    // Moves the document into a new group after its own one.
    bool newGroup(Arrangement arrangement, QWidget* document);
    bool canMoveToNeighbour(QWidget* document, int step) const;
    // Moves the document to the next (step 1) or previous (step -1) group.
    bool moveToNeighbour(QWidget* document, int step);
    void moveDocument(QWidget* document, DocumentTabGroup* target);

    // The tab menu of a document: close, new groups, move to the next or previous group.
    QMenu* createTabMenu(QWidget* document, QWidget* parent);

signals:
    void activeDocumentChanged(QWidget* document);
    void documentCloseRequested(QWidget* document);

private:
    DocumentTabGroup* createGroup(int position);
    void removeGroupIfEmpty(DocumentTabGroup* group);
    DocumentTabGroup* activeGroup() const;
    void startTabDrag(QWidget* document);
    void dropDocument(quint64 key, DocumentTabGroup* target);
    void setActive(QWidget* document);
    void followFocus(QWidget* now);
    void layoutDocuments();
    void forget(QWidget* document, bool alive);

    QSplitter* m_splitter;
    TabGroupSettings m_settings;
    QPointer<QWidget> m_active;
};

} // namespace desk
