#pragma once

#include "HostedWindowExport.h"
#include "WindowMessage.h"

namespace hosted {

class MessageProcedure;

// The process-wide table of message-procedure chains, one chain per hosted window.
// It lives in a shared library of its own so that the program and the rendering library
// see the same table. Confined to the user-interface thread: nothing here locks.
class HOSTEDWINDOW_EXPORT WindowProcedureTable {
public:
    // Puts the procedure in front of the window's chain and returns the procedure that was in
    // front before (null for an empty chain). The procedure must not be in a chain already.
    static MessageProcedure* install(WindowId window, MessageProcedure* procedure);

    // Takes the procedure out of the window's chain wherever it stands, joining its neighbours;
    // the procedure that was installed before it is back in its place. Safe while the procedure
    // is handling a message: that message still reaches the rest of the chain through it.
    // Returns false when the procedure is not in the chain.
    static bool remove(WindowId window, MessageProcedure* procedure);

    // Sends a message to the front of the window's chain; 0 when the chain is empty.
    static long dispatch(WindowId window, const WindowMessage& message);

    static MessageProcedure* front(WindowId window);
    static bool contains(WindowId window, const MessageProcedure* procedure);
};

} // namespace hosted
