/*
 * A process-wide table that maps integer ids to strings, menu resources, accelerator tables and
 * icons. It is filled through set and add calls, and lookups of an absent id return an empty value
 * or null. Each icon is rebuilt over every image added so far for its id. fillMenuBar and fillMenu
 * recurse through menu resources, tag each command action with its id as a dynamic property for
 * commandIdOf, and take status tips and tooltips from the command's string, which holds a prompt
 * and a tooltip separated by a newline.
 */
#include "framework/core/Resources.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

namespace desk {

namespace {
// setCommandIdOf and commandIdOf must use this same property name to find an action's id.
const char* const CommandIdProperty = "deskCommandId";
}

Resources& Resources::instance()
{
    // A function-local static is built on the first call and then shared by every caller.
    static Resources resources;
    return resources;
}

void Resources::setString(int id, const QString& text)
{
    // Replaces any earlier string stored under the same id.
    m_strings[id] = text;
}

void Resources::setMenu(int id, MenuResource menu)
{
    m_menus[id] = std::move(menu);
}

void Resources::setAccelerators(int id, AcceleratorTable table)
{
    m_accelerators[id] = std::move(table);
}

// Icons read their image files only when they are drawn at about that size.
void Resources::addIconImage(int id, const QString& imagePath)
{
    const FileIconEngine::Image image = FileIconEngine::imageFile(imagePath);
    // An image file whose size cannot be read is dropped, and the icon stays as it was.
    if (image.size.isValid())
        addIconImage(id, image);
}

void Resources::addIconImage(int id, const QImage& image)
{
    // Images added from memory get an empty file name, which is why iconFiles leaves them out.
    if (!image.isNull())
        addIconImage(id, {QString(), image.size(), QPixmap::fromImage(image)});
}

void Resources::addIconImage(int id, const FileIconEngine::Image& image)
{
    // operator[] creates the id's list on its first image.
    std::vector<FileIconEngine::Image>& images = m_iconImages[id];
    images.push_back(image);
    // The engine is rebuilt over the whole list on every call, so the stored icon covers all sizes
    // added so far.
    m_icons[id] = QIcon(new FileIconEngine(images));
}

void Resources::clear()
{
    m_strings.clear();
    m_menus.clear();
    m_accelerators.clear();
    m_icons.clear();
    m_iconImages.clear();
}

QString Resources::string(int id) const
{
    auto found = m_strings.find(id);
    // Gives a null QString for an unknown id; hasString tells an absent id apart from an empty
    // string.
    return found == m_strings.end() ? QString() : found->second;
}

bool Resources::hasString(int id) const
{
    return m_strings.count(id) != 0;
}

const MenuResource* Resources::menu(int id) const
{
    auto found = m_menus.find(id);
    // Points into the map entry, so it lasts until clear runs.
    return found == m_menus.end() ? nullptr : &found->second;
}

const AcceleratorTable* Resources::accelerators(int id) const
{
    auto found = m_accelerators.find(id);
    return found == m_accelerators.end() ? nullptr : &found->second;
}

QIcon Resources::icon(int id) const
{
    auto found = m_icons.find(id);
    return found == m_icons.end() ? QIcon() : found->second;
}

bool Resources::hasIcon(int id) const
{
    return m_icons.count(id) != 0;
}

QStringList Resources::iconFiles(int id) const
{
    QStringList files;
    auto found = m_iconImages.find(id);
    if (found != m_iconImages.end())
        for (const FileIconEngine::Image& image : found->second)
            if (!image.file.isEmpty())
                files.append(image.file);
    return files;
}

QString Resources::commandPrompt(int commandId) const
{
    // Takes the text up to the first newline: "Open a file\nOpen" gives "Open a file". A string
    // with no newline comes back whole.
    return string(commandId).section(QLatin1Char('\n'), 0, 0);
}

QString Resources::commandTooltip(int commandId) const
{
    // Takes the second newline-separated field, "Open" in the example above. It is empty when the
    // string has no newline.
    return string(commandId).section(QLatin1Char('\n'), 1, 1);
}

void Resources::fillMenuBar(QMenuBar* bar, int menuId) const
{
    // The bar is cleared even for an unknown id, which leaves it empty.
    bar->clear();
    const MenuResource* resource = menu(menuId);
    if (!resource)
        return;
    // Only popups and commands reach the bar; separators at the top level are skipped.
    for (const MenuItem& item : *resource) {
        if (item.kind == MenuItem::Popup)
            fillMenu(bar->addMenu(item.text), item.items);
        else if (item.kind == MenuItem::Command)
            fillMenu(bar->addMenu(item.text), {}); // a bare top-level command is rare
    }
}

void Resources::fillMenu(QMenu* menu, const std::vector<MenuItem>& items) const
{
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Separator:
            menu->addSeparator();
            break;
        case MenuItem::Popup:
            fillMenu(menu->addMenu(item.text), item.items);
            break;
        case MenuItem::Command: {
            QAction* action = menu->addAction(item.text);
            setCommandIdOf(action, item.commandId);
            // A grayed item becomes a disabled action.
            action->setEnabled(!item.grayed);
            action->setStatusTip(commandPrompt(item.commandId));
            action->setToolTip(commandTooltip(item.commandId));
            break;
        }
        }
    }
}

QMenu* Resources::createPopupMenu(int menuId, int position, QWidget* parent) const
{
    const MenuResource* resource = menu(menuId);
    // position picks a top-level item of the resource. A missing resource or an out-of-range
    // position gives null instead of an empty menu.
    if (!resource || position < 0 || position >= int(resource->size()))
        return nullptr;
    // The caller receives the new menu. Qt parenting deletes it with parent when parent is
    // non-null.
    auto* popup = new QMenu(parent);
    fillMenu(popup, (*resource)[position].items);
    return popup;
}

void Resources::setCommandIdOf(QObject* action, int id)
{
    action->setProperty(CommandIdProperty, id);
}

int Resources::commandIdOf(const QObject* action)
{
    // A null action, or one without the property, gives 0, because an invalid QVariant converts to
    // 0.
    return action ? action->property(CommandIdProperty).toInt() : 0;
}

} // namespace desk
