#pragma once

#include "framework/bars/CommandToolBar.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

class QMainWindow;
class QMenu;
class QSettings;

namespace desk {

class MenuWatcher;

// The user's changes to a frame's menus: commands added to and removed from each menu,
// named by its title path ("View", "View/Toolbars and Docking Windows"). The frame
// rebuilds its menus when another document type's menu shows, so the changes are
// applied whenever a menu opens, to every menu of that title. One per frame, a child of it.
class CustomMenus : public QObject {
    Q_OBJECT
public:
    explicit CustomMenus(QMainWindow* frame);
    static CustomMenus* of(const QWidget* frame);

    void attachTo(QWidget* menuSource);

    // The menu's title path as the changes name it.
    static QString pathOf(const QMenu* menu);

    // False when the menu already shows the command.
    bool addCommand(QMenu* menu, const ToolBarCommand& command);
    // False when the menu has no such command.
    bool removeCommand(QMenu* menu, int commandId);
    // Back to the menu as the frame built it.
    void reset(QMenu* menu);
    bool isCustomized(const QString& path) const { return m_changes.contains(path); }
    // An item the frame built that the user took out (hidden, kept for a reset).
    static bool isRemovedByUser(const QAction* action);

    // Brings a menu in line with the changes for its path.
    void apply(QMenu* menu) const;

    void save(QSettings& settings) const;
    void load(QSettings& settings);

signals:
    void changed();

private:
    struct Changes {
        QList<ToolBarCommand> added;
        QList<int> removed;
    };
    void store(const QString& path, const Changes& changes);

    MenuWatcher* m_watcher;
    QMap<QString, Changes> m_changes;
};

} // namespace desk
