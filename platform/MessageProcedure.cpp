/*
 * passOn forwards a message to the link installed before this one, read through m_previous, and
 * answers 0 at the chain's end.
 */
#include "MessageProcedure.h"

#include "WindowProcedureTable.h"

namespace hosted {

MessageProcedure::~MessageProcedure() = default;

long MessageProcedure::passOn(WindowId window, const WindowMessage& message) const
{
    MessageProcedure* previous = m_previous;
    return previous ? previous->handleMessage(window, message) : 0;
}

} // namespace hosted
