/*
 * Records what update handlers set on a command; every setter also marks the state updated.
 */
#include "framework/core/CommandState.h"

namespace desk {

CommandState::CommandState(int id) : m_id(id) {}

void CommandState::enable(bool on)
{
    m_enabled = on;
    m_updated = true;
}

void CommandState::setCheck(Check check)
{
    m_check = check;
    m_radio = false;
    m_updated = true;
}

void CommandState::setRadio(bool on)
{
    // setRadio(false) leaves the check Unchecked, and setCheck clears the radio flag.
    m_check = on ? Checked : Unchecked;
    m_radio = true;
    m_updated = true;
}

void CommandState::setText(const QString& text)
{
    m_text = text;
    m_hasText = true;
    m_updated = true;
}

} // namespace desk
