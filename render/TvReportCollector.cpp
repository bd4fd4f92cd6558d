/*
 * Reads a reader process's report off a descriptor and turns it back into a read result. collect
 * reads chunks into a buffer of unread bytes, and takeRecords cuts whole records off its front for
 * take. take passes notifications on at once and keeps the status, format and graph in fields from
 * which result builds the outcome.
 */
#include "render/TvReportCollector.h"

#include "render/TvGraphTransfer.h"
#include "render/TvReportRecord.h"

#include <osg/Notify>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

using ReadResult = osgDB::ReaderWriter::ReadResult;

// Assembles the four size bytes that follow the kind byte, taking the last first so that byte 1
// ends up lowest: bytes 10 00 00 00 give 16.
std::uint32_t payloadSize(const char* header)
{
    std::uint32_t size = 0;
    for (int i = 4; i >= 1; --i)
        size = (size << 8) | std::uint8_t(header[i]);
    return size;
}

} // namespace

bool TvReportCollector::collect(int fd, std::chrono::steady_clock::time_point deadline)
{
    char buffer[1 << 16];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{fd, POLLIN, 0};
        // Waits at most a second at a time, so the deadline is checked again even when nothing
        // arrives.
        const int count = ::poll(&ready, 1, int(std::min<long long>(left.count(), 1000)));
        // A poll failure other than an interrupt ends collection as if the writer had closed its
        // end; complete() still tells whether the report got through.
        if (count < 0 && errno != EINTR)
            return true;
        if (count <= 0)
            continue;
        const ssize_t received = ::read(fd, buffer, sizeof buffer);
        if (received < 0 && errno == EINTR)
            continue;
        // Zero bytes means the writer closed its end; a failed read ends collection the same way.
        if (received <= 0)
            return true;
        m_unread.append(buffer, std::size_t(received));
        takeRecords();
    }
}

void TvReportCollector::takeRecords()
{
    std::size_t start = 0;
    // A record is taken only once its header and its whole payload are buffered; a partial record
    // stays for the next read, and taken records go in one erase.
    while (m_unread.size() - start >= TvReportRecord::HeaderSize) {
        const std::uint32_t size = payloadSize(m_unread.data() + start);
        if (m_unread.size() - start - TvReportRecord::HeaderSize < size)
            break;
        take(m_unread[start], std::string_view(m_unread).substr(start + TvReportRecord::HeaderSize, size));
        start += TvReportRecord::HeaderSize + size;
    }
    m_unread.erase(0, start);
}

void TvReportCollector::take(char kind, std::string_view payload)
{
    switch (kind) {
    case TvReportRecord::Message:
        if (!payload.empty())
            osg::notify(osg::NotifySeverity(payload[0])) << payload.substr(1) << std::flush;
        break;
    case TvReportRecord::Status:
        // A status payload shorter than its two leading bytes is ignored, leaving the defaults of
        // not handled and no node.
        if (payload.size() >= 2) {
            m_status = ReadResult::ReadStatus(payload[0]);
            m_hasNode = payload[1] != 0;
            m_message = payload.substr(2);
        }
        break;
    case TvReportRecord::GraphFormat:
        m_graphFormat = payload;
        break;
    case TvReportRecord::Graph:
        m_graph.append(payload);
        break;
    case TvReportRecord::End:
        m_complete = true;
        break;
    default:
        break;
    }
}

ReadResult TvReportCollector::result() const
{
    if (!m_hasNode) {
        ReadResult result(m_status);
        result.message() = m_message;
        return result;
    }
    osg::ref_ptr<osg::Node> node = TvGraphTransfer::decode(m_graphFormat, m_graph);
    // A graph that does not decode becomes an error result carrying this message.
    if (!node)
        return ReadResult("the graph read could not be taken over");
    return ReadResult(node.get(), m_status);
}
