#pragma once

#include <QMainWindow>

class QMenuBar;

namespace desk {
class DockableMenuBar;
class DockPane;
class DockingManager;
class DocumentTabGroups;
class FrameStatusBar;
class ListBox;
class PaneContextMenu;
class CommandToolBar;
class CustomMenus;
class KeyboardManager;
class ToolBarManager;
class TabControl;
}

// A frame put together from the framework's parts the way the program's main frame
// does: dockable menu bar, tabbed document groups, status bar with indicators, an
// output pane docked at the bottom, smart docking, auto-hide and the pane menu.
class TestFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int outputPaneId = 149;
    static constexpr int customizeCommand = 126;
    static constexpr int placeholderCommand = 59392;
    static constexpr int firstUserToolbar = 59432;
    static constexpr int lastUserToolbar = 59441;
    static constexpr int acceleratorTable = 128;   // Ctrl+O for Open

    TestFrame();
    // A new frame, shown and exposed; null when the display never showed it.
    static TestFrame* shown();

    QMenuBar* menuSource;
    desk::DockableMenuBar* menuBar;
    desk::DocumentTabGroups* groups;
    desk::FrameStatusBar* statusBar;
    desk::DockingManager* docking;
    desk::DockPane* outputPane;
    desk::TabControl* outputTabs;
    desk::ListBox* logList;
    desk::PaneContextMenu* paneMenu;
    desk::ToolBarManager* toolBars;
    desk::CommandToolBar* standardBar;
    desk::KeyboardManager* keyboard;
    desk::CustomMenus* customMenus;
    QList<int> routed;   // commands that toolbars and keys sent to the frame
    QWidget* documentA;
    QWidget* documentB;
};
