#pragma once

#include "framework/core/MenuWatcher.h"

#include <QList>
#include <QMap>
#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace desk {

class DockingManager;

// The frame's pane menu: one checkable item per pane and toolbar to show or hide it,
// then the customise command. It opens on a right-click over the docking areas and
// also stands in for a placeholder item of the frame's menus (the View menu's).
class PaneContextMenu : public QObject {
    Q_OBJECT
public:
    struct Options {
        int customizeCommand = 0;      // 0: no customise item
        QString customizeLabel;        // empty: "Customize..."
        int placeholderCommand = 0;    // 0: no placeholder to replace
        bool toolbarsOnly = false;
    };

    PaneContextMenu(DockingManager* manager, const Options& options);

    // Adds the items to a menu. The customise item carries its command id, as the items of
    // the frame's menus do, and the frame routes it from there.
    void fill(QMenu* menu);
    // The pane menu of its own (the right-click one), whose customise item asks for its
    // command through commandRequested.
    QMenu* createMenu(QWidget* parent);
    // Watches the menus of the source (a menu bar or menu, and their submenus) for the
    // placeholder item and shows the pane items in its place while a menu is open.
    void attachTo(QWidget* menuSource);
    int placeholderCommand() const { return m_options.placeholderCommand; }

signals:
    void commandRequested(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void expandPlaceholder(QMenu* menu);
    bool overDockingArea(const QPoint& framePos) const;

    DockingManager* m_manager;
    Options m_options;
    MenuWatcher* m_watcher;
    QMap<QMenu*, QList<QAction*>> m_inserted;
};

} // namespace desk
