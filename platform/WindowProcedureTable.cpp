/*
 * Keeps one map entry per window id that points at the front link of a chain threaded through each
 * procedure's m_previous. install pushes at the front, remove unlinks a link anywhere, and
 * dispatch, front and contains start from the front entry. A window without procedures has no
 * entry.
 */
#include "WindowProcedureTable.h"

#include "MessageProcedure.h"

#include <unordered_map>

namespace hosted {

namespace {

std::unordered_map<WindowId, MessageProcedure*>& fronts()
{
    // A function-local static is built on first use, so no install can run before the map exists.
    static std::unordered_map<WindowId, MessageProcedure*> table;
    return table;
}

} // namespace

MessageProcedure* WindowProcedureTable::install(WindowId window, MessageProcedure* procedure)
{
    // operator[] creates a null entry for an unknown window, so the first install links to null.
    MessageProcedure*& first = fronts()[window];
    MessageProcedure* previous = first;
    procedure->m_previous = previous;
    first = procedure;
    return previous;
}

bool WindowProcedureTable::remove(WindowId window, MessageProcedure* procedure)
{
    auto found = fronts().find(window);
    if (found == fronts().end())
        return false;
    if (found->second == procedure) {
        found->second = procedure->m_previous;
        // The map entry is erased once its chain empties, so the table holds no null fronts.
        if (!found->second)
            fronts().erase(found);
        return true;
    }
    // Only the later link is redirected; the removed procedure's own m_previous stays, so a
    // message it is handling still passes on.
    for (MessageProcedure* later = found->second; later; later = later->m_previous) {
        if (later->m_previous == procedure) {
            later->m_previous = procedure->m_previous;
            return true;
        }
    }
    return false;
}

long WindowProcedureTable::dispatch(WindowId window, const WindowMessage& message)
{
    MessageProcedure* first = front(window);
    return first ? first->handleMessage(window, message) : 0;
}

MessageProcedure* WindowProcedureTable::front(WindowId window)
{
    auto found = fronts().find(window);
    return found == fronts().end() ? nullptr : found->second;
}

bool WindowProcedureTable::contains(WindowId window, const MessageProcedure* procedure)
{
    for (MessageProcedure* link = front(window); link; link = link->m_previous) {
        if (link == procedure)
            return true;
    }
    return false;
}

} // namespace hosted
