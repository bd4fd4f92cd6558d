#pragma once

#include "framework/core/CommandRoute.h"
#include "framework/core/CommandTarget.h"

#include <QMainWindow>
#include <QPointer>

#include <vector>

class QMenu;
class QShortcut;

namespace desk {

class ChildFrame;
class Document;
class DocumentArea;
class View;

// The multiple-document main window: the document windows as tabs of a central area, the
// menu bar showing the active document type's menu (or the frame's own when no document
// window is active), the accelerator table, the title "document - application" and file drops.
// Commands route from here: active view, its document, its child frame, this frame, the
// application. Menu items, accelerators and toolbar actions of a command that nothing
// handles are disabled.
class MainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    MainFrame();
    ~MainFrame() override;

    // Loads menu, accelerator table, icon and title of the resource id, creates the window
    // (running onCreate) and restores the saved workspace. False when onCreate fails.
    virtual bool loadFrame(int resourceId);
    // Hooks run before and while the window is created; false fails the creation.
    virtual bool preCreateWindow() { return true; }
    virtual bool onCreate();
    // Hook for the saved workspace (placement, docking, toolbars) in the profile.
    virtual void loadWorkspace();
    virtual void saveWorkspace();

    int resourceId() const { return m_resourceId; }
    DocumentArea* documentArea() const { return m_area; }
    ChildFrame* activeChildFrame() const;
    View* activeView() const;
    Document* activeDocument() const;

    // Shows a menu resource on the menu bar; called with the active window's type menu.
    virtual void showMenu(int menuId);
    int shownMenuId() const { return m_shownMenuId; }

    // The focused widget of this frame when it is a command target, then the active view, its
    // document, its child frame, this frame and the application.
    CommandRoute commandRoute() const;
    // Runs a command as routed (false when disabled or unhandled) and asks for its state.
    bool routeCommand(int id);
    CommandState queryCommand(int id) const;
    // Refreshes enabled, checked and text state of every command action in the frame.
    void updateCommandActions();

    // The title bar reads "document - application" when set.
    void setPrefixTitle(bool on);
    void updateFrameTitle();

    // Each local file dropped on the frame or its floating panes opens as if chosen in the
    // Open dialog, whatever lies under the pointer: a browser, a view's render window.
    void setAcceptFiles(bool accept) { m_acceptFiles = accept; }

    // New Window (57648): another window on the active document.
    void onWindowNew();
    // The windows-management dialog, modal; its Save saves the documents of the chosen
    // windows as the Save command does, each document once.
    void showWindowsDialog();

    // Closes every document window (asking to save modified documents); false on cancel.
    bool closeAllDocuments();

signals:
    void activeChildFrameChanged(desk::ChildFrame* frame);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void installAccelerators(int tableId);
    void giveTablesToKeyboardManager();
    int acceleratorTableOf(const ChildFrame* frame) const;
    QList<ChildFrame*> allChildFrames() const;
    void onActiveFrameChanged(ChildFrame* frame);
    void connectMenuUpdates(QMenu* menu);
    void updateRecentFileItems(QMenu* menu);
    void updateActions(const QList<QAction*>& actions);
    void scheduleCommandUpdate();
    CommandTarget* focusedCommandTarget() const;
    bool ownsWindow(const QObject* window) const;
    bool takeFileDrop(QDropEvent* event);

    DocumentArea* m_area;
    int m_resourceId = 0;
    int m_shownMenuId = 0;
    bool m_prefixTitle = false;
    bool m_updateScheduled = false;
    bool m_acceptFiles = false;
    std::vector<QShortcut*> m_accelerators;
    int m_acceleratorTable = 0;
    QPointer<View> m_activeView;
};

} // namespace desk
