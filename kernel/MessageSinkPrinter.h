#pragma once

#include <Message_Printer.hxx>

namespace Vessik {

class TvMessageSink;

// Open CASCADE's printer for the installed message sink. It takes the place of Open
// CASCADE's own printers, which write to standard output.
class MessageSinkPrinter : public Message_Printer
{
public:
    // Puts the printer in place of Open CASCADE's default ones, once per process.
    static void RouteOpenCascadeMessages();
    // Routes the messages and hands them to `sink` from now on; returns the sink before.
    static TvMessageSink* ReplaceSink(TvMessageSink* sink);

protected:
    void send(const TCollection_AsciiString& text, const Message_Gravity gravity) const override;
};

} // namespace Vessik
