#pragma once

#include "framework/core/CommandState.h"

#include <vector>

namespace desk {

class CommandTarget;

// The ordered targets a command visits: a focused widget that takes commands, the active view,
// its document, its child frame, the main frame, the application. Null entries (no active view,
// ...) are skipped.
class CommandRoute {
public:
    explicit CommandRoute(std::vector<CommandTarget*> targets);

    // Runs the first handler on the route; false (and nothing runs) when the command is
    // disabled or nothing handles it.
    bool run(int id) const;
    // The first update handler on the route decides; without one the command is enabled
    // exactly when some target on the route handles it.
    CommandState query(int id) const;

private:
    std::vector<CommandTarget*> m_targets;
};

} // namespace desk
