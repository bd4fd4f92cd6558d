/*
 * Writes a reader process's report to a descriptor as records of kind, little-endian size and
 * payload. result sends the status record, then the format and graph pieces for a valid node. It
 * always finishes with the end record, which lets the collector count the report as complete.
 */
#include "render/TvReportWriter.h"

#include "render/TvGraphTransfer.h"
#include "render/TvReportRecord.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

TvReportWriter::TvReportWriter(int fd)
    : m_fd(fd)
{
}

void TvReportWriter::message(osg::NotifySeverity severity, const std::string& text)
{
    // The payload is the severity as one byte followed by the text, hence one byte more than the
    // text.
    record(TvReportRecord::Message, (char(severity) + text).data(), text.size() + 1);
}

void TvReportWriter::result(osgDB::ReaderWriter::ReadResult result)
{
    const std::string status = std::string{char(result.status()), char(result.validNode())} + result.message();
    record(TvReportRecord::Status, status.data(), status.size());
    if (result.validNode())
        graph(*result.getNode());
    record(TvReportRecord::End, nullptr, 0);
}

// The format's name first, then the graph piece by piece.
void TvReportWriter::graph(const osg::Node& node)
{
    const TvGraphTransfer::Encoded encoded = TvGraphTransfer::encode(node);
    record(TvReportRecord::GraphFormat, encoded.format.data(), encoded.format.size());
    // Pieces are at most GraphPieceSize bytes, so a graph of 2.5 MiB goes as two full pieces and
    // one of half a MiB.
    for (std::size_t start = 0; start < encoded.bytes.size(); start += TvReportRecord::GraphPieceSize)
        record(TvReportRecord::Graph, encoded.bytes.data() + start,
               std::min<std::size_t>(TvReportRecord::GraphPieceSize, encoded.bytes.size() - start));
}

void TvReportWriter::record(char kind, const char* payload, std::size_t size)
{
    const auto length = std::uint32_t(size);
    const char header[TvReportRecord::HeaderSize] = {kind, char(length), char(length >> 8), char(length >> 16),
                                                     char(length >> 24)};
    writeAll(header, sizeof header);
    writeAll(payload, size);
}

void TvReportWriter::writeAll(const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        // An interrupted write is retried; a write that moves no bytes or fails otherwise ends the
        // loop with the rest unsent.
        if (written <= 0)
            return;
        bytes += written;
        size -= std::size_t(written);
    }
}
