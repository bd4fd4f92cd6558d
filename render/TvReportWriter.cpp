#include "render/TvReportWriter.h"

#include "render/TvReportRecord.h"

#include <osgDB/Registry>

#include <unistd.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <streambuf>

namespace {

// Hands the graph on piece by piece as OSG writes it, so that it never lies whole in memory
// twice.
class GraphPieces : public std::streambuf {
public:
    explicit GraphPieces(std::function<void(const char*, std::size_t)> send)
        : m_send(std::move(send))
    {
        setp(m_piece, m_piece + sizeof m_piece);
    }

protected:
    int_type overflow(int_type c) override
    {
        sync();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

    int sync() override
    {
        if (pptr() > pbase())
            m_send(pbase(), std::size_t(pptr() - pbase()));
        setp(m_piece, m_piece + sizeof m_piece);
        return 0;
    }

private:
    std::function<void(const char*, std::size_t)> m_send;
    char m_piece[TvReportRecord::GraphPieceSize];
};

// Images travel inside the graph, as the reader process has read them.
constexpr const char* GraphFormat = "osgb";
constexpr const char* GraphOptions = "WriteImageHint=IncludeData";

} // namespace

TvReportWriter::TvReportWriter(int fd)
    : m_fd(fd)
{
}

void TvReportWriter::message(osg::NotifySeverity severity, const std::string& text)
{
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

void TvReportWriter::graph(const osg::Node& node)
{
    osgDB::ReaderWriter* writer = osgDB::Registry::instance()->getReaderWriterForExtension(GraphFormat);
    if (!writer)
        return;
    GraphPieces pieces([this](const char* bytes, std::size_t size) { record(TvReportRecord::Graph, bytes, size); });
    std::ostream out(&pieces);
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options(GraphOptions);
    // The robust binary form seeks back to patch block sizes, which a pipe cannot do.
    options->setPluginStringData("RobustBinaryFormat", "false");
    writer->writeNode(node, out, options.get());
    out.flush();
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
        if (written <= 0)
            return;
        bytes += written;
        size -= std::size_t(written);
    }
}
