#pragma once

#include <QString>

#include <vector>

namespace desk {

// One entry of an accelerator table: key text as Qt spells it ("Ctrl+O", "Shift+Del",
// "Alt+Backspace", "F6") and the command it sends.
struct Accelerator {
    QString keys;
    int commandId = 0;
};

using AcceleratorTable = std::vector<Accelerator>;

} // namespace desk
