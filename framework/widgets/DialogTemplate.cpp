/*
 * Keeps registered templates in one table created on first use; registering an id again replaces
 * its template, and find returns a pointer into the table.
 */
#include "framework/widgets/DialogTemplate.h"

#include <map>

namespace desk {

namespace {
std::map<int, DialogTemplate>& templates()
{
    static std::map<int, DialogTemplate> table;
    return table;
}
}

void DialogTemplate::registerTemplate(int id, DialogTemplate dialog) { templates()[id] = std::move(dialog); }

const DialogTemplate* DialogTemplate::find(int id)
{
    const auto found = templates().find(id);
    return found == templates().end() ? nullptr : &found->second;
}

} // namespace desk
