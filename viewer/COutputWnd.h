#pragma once

#include "framework/docking/DockPane.h"

namespace desk {
class TabControl;
}
class COutputList;

// The output pane along the bottom of the main window: a flat tab strip with one tab, "Log",
// whose list holds the two welcome lines. Nothing writes to it afterwards.
class COutputWnd : public desk::DockPane {
    Q_OBJECT
public:
    COutputWnd(const desk::DockPane::Options& options, QWidget* parent);
    ~COutputWnd() override;

    // Builds the tab strip, the lists and the welcome lines; false when the pane could not
    // be built.
    bool OnCreate();
    // Gives the lists the framework's regular font again (after a settings change).
    void UpdateFonts();

    COutputList* logList() const { return m_listLog; }

private:
    desk::TabControl* m_tabCtrl = nullptr;
    COutputList* m_listLog = nullptr;
    COutputList* m_listDebug = nullptr;
    COutputList* m_listFind = nullptr;
};
