#include "framework/bars/KeyboardManager.h"

#include <QSettings>
#include <QShortcut>
#include <QWidget>

namespace desk {

KeyboardManager::KeyboardManager(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("keyboardManager"));
}

KeyboardManager* KeyboardManager::of(const QWidget* window)
{
    return window ? window->findChild<KeyboardManager*>(QStringLiteral("keyboardManager"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void KeyboardManager::setDefaultKeys(int commandId, const QList<QKeySequence>& keys)
{
    m_defaultKeys[commandId] = keys;
}

int KeyboardManager::commandForKey(const QKeySequence& key) const
{
    for (const auto* table : {&m_defaultKeys, &m_userKeys}) {
        for (auto it = table->begin(); it != table->end(); ++it) {
            if (it.value().contains(key))
                return it.key();
        }
    }
    return 0;
}

bool KeyboardManager::assign(int commandId, const QKeySequence& key)
{
    if (key.isEmpty() || commandId <= 0)
        return false;
    const int owner = commandForKey(key);
    if (owner == commandId)
        return true;
    if (owner != 0)
        return false;
    m_userKeys[commandId] << key;
    rebuildShortcuts();
    return true;
}

void KeyboardManager::remove(int commandId, const QKeySequence& key)
{
    auto found = m_userKeys.find(commandId);
    if (found == m_userKeys.end() || !found->removeAll(key))
        return;
    if (found->isEmpty())
        m_userKeys.erase(found);
    rebuildShortcuts();
}

void KeyboardManager::resetAll()
{
    m_userKeys.clear();
    rebuildShortcuts();
}

QList<QKeySequence> KeyboardManager::keys(int commandId) const
{
    return m_defaultKeys.value(commandId) + m_userKeys.value(commandId);
}

void KeyboardManager::rebuildShortcuts()
{
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
    if (m_window) {
        for (auto it = m_userKeys.begin(); it != m_userKeys.end(); ++it) {
            const int id = it.key();
            for (const QKeySequence& key : it.value()) {
                auto* shortcut = new QShortcut(key, m_window, nullptr, nullptr, Qt::WindowShortcut);
                connect(shortcut, &QShortcut::activated, this, [this, id] {
                    if (m_route)
                        m_route(id);
                });
                m_shortcuts << shortcut;
            }
        }
    }
    emit keysChanged();
}

void KeyboardManager::save(QSettings& settings) const
{
    settings.beginGroup(QStringLiteral("Keyboard"));
    settings.remove(QString());
    for (auto it = m_userKeys.begin(); it != m_userKeys.end(); ++it) {
        QStringList texts;
        for (const QKeySequence& key : it.value())
            texts << key.toString(QKeySequence::PortableText);
        settings.setValue(QString::number(it.key()), texts);
    }
    settings.endGroup();
}

void KeyboardManager::load(QSettings& settings)
{
    m_userKeys.clear();
    settings.beginGroup(QStringLiteral("Keyboard"));
    for (const QString& name : settings.childKeys()) {
        bool ok = false;
        const int id = name.toInt(&ok);
        if (!ok || id <= 0)
            continue;   // not ours: ignore rather than fail the whole workspace
        for (const QString& text : settings.value(name).toStringList()) {
            const QKeySequence key = QKeySequence::fromString(text, QKeySequence::PortableText);
            if (!key.isEmpty() && commandForKey(key) == 0)
                m_userKeys[id] << key;
        }
    }
    settings.endGroup();
    rebuildShortcuts();
}

} // namespace desk
