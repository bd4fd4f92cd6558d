/*
 * Install hands the sink to MessageSinkPrinter::ReplaceSink and returns whatever sink that call
 * reports as replaced.
 */
#include "kernel/TvMessageSink.h"

#include "kernel/MessageSinkPrinter.h"

namespace Vessik {

TvMessageSink::~TvMessageSink() = default;

TvMessageSink* TvMessageSink::Install(TvMessageSink* sink)
{
    return MessageSinkPrinter::ReplaceSink(sink);
}

} // namespace Vessik
