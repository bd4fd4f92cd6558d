#pragma once

#include <QList>
#include <QMap>
#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace desk {

class MenuWatcher;

// The items the framework adds to a Window menu (one that holds the New Window command):
// the open document windows, numbered, the active one checked, and the windows-management
// command. They are filled in each time the menu opens. The command item carries its id like
// the menu's own items, so the frame routes it as it routes them.
class WindowsMenu : public QObject {
    Q_OBJECT
public:
    struct Source {
        std::function<QList<QWidget*>()> windows;
        std::function<QWidget*()> active;
        std::function<void(QWidget*)> activate;
    };
    static constexpr int newWindowCommand = 57648;
    static constexpr int listedWindows = 9;

    WindowsMenu(Source source, QObject* parent);

    // The windows-management item: its command and text; shown always, or only when
    // more windows are open than the menu lists.
    void enableWindowsDialog(int commandId, const QString& menuText, bool showAlways);
    void attachTo(QWidget* menuSource);

private:
    void fill(QMenu* menu);

    Source m_source;
    MenuWatcher* m_watcher;
    int m_dialogCommand = 0;
    QString m_dialogText;
    bool m_showAlways = false;
    QMap<QMenu*, QList<QAction*>> m_added;
};

} // namespace desk
