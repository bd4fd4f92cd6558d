/*
 * Keeps two lists of handlers bound by id range: one for running commands and one for updating
 * their state. The on* methods append entries. runCommand, handlesCommand and updateCommand search
 * from the end, so the most recent binding that covers an id wins. A single id is stored as a
 * range of one.
 */
#include "framework/core/CommandTarget.h"

#include "framework/core/CommandState.h"

#include <algorithm>

namespace desk {

CommandTarget::~CommandTarget() = default;

const CommandTarget::CommandEntry* CommandTarget::findCommand(int id) const
{
    // Latest binding first: a derived class's handler hides its base's.
    auto covers = [id](const CommandEntry& e) { return e.first <= id && id <= e.last; };
    // Suppose the range 100–110 is bound first and id 105 later. Then 105 resolves to the later
    // entry, while 104 still uses the range.
    auto found = std::find_if(m_commands.rbegin(), m_commands.rend(), covers);
    return found == m_commands.rend() ? nullptr : &*found;
}

bool CommandTarget::runCommand(int id)
{
    const CommandEntry* entry = findCommand(id);
    if (!entry)
        return false;
    // Copy: the handler may rebind or destroy this target.
    RangeHandler run = entry->run;
    run(id);
    return true;
}

bool CommandTarget::handlesCommand(int id) const
{
    return findCommand(id) != nullptr;
}

bool CommandTarget::updateCommand(CommandState& state)
{
    // Update lookup mirrors findCommand: the latest binding that covers the id wins.
    const int id = state.id();
    auto found = std::find_if(m_updates.rbegin(), m_updates.rend(),
                              [id](const UpdateEntry& e) { return e.first <= id && id <= e.last; });
    if (found == m_updates.rend())
        return false;
    // The handler is copied before the call, as in runCommand, because it may change m_updates.
    UpdateHandler update = found->update;
    update(state);
    return true;
}

void CommandTarget::onCommand(int id, Handler handler)
{
    // The plain handler is wrapped to accept and ignore the id, so both kinds of binding share one
    // entry type.
    m_commands.push_back({id, id, [handler = std::move(handler)](int) { handler(); }});
}

void CommandTarget::onCommandRange(int first, int last, RangeHandler handler)
{
    // The range is not checked; an inverted range such as 10–5 never matches any id.
    m_commands.push_back({first, last, std::move(handler)});
}

void CommandTarget::onUpdate(int id, UpdateHandler handler)
{
    m_updates.push_back({id, id, std::move(handler)});
}

void CommandTarget::onUpdateRange(int first, int last, UpdateHandler handler)
{
    m_updates.push_back({first, last, std::move(handler)});
}

} // namespace desk
