#include "FileOpenCounter.h"

#include <sys/inotify.h>
#include <unistd.h>

FileOpenCounter::FileOpenCounter(const std::string& path)
    : m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // Closes are watched too: the queue merges an event into an identical one before it, and
    // one open after another would count as one.
    if (m_inotify >= 0)
        m_watch = ::inotify_add_watch(m_inotify, path.c_str(), IN_OPEN | IN_CLOSE);
}

FileOpenCounter::~FileOpenCounter()
{
    if (m_inotify >= 0)
        ::close(m_inotify);
}

int FileOpenCounter::opens()
{
    alignas(inotify_event) char events[4096];
    for (ssize_t length; (length = ::read(m_inotify, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            m_opens += (event->mask & IN_OPEN) ? 1 : 0;
            at += sizeof(inotify_event) + event->len;
        }
    }
    return m_opens;
}
