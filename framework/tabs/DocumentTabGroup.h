#pragma once

#include "framework/tabs/StyledTabBar.h"

#include <QList>
#include <QWidget>

class QToolButton;

namespace desk {

// What the frame asks of its tabbed document groups.
struct TabGroupSettings {
    TabStyle style = TabStyle::ThreeD;
    bool activeTabCloseButton = false;
    bool tabIcons = true;
    bool autoColor = false;
    bool documentMenu = false;  // a menu of the group's documents at the right of its strip
};

// One group of document windows: its tab strip and the area where its current window
// shows. The windows themselves are not its children (the groups' owner places them
// over the area), so moving a window between groups never changes its parent.
// A document's tab follows its window title and icon.
class DocumentTabGroup : public QWidget {
    Q_OBJECT
public:
    explicit DocumentTabGroup(const TabGroupSettings& settings, QWidget* parent = nullptr);

    void applySettings(const TabGroupSettings& settings);
    void addDocument(QWidget* document, int position = -1);
    void takeDocument(QWidget* document);
    QList<QWidget*> documents() const { return m_documents; }
    bool contains(QWidget* document) const { return m_documents.contains(document); }
    int count() const { return m_documents.size(); }
    QWidget* currentDocument() const;
    void setCurrentDocument(QWidget* document);
    StyledTabBar* tabBar() const { return m_bar; }
    QToolButton* documentMenuButton() const { return m_menuButton; }
    QWidget* pageArea() const { return m_pageArea; }

    // Drag data of a dragged tab: the document's key as text.
    static QString mimeType();

signals:
    void currentDocumentChanged(QWidget* document);
    void documentActivated(QWidget* document);
    void pageAreaMoved();
    void documentCloseRequested(QWidget* document);
    void tabContextMenuRequested(QWidget* document, const QPoint& globalPos);
    void documentDraggedOut(QWidget* document);
    void documentDropped(quint64 documentKey, DocumentTabGroup* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void fillDocumentMenu();
    void syncTab(QWidget* document);

    StyledTabBar* m_bar;
    QToolButton* m_menuButton;
    QWidget* m_pageArea;
    QList<QWidget*> m_documents;   // in tab order
};

} // namespace desk
