#pragma once

#include <osgDB/ReaderWriter>

#include <cstdint>
#include <functional>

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

    // Runs `read` in a reader process and returns its result, the graph checked before use.
    static ReadResult readNode(const Read& read, std::uintmax_t inputSize);

    // True inside a reader process: the reads a model makes there run there.
    static bool insideReaderProcess();
};
