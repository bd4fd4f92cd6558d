/*
 * Forwards the kernel's messages to OSG's notify stream. The constructor installs this sink and
 * keeps the one it replaced, and the destructor reinstalls that one. Each message is mapped to a
 * notify level, dropped when that level is off, and stripped of trailing line ends.
 */
#include "render/plugins/TvNotifyMessageSink.h"

#include <osg/Notify>

#include <cstring>

namespace {

osg::NotifySeverity Severity(Vessik::TvMessageSink::Gravity gravity)
{
    switch (gravity)
    {
    case Vessik::TvMessageSink::Gravity::Info: return osg::INFO;
    case Vessik::TvMessageSink::Gravity::Warning: return osg::NOTICE;
    // Any gravity other than Info or Warning maps to WARN.
    default: return osg::WARN;
    }
}

} // namespace

// Install returns the sink it replaced, which is kept for the destructor.
TvNotifyMessageSink::TvNotifyMessageSink() : m_replaced(Install(this)) {}

TvNotifyMessageSink::~TvNotifyMessageSink()
{
    Install(m_replaced);
}

void TvNotifyMessageSink::Receive(Gravity gravity, const char* text)
{
    const osg::NotifySeverity severity = Severity(gravity);
    // Returning early skips the length scan and formatting when the level is off.
    if (!osg::isNotifyEnabled(severity))
        return;
    // Open CASCADE ends some messages with a line end of its own.
    std::size_t length = std::strlen(text);
    // Trailing CR and LF are trimmed: "done\r\n" has length 6 and is cut to 4, and std::endl then
    // adds a single line end.
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    osg::notify(severity).write(text, std::streamsize(length)) << std::endl;
}
