#pragma once

#include <osg/Notify>
#include <osgDB/ReaderWriter>

#include <cstddef>
#include <string>

// The reader process's side of its report to the program: what the read wrote to the
// notification stream, its result, and the graph it read.
class TvReportWriter {
public:
    explicit TvReportWriter(int fd);

    void message(osg::NotifySeverity severity, const std::string& text);
    // The result's status and message; then, for a loaded node, the graph, and the end.
    void result(osgDB::ReaderWriter::ReadResult result);

private:
    void graph(const osg::Node& node);
    void record(char kind, const char* payload, std::size_t size);
    void writeAll(const char* bytes, std::size_t size);

    int m_fd;
};
