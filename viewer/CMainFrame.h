#pragma once

#include "framework/frame/MainFrame.h"

#include <memory>

namespace desk {
class CommandToolBar;
class DockableMenuBar;
class DockingManager;
class FrameStatusBar;
class PaneContextMenu;
class ToolBarImages;
class ToolBarManager;
}
class COutputWnd;

// The program's main window: tabbed document windows, a dockable menu bar, the status bar
// with the lock-key indicators, the output pane docked at the bottom, and the application
// look chosen from the View menu and kept in the profile.
class CMainFrame : public desk::MainFrame {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    bool loadFrame(int resourceId) override;
    bool onCreate() override;

    void OnApplicationLook(unsigned id);
    void OnSettingChange();

    COutputWnd* outputPane() const { return m_outputPane; }

private:
    bool CreateDockingWindows();
    void SetDockingWindowIcons(bool hiColorIcons);
    void OnUpdateApplicationLook(desk::CommandState& state);
    void OnWindowManager();
    void OnViewCustomize();
    desk::CommandToolBar* OnToolbarCreateNew(const QString& name, int id);
    void enableCustomizeButton(desk::CommandToolBar* toolBar);

    desk::DockableMenuBar* m_menuBar = nullptr;
    desk::FrameStatusBar* m_statusBar = nullptr;
    desk::DockingManager* m_docking = nullptr;
    desk::PaneContextMenu* m_paneMenu = nullptr;
    COutputWnd* m_outputPane = nullptr;
    desk::ToolBarManager* m_toolBars = nullptr;
    std::unique_ptr<desk::ToolBarImages> m_userImages;
};
