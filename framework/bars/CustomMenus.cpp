/*
 * Records the user's additions to and removals from menus, keyed by each menu's title path, and
 * re-applies them to live QMenu objects. The MenuWatcher built in the constructor calls apply for
 * each menu it reports from the attached source. addCommand, removeCommand and reset edit the
 * Changes for one path, route them through store (which drops empty entries and emits changed),
 * then apply that menu at once. apply hides frame-built items through a property instead of
 * deleting them, while items it creates itself carry a second property and are deleted when no
 * longer listed. save and load write and read the whole map as a "CustomMenus" settings array.
 */
#include "framework/bars/CustomMenus.h"

#include "framework/core/CommandAction.h"
#include "framework/core/MenuWatcher.h"

#include <QMainWindow>
#include <QMenu>
#include <QSettings>

namespace desk {

namespace {

// Dynamic property names on QActions: the first marks items that apply created, the second marks
// frame-built items that apply hid.
const char* addedProperty = "deskAddedByUser";
const char* removedProperty = "deskRemovedByUser";

// Drops mnemonic ampersands and everything from the first tab on, so "&Open\tCtrl+O" becomes
// "Open".
QString plainTitle(const QString& text) { return QString(text).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0); }

// True when any entry has the id; how many match does not matter.
bool lists(const QList<ToolBarCommand>& commands, int id)
{
    return std::any_of(commands.begin(), commands.end(), [id](const ToolBarCommand& c) { return c.id == id; });
}

// The menu's own item for the command (not one of a submenu), or null.
QAction* itemOf(const QMenu* menu, int id, bool addedByUser)
{
    // Only the menu's direct actions are searched, and the flag keeps a frame item and a
    // user-added item for the same command apart.
    for (QAction* action : menu->actions()) {
        if (commandIdOf(action) == id && action->property(addedProperty).toBool() == addedByUser)
            return action;
    }
    return nullptr;
}

} // namespace

// Parenting to the frame is what lets of() find this object as a direct child.
CustomMenus::CustomMenus(QMainWindow* frame)
    : QObject(frame)
    , m_watcher(new MenuWatcher([this](QMenu* menu) { apply(menu); }, this))
{
    // The name of() looks up; it must stay in step with the lookup below.
    setObjectName(QStringLiteral("customMenus"));
}

CustomMenus* CustomMenus::of(const QWidget* frame)
{
    // A null frame gives null, and only direct children are searched.
    return frame ? frame->findChild<CustomMenus*>(QStringLiteral("customMenus"), Qt::FindDirectChildrenOnly) : nullptr;
}

bool CustomMenus::isRemovedByUser(const QAction* action) { return action->property(removedProperty).toBool(); }

void CustomMenus::attachTo(QWidget* menuSource) { m_watcher->attachTo(menuSource); }

// Recurses up through parent menus, e.g. "&Toolbars" inside "&View" gives "View/Toolbars"; two
// menus with the same title path share one set of changes.
QString CustomMenus::pathOf(const QMenu* menu)
{
    QString path = plainTitle(menu->title());
    if (const auto* parentMenu = qobject_cast<const QMenu*>(menu->parentWidget()))
        path.prepend(pathOf(parentMenu) + QLatin1Char('/'));
    return path;
}

bool CustomMenus::addCommand(QMenu* menu, const ToolBarCommand& command)
{
    const QString path = pathOf(menu);
    Changes changes = m_changes.value(path);
    // Ids of zero or below are refused before anything is stored.
    if (command.id <= 0)
        return false;
    // Re-adding a command the user removed only cancels the removal: removed [42], add 42 gives an
    // empty removed list and no new item, so store drops the path and apply shows the frame item
    // again.
    if (changes.removed.removeAll(command.id) == 0) {
        if (itemOf(menu, command.id, false) || lists(changes.added, command.id))
            return false;
        changes.added << command;
    }
    store(path, changes);
    apply(menu);
    return true;
}

bool CustomMenus::removeCommand(QMenu* menu, int commandId)
{
    const QString path = pathOf(menu);
    Changes changes = m_changes.value(path);
    const int added = changes.added.size();
    // User-added entries for the id are dropped first; the frame item is hidden only when nothing
    // was dropped.
    changes.added.erase(std::remove_if(changes.added.begin(), changes.added.end(),
                                       [commandId](const ToolBarCommand& c) { return c.id == commandId; }),
                        changes.added.end());
    if (changes.added.size() == added) {
        // Refused when the menu has no frame item for the id or it is already hidden.
        if (!itemOf(menu, commandId, false) || changes.removed.contains(commandId))
            return false;
        changes.removed << commandId;
    }
    store(path, changes);
    apply(menu);
    return true;
}

void CustomMenus::reset(QMenu* menu)
{
    // With the path gone, apply deletes the items it created and shows the hidden frame items;
    // changed is emitted here because store is not called.
    m_changes.remove(pathOf(menu));
    apply(menu);
    emit changed();
}

void CustomMenus::store(const QString& path, const Changes& changes)
{
    // An empty entry is removed so isCustomized turns false; changed is emitted on every call,
    // even when nothing differs.
    if (changes.added.isEmpty() && changes.removed.isEmpty())
        m_changes.remove(path);
    else
        m_changes.insert(path, changes);
    emit changed();
}

void CustomMenus::apply(QMenu* menu) const
{
    const Changes changes = m_changes.value(pathOf(menu));
    // First pass: user-added items no longer listed are taken out and deleted later; frame items
    // are touched only where their hidden state differs from the list.
    for (QAction* action : menu->actions()) {
        const int id = commandIdOf(action);
        if (action->property(addedProperty).toBool()) {
            if (!lists(changes.added, id)) {
                menu->removeAction(action);
                action->deleteLater();
            }
        } else if (id > 0 && changes.removed.contains(id) != isRemovedByUser(action)) {
            const bool removed = changes.removed.contains(id);
            action->setProperty(removedProperty, removed);
            action->setVisible(!removed);
        }
    }
    // Second pass: listed additions not yet in the menu are appended at the end in list order, so
    // repeated calls add no duplicates.
    for (const ToolBarCommand& command : changes.added) {
        if (itemOf(menu, command.id, true))
            continue;
        QAction* action = makeCommandAction(command.id, command.text, menu);
        action->setIcon(command.icon);
        action->setProperty(addedProperty, true);
        menu->addAction(action);
    }
}

void CustomMenus::save(QSettings& settings) const
{
    // Each path becomes one array entry holding Menu, Added (the toolbar profile text of each
    // command) and Removed (decimal ids).
    settings.beginWriteArray(QStringLiteral("CustomMenus"));
    int index = 0;
    for (auto it = m_changes.begin(); it != m_changes.end(); ++it) {
        settings.setArrayIndex(index++);
        settings.setValue(QStringLiteral("Menu"), it.key());
        QStringList added;
        for (const ToolBarCommand& command : it->added)
            added << CommandToolBar::toProfileText(command);
        settings.setValue(QStringLiteral("Added"), added);
        QStringList removed;
        for (int id : it->removed)
            removed << QString::number(id);
        settings.setValue(QStringLiteral("Removed"), removed);
    }
    settings.endArray();
}

void CustomMenus::load(QSettings& settings)
{
    // The map is replaced, not merged; menus are not touched here, so loaded changes show only on
    // the next apply.
    m_changes.clear();
    const int count = settings.beginReadArray(QStringLiteral("CustomMenus"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        Changes changes;
        for (const QString& entry : settings.value(QStringLiteral("Added")).toStringList()) {
            const ToolBarCommand command = CommandToolBar::fromProfileText(entry);
            // Entries that parse to an id of zero or below are dropped, including text toInt
            // cannot read.
            if (command.id > 0)
                changes.added << command;
        }
        for (const QString& entry : settings.value(QStringLiteral("Removed")).toStringList()) {
            if (const int id = entry.toInt(); id > 0)
                changes.removed << id;
        }
        // store skips paths whose lists come out empty and emits changed once per entry.
        store(settings.value(QStringLiteral("Menu")).toString(), changes);
    }
    settings.endArray();
}

} // namespace desk
