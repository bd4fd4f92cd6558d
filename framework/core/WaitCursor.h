#pragma once

namespace desk {

// Shows the wait cursor for its lifetime: one on the stack covers a handler, whichever way
// the handler leaves.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace desk
