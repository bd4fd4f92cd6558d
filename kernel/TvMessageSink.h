#pragma once

#include "kernel/CormundExport.h"

namespace Vessik {

// Receives the kernel's messages, Open CASCADE's among them. The kernel never writes to
// standard output: without a sink its messages are dropped, so that a program chooses where
// they go (the rendering library sends them to the scene graph's notification stream).
class CORMUND_EXPORT TvMessageSink
{
public:
    // Open CASCADE's gravities from information up; tracing stays off.
    enum class Gravity { Info, Warning, Alarm, Fail };

    TvMessageSink() = default;
    TvMessageSink(const TvMessageSink&) = delete;
    TvMessageSink& operator=(const TvMessageSink&) = delete;
    virtual ~TvMessageSink();

    // One message, without a line end; called on the thread that raised it.
    virtual void Receive(Gravity gravity, const char* text) = 0;

    // Makes `sink` receive every further message of the process (null: drop them) and
    // returns the sink it replaces.
    static TvMessageSink* Install(TvMessageSink* sink);
};

} // namespace Vessik
