#pragma once

#include "framework/core/Accelerator.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>

class QSettings;
class QShortcut;
class QWidget;

namespace desk {

// The accelerator tables of a frame as the user has changed them: the frame's own and each
// document type's that has one. The user gives keys to commands and takes them away in the
// customise dialog; a key given to a command leaves the command it belonged to in that table,
// and Reset All brings back the tables of the resources. The keys of the active table run
// their commands through the route, anywhere in the application. Changed tables live in the
// workspace.
class KeyboardManager : public QObject {
    Q_OBJECT
public:
    using Route = std::function<void(int commandId)>;

    explicit KeyboardManager(QWidget* window);
    static KeyboardManager* of(const QWidget* window);

    void setCommandRoute(Route route) { m_route = std::move(route); }

    // Takes the accelerator table of the resources under its id, with the name the customise
    // dialog shows for it. The first table taken is the frame's, active until told otherwise.
    void addTable(int tableId, const QString& name);
    QList<int> tables() const;
    QString tableName(int tableId) const;
    bool hasTable(int tableId) const { return m_tables.count(tableId) != 0; }
    // The table whose keys are in effect: the active document type's, else the frame's.
    void setActiveTable(int tableId);
    int activeTable() const { return m_activeTable; }

    // Gives the key to the command in the table; false for an empty key, no command or a table
    // the manager does not keep.
    bool assign(int tableId, int commandId, const QKeySequence& key);
    void remove(int tableId, int commandId, const QKeySequence& key);
    void resetAll();
    QList<QKeySequence> keys(int tableId, int commandId) const;
    int commandForKey(int tableId, const QKeySequence& key) const;   // 0 when free

    // Only the tables the user changed are written; a table read back replaces the resources'.
    void save(QSettings& settings) const;
    void load(QSettings& settings);

signals:
    void keysChanged();

private:
    struct Table {
        QString name;
        int order = 0;
        AcceleratorTable original;
        AcceleratorTable current;
    };
    Table* table(int tableId);
    const Table* table(int tableId) const;
    void rebuildShortcuts();

    QPointer<QWidget> m_window;
    Route m_route;
    std::map<int, Table> m_tables;
    int m_activeTable = 0;
    QList<QShortcut*> m_shortcuts;
};

} // namespace desk
