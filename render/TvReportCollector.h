#pragma once

#include <osgDB/ReaderWriter>

#include <chrono>
#include <string>
#include <string_view>

// The program's side of a reader process's report: passes the process's notifications on to
// this process's notification stream as they come, and keeps its result and graph.
class TvReportCollector {
public:
    // Reads the report until the process closes its end or the deadline passes; false when
    // the deadline passed first.
    bool collect(int fd, std::chrono::steady_clock::time_point deadline);

    // Whether the report came whole: the process ended its read, whatever its result.
    bool complete() const { return m_complete; }

    // The read's result, with the graph taken over for a loaded node.
    osgDB::ReaderWriter::ReadResult result() const;

private:
    void takeRecords();
    void take(char kind, std::string_view payload);

    std::string m_unread;
    osgDB::ReaderWriter::ReadResult::ReadStatus m_status = osgDB::ReaderWriter::ReadResult::FILE_NOT_HANDLED;
    bool m_hasNode = false;
    std::string m_message;
    std::string m_graphFormat;
    std::string m_graph;
    bool m_complete = false;
};
