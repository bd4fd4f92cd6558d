/*
 * Keeps each accelerator table as two lists, the resources' original and the user's current one,
 * and turns the active table's current keys into QShortcuts on the window. Every change (assign,
 * remove, resetAll, load, a new active table) ends in rebuildShortcuts, which deletes all
 * shortcuts, makes new ones and emits keysChanged. Keys are stored as portable text and compared
 * only after parsing, through keyOf. save writes only tables that differ from their originals;
 * load brings every table back to its original before reading.
 */
#include "framework/bars/KeyboardManager.h"

#include "framework/core/Resources.h"

#include <QSettings>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace desk {

namespace {

// Parsing portable text gives the same key on every platform, and two spellings of one key compare
// equal once parsed.
QKeySequence keyOf(const Accelerator& accelerator)
{
    return QKeySequence(accelerator.keys, QKeySequence::PortableText);
}

// One entry of a saved table: the keys, then "=" and the command ("Ctrl+O=57601").
QString entryText(const Accelerator& accelerator)
{
    return keyOf(accelerator).toString(QKeySequence::PortableText) + QLatin1Char('=')
           + QString::number(accelerator.commandId);
}

bool readEntry(const QString& text, Accelerator& accelerator)
{
    // The last "=" splits, because the key may itself hold one: "Ctrl+==57601" gives the key
    // "Ctrl+=" and the command 57601.
    const int split = text.lastIndexOf(QLatin1Char('='));
    bool ok = false;
    accelerator.commandId = text.mid(split + 1).toInt(&ok);
    accelerator.keys = text.left(split);
    // Rejects text with no "=" or one at the start (split -1 or 0), a command that is not a
    // positive number, and keys that do not parse.
    return split > 0 && ok && accelerator.commandId > 0 && !keyOf(accelerator).isEmpty();
}

} // namespace

KeyboardManager::KeyboardManager(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("keyboardManager"));
}

KeyboardManager* KeyboardManager::of(const QWidget* window)
{
    // Only a manager built with this window as parent is found, since the constructor sets the
    // name looked for.
    return window ? window->findChild<KeyboardManager*>(QStringLiteral("keyboardManager"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void KeyboardManager::addTable(int tableId, const QString& name)
{
    const AcceleratorTable* resource = Resources::instance().accelerators(tableId);
    // An id with no table in the resources starts empty; original and current begin as equal
    // copies.
    const AcceleratorTable original = resource ? *resource : AcceleratorTable();
    // order counts the tables held when this one is added, so tables() lists ids in the order
    // added, not by id.
    m_tables[tableId] = Table{name, int(m_tables.size()), original, original};
    if (m_tables.size() == 1)
        setActiveTable(tableId);
}

QList<int> KeyboardManager::tables() const
{
    QList<int> ids;
    for (const auto& [id, each] : m_tables)
        ids << id;
    std::sort(ids.begin(), ids.end(), [this](int a, int b) { return table(a)->order < table(b)->order; });
    return ids;
}

QString KeyboardManager::tableName(int tableId) const
{
    const Table* found = table(tableId);
    return found ? found->name : QString();
}

KeyboardManager::Table* KeyboardManager::table(int tableId)
{
    auto found = m_tables.find(tableId);
    return found == m_tables.end() ? nullptr : &found->second;
}

const KeyboardManager::Table* KeyboardManager::table(int tableId) const
{
    auto found = m_tables.find(tableId);
    return found == m_tables.end() ? nullptr : &found->second;
}

void KeyboardManager::setActiveTable(int tableId)
{
    // The same table or an unknown id leaves the shortcuts as they are.
    if (tableId == m_activeTable || !hasTable(tableId))
        return;
    m_activeTable = tableId;
    rebuildShortcuts();
}

int KeyboardManager::commandForKey(int tableId, const QKeySequence& key) const
{
    const Table* found = table(tableId);
    if (!found || key.isEmpty())
        return 0;
    // 0 for an unknown table, an empty key or a key no entry has, which is how callers test
    // whether a key is free.
    for (const Accelerator& accelerator : found->current) {
        if (keyOf(accelerator) == key)
            return accelerator.commandId;
    }
    return 0;
}

QList<QKeySequence> KeyboardManager::keys(int tableId, int commandId) const
{
    QList<QKeySequence> result;
    if (const Table* found = table(tableId)) {
        for (const Accelerator& accelerator : found->current) {
            if (accelerator.commandId == commandId)
                result << keyOf(accelerator);
        }
    }
    return result;
}

bool KeyboardManager::assign(int tableId, int commandId, const QKeySequence& key)
{
    Table* found = table(tableId);
    if (!found || key.isEmpty() || commandId <= 0)
        return false;
    AcceleratorTable& current = found->current;
    // A key runs one command: it leaves the command it belonged to.
    current.erase(std::remove_if(current.begin(), current.end(),
                                 [&key](const Accelerator& each) { return keyOf(each) == key; }),
                  current.end());
    // Every entry with this key is gone by now, even the same command's, so giving a key twice
    // leaves one entry.
    current.push_back({key.toString(QKeySequence::PortableText), commandId});
    rebuildShortcuts();
    return true;
}

void KeyboardManager::remove(int tableId, int commandId, const QKeySequence& key)
{
    Table* found = table(tableId);
    if (!found)
        return;
    AcceleratorTable& current = found->current;
    const auto gone = std::remove_if(current.begin(), current.end(), [&](const Accelerator& each) {
        return each.commandId == commandId && keyOf(each) == key;
    });
    // Nothing matched: no rebuild and no keysChanged.
    if (gone == current.end())
        return;
    current.erase(gone, current.end());
    rebuildShortcuts();
}

void KeyboardManager::resetAll()
{
    for (auto& [id, each] : m_tables)
        each.current = each.original;
    rebuildShortcuts();
}

void KeyboardManager::rebuildShortcuts()
{
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
    const Table* active = table(m_activeTable);
    if (m_window && active) {
        for (const Accelerator& accelerator : active->current) {
            // ApplicationShortcut lets the key fire while any window of the application is active,
            // not only this one.
            auto* shortcut = new QShortcut(keyOf(accelerator), m_window, nullptr, nullptr, Qt::ApplicationShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, id = accelerator.commandId] {
                // The route is read when the key fires, so it may be set after the shortcuts are
                // made; with none set the key does nothing.
                if (m_route)
                    m_route(id);
            });
            m_shortcuts << shortcut;
        }
    }
    emit keysChanged();
}

void KeyboardManager::save(QSettings& settings) const
{
    settings.beginGroup(QStringLiteral("Keyboard"));
    // Clears the whole group first, so a table the user reset to its original no longer appears in
    // the settings.
    settings.remove(QString());
    for (const auto& [id, each] : m_tables) {
        const auto sameEntry = [](const Accelerator& a, const Accelerator& b) {
            return a.commandId == b.commandId && keyOf(a) == keyOf(b);
        };
        // Entries are compared in order, so the same keys in another order still count as a change
        // and are written.
        if (std::equal(each.current.begin(), each.current.end(), each.original.begin(), each.original.end(), sameEntry))
            continue;
        QStringList entries;
        for (const Accelerator& accelerator : each.current)
            entries << entryText(accelerator);
        settings.setValue(QString::number(id), entries);
    }
    settings.endGroup();
}

void KeyboardManager::load(QSettings& settings)
{
    for (auto& [id, each] : m_tables)
        each.current = each.original;
    settings.beginGroup(QStringLiteral("Keyboard"));
    for (const QString& name : settings.childKeys()) {
        Table* found = table(name.toInt());
        if (!found)
            continue;   // not a table of this frame: ignored rather than failing the workspace
        // A table found in the settings replaces its current list entirely, even when the saved
        // list is empty.
        found->current.clear();
        for (const QString& text : settings.value(name).toStringList()) {
            Accelerator accelerator;
            // A damaged entry, or a key already taken, is left out.
            if (readEntry(text, accelerator) && commandForKey(name.toInt(), keyOf(accelerator)) == 0)
                found->current.push_back(accelerator);
        }
    }
    settings.endGroup();
    rebuildShortcuts();
}

} // namespace desk
