/*
 * Factory functions that build the three kinds of menu resource entry.
 */
#include "framework/core/MenuItem.h"

namespace desk {

MenuItem MenuItem::command(const QString& text, int id, bool grayed)
{
    MenuItem item;
    item.kind = Command;
    item.text = text;
    item.commandId = id;
    item.grayed = grayed;
    return item;
}

MenuItem MenuItem::popup(const QString& text, std::vector<MenuItem> items)
{
    MenuItem item;
    item.kind = Popup;
    item.text = text;
    item.items = std::move(items);
    return item;
}

MenuItem MenuItem::separator()
{
    // A default-constructed item is already a separator, because kind defaults to Separator.
    return MenuItem();
}

} // namespace desk
