/*
 * Passes a command along an ordered list of targets. query asks each target's update handler in
 * turn. run executes the command only when query reports it enabled, and then calls the first
 * target that handles the id.
 */
#include "framework/core/CommandRoute.h"

#include "framework/core/CommandTarget.h"

#include <algorithm>

namespace desk {

CommandRoute::CommandRoute(std::vector<CommandTarget*> targets) : m_targets(std::move(targets))
{
    // Nulls are dropped once here, so run and query never test entries.
    m_targets.erase(std::remove(m_targets.begin(), m_targets.end(), nullptr), m_targets.end());
}

bool CommandRoute::run(int id) const
{
    // A disabled command never runs, even when a handler exists.
    if (!query(id).isEnabled())
        return false;
    for (CommandTarget* target : m_targets) {
        if (target->handlesCommand(id))
            return target->runCommand(id);
    }
    return false;
}

CommandState CommandRoute::query(int id) const
{
    CommandState state(id);
    for (CommandTarget* target : m_targets) {
        if (target->updateCommand(state))
            return state;
    }
    const bool handled = std::any_of(m_targets.begin(), m_targets.end(),
                                     [id](CommandTarget* t) { return t->handlesCommand(id); });
    // With no update handler, a command some target handles is enabled and any other is disabled.
    state.enable(handled);
    return state;
}

} // namespace desk
