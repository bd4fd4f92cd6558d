#include "TvXErrorTrap.h"

namespace {

// The innermost live trap; traps nest on the one user-interface thread.
TvXErrorTrap* s_innermostTrap = nullptr;

// Waits for the server's answer to every request sent so far, unless it has answered already:
// frames pass through traps, and each round trip costs.
void syncUnanswered(Display* display)
{
    if (LastKnownRequestProcessed(display) + 1 < NextRequest(display))
        XSync(display, False);
}

} // namespace

TvXErrorTrap::TvXErrorTrap(Display* display)
    : m_display(display)
    , m_outerTrap(s_innermostTrap)
{
    // Errors of earlier requests belong to whoever sent them.
    syncUnanswered(m_display);
    m_previousHandler = XSetErrorHandler(&TvXErrorTrap::handleError);
    s_innermostTrap = this;
}

TvXErrorTrap::~TvXErrorTrap()
{
    syncUnanswered(m_display);
    s_innermostTrap = m_outerTrap;
    XSetErrorHandler(m_previousHandler);
}

bool TvXErrorTrap::caughtError()
{
    syncUnanswered(m_display);
    return m_caught;
}

int TvXErrorTrap::handleError(Display* display, XErrorEvent* event)
{
    for (TvXErrorTrap* trap = s_innermostTrap; trap; trap = trap->m_outerTrap) {
        if (trap->m_display == display) {
            trap->m_caught = true;
            return 0;
        }
    }
    // Only the outermost trap knows the handler that was there before any trap.
    TvXErrorTrap* outermost = s_innermostTrap;
    while (outermost && outermost->m_outerTrap)
        outermost = outermost->m_outerTrap;
    auto previous = outermost ? outermost->m_previousHandler : nullptr;
    return previous ? previous(display, event) : 0;
}
