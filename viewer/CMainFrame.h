#pragma once

#include "framework/MainFrame.h"

class COutputWnd;

// The program's main window: tabbed document groups, a dockable menu bar, the status bar,
// the output pane docked at the bottom, user toolbars and the application look.
class CMainFrame : public desk::MainFrame {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    bool loadFrame(int resourceId) override;
    bool onCreate() override;

    void OnApplicationLook(unsigned id);

private:
    void OnUpdateApplicationLook(desk::CommandState& state);
};
