#pragma once

#include <osgDB/ReaderWriter>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include <sys/types.h>

// Runs a model read in a child process of its own, which only reads and hands back the graph
// in OSG's binary format: a reader that crashes, aborts, loops or runs away with memory costs
// that read alone. The child starts as a copy of the program with every reader already
// loaded, so the isolation costs a fork and the graph's passage, not a start-up; it touches
// no window, context or toolkit of the program, whose connections it closes first. Time and
// memory are limited by the input's size; past them the child is killed.
class TvReaderProcess {
public:
    using ReadResult = osgDB::ReaderWriter::ReadResult;
    using Read = std::function<ReadResult()>;

    // Starts `read` in a reader process; its limits count from now.
    TvReaderProcess(const Read& read, std::uintmax_t inputSize);
    // A process whose result nobody waited for ends here.
    ~TvReaderProcess();
    TvReaderProcess(const TvReaderProcess&) = delete;
    TvReaderProcess& operator=(const TvReaderProcess&) = delete;

    // Waits for the read's result, the graph checked before use; once.
    ReadResult result();

    // Whether at least half of its time limit is left: enough for the result to come over.
    bool hasHalfItsTimeLeft() const;

    // Runs `read` in a reader process and returns its result.
    static ReadResult readNode(const Read& read, std::uintmax_t inputSize);

    // True inside a reader process: the reads a model makes there run there.
    static bool insideReaderProcess();

    struct Limits {
        std::chrono::milliseconds time;
        std::uint64_t memoryBytes; // on top of what the child inherits
    };

private:
    // Ends the process if it still runs and returns its wait status.
    int end();

    Limits m_limits;
    std::chrono::steady_clock::time_point m_deadline;
    pid_t m_child = -1;
    int m_reportFd = -1;
    std::string m_startError;
};
