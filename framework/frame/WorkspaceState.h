#pragma once

#include <QString>

class QMainWindow;
class QSettings;

namespace desk {

// The frame's workspace in the profile: window placement, docking layout (auto-hidden
// panes included), toolbars (user-defined ones recreated with their buttons by the base
// creation; the frame dresses them afterwards), keyboard and menu customisation. Saved
// at exit and restored while the frame loads, before it is first shown.
class WorkspaceState {
public:
    // The section is the frame's own: saving replaces everything in it.
    explicit WorkspaceState(QMainWindow* frame, const QString& section = QStringLiteral("Workspace/Frame"));

    void save(QSettings& settings) const;
    // False when the profile holds no workspace or one that does not fit this frame;
    // what could be restored stays restored.
    bool restore(QSettings& settings) const;

private:
    void saveToolbars(QSettings& settings) const;
    void restoreToolbars(QSettings& settings) const;
    void saveAutoHidden(QSettings& settings) const;
    void restoreAutoHidden(QSettings& settings) const;
    void saveMenuOptions(QSettings& settings) const;
    void restoreMenuOptions(QSettings& settings) const;

    QMainWindow* m_frame;
    QString m_section;
};

} // namespace desk
