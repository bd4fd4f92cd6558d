/*
 * Forwards Open CASCADE's messages to one process-wide sink: the first RouteOpenCascadeMessages or
 * ReplaceSink call replaces the default messenger's stream printers with a MessageSinkPrinter,
 * whose send maps each message's gravity and hands it to whichever sink g_sink holds at that
 * moment.
 */
#include "kernel/MessageSinkPrinter.h"

#include "kernel/TvMessageSink.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>

#include <atomic>

namespace Vessik {

namespace {

std::atomic<TvMessageSink*> g_sink{nullptr};

TvMessageSink::Gravity SinkGravity(Message_Gravity gravity)
{
    switch (gravity)
    {
    case Message_Warning: return TvMessageSink::Gravity::Warning;
    case Message_Alarm: return TvMessageSink::Gravity::Alarm;
    case Message_Fail: return TvMessageSink::Gravity::Fail;
    default: return TvMessageSink::Gravity::Info;
    }
}

} // namespace

TvMessageSink* MessageSinkPrinter::ReplaceSink(TvMessageSink* sink)
{
    RouteOpenCascadeMessages();
    return g_sink.exchange(sink);
}

void MessageSinkPrinter::RouteOpenCascadeMessages()
{
    // A function-local static is initialized once even when first calls race, so the printer is
    // never added twice.
    static const bool routed = [] {
        const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
        messenger->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
        return messenger->AddPrinter(new MessageSinkPrinter);
    }();
    (void)routed;
}

void MessageSinkPrinter::send(const TCollection_AsciiString& text, const Message_Gravity gravity) const
{
    // With no sink installed, messages are dropped.
    if (TvMessageSink* sink = g_sink.load())
        sink->Receive(SinkGravity(gravity), text.ToCString());
}

} // namespace Vessik
