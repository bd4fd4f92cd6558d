#pragma once

#include "HostedWindowExport.h"
#include "WindowMessage.h"

namespace hosted {

// One link of a hosted window's chain of message procedures. The procedure installed last
// sees each message first and decides whether to pass it on to the one installed before it.
class HOSTEDWINDOW_EXPORT MessageProcedure {
public:
    MessageProcedure() = default;
    MessageProcedure(const MessageProcedure&) = delete;
    MessageProcedure& operator=(const MessageProcedure&) = delete;
    virtual ~MessageProcedure();

    virtual long handleMessage(WindowId window, const WindowMessage& message) = 0;

protected:
    // Hands the message to the procedure installed before this one; 0 when there is none.
    // A procedure may be deleted by what the message sets off further down the chain,
    // so it must not touch its own members after this call returns.
    long passOn(WindowId window, const WindowMessage& message) const;

private:
    friend class WindowProcedureTable;
    MessageProcedure* m_previous = nullptr;
};

} // namespace hosted
