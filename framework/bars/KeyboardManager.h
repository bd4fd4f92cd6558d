#pragma once

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>

class QSettings;
class QShortcut;
class QWidget;

namespace desk {

// Shortcut keys per command beyond the accelerator table: the user assigns and removes
// keys in the customise dialog; each key runs its command through the route, in the
// window the manager is attached to. The assignments live in the workspace.
class KeyboardManager : public QObject {
    Q_OBJECT
public:
    using Route = std::function<void(int commandId)>;

    explicit KeyboardManager(QWidget* window);
    static KeyboardManager* of(const QWidget* window);

    void setCommandRoute(Route route) { m_route = std::move(route); }
    // The keys a command has from the accelerator table, to show beside the user's.
    void setDefaultKeys(int commandId, const QList<QKeySequence>& keys);

    // False when the key is empty or already belongs to another command.
    bool assign(int commandId, const QKeySequence& key);
    void remove(int commandId, const QKeySequence& key);
    void resetAll();
    QList<QKeySequence> keys(int commandId) const;       // the defaults and the user's
    QList<QKeySequence> userKeys(int commandId) const { return m_userKeys.value(commandId); }
    int commandForKey(const QKeySequence& key) const;   // 0 when free

    void save(QSettings& settings) const;
    void load(QSettings& settings);

signals:
    void keysChanged();

private:
    void rebuildShortcuts();

    QPointer<QWidget> m_window;
    Route m_route;
    QMap<int, QList<QKeySequence>> m_defaultKeys;
    QMap<int, QList<QKeySequence>> m_userKeys;
    QList<QShortcut*> m_shortcuts;
};

} // namespace desk
