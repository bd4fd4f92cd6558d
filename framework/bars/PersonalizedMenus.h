#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>

class QAction;
class QMenu;
class QTimer;
class QWidget;

namespace desk {

class MenuWatcher;
class ToolBarManager;

// Personalised menus: while the user has them on (the customise dialog's options), an
// opening menu shows only the basic commands and those used recently, with an item at
// the bottom that shows the rest; the full menu also shows after a short delay when
// the user asked for that.
class PersonalizedMenus : public QObject {
    Q_OBJECT
public:
    static constexpr int fullMenuDelayMs = 1500;

    explicit PersonalizedMenus(ToolBarManager* toolBars);

    void attachTo(QWidget* menuSource);
    QList<int> recentlyUsed() const { return m_recent.values(); }
    void markUsed(int commandId) { m_recent.insert(commandId); }
    void resetUsage() { m_recent.clear(); }
    // Shows every item of the menu again.
    void expand(QMenu* menu);
    bool isShortened(QMenu* menu) const { return m_hidden.contains(menu); }

private:
    void shorten(QMenu* menu);

    ToolBarManager* m_toolBars;
    MenuWatcher* m_watcher;
    QSet<int> m_recent;
    QMap<QMenu*, QList<QAction*>> m_hidden;
    QMap<QMenu*, QAction*> m_expanders;
    QList<QPointer<QMenu>> m_followed;
    QTimer* m_delay;
};

} // namespace desk
