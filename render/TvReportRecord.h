#pragma once

#include <cstdint>

// The reader process's report travels as records: a kind, the payload's size (four bytes,
// little end first) and the payload.
namespace TvReportRecord {

enum Kind : char {
    Message = 'm',     // a notification: its severity, then its text
    Status = 's',      // the read's status, whether a node came, then the message
    GraphFormat = 'f', // the registry extension of the format the graph comes in
    Graph = 'g',       // the next piece of the graph
    End = 'e',         // the report is whole
};

constexpr std::uint32_t HeaderSize = 5;
// Large enough that a big graph costs few records.
constexpr std::uint32_t GraphPieceSize = 1 << 20;

} // namespace TvReportRecord
