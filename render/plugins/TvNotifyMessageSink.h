#pragma once

#include "kernel/TvMessageSink.h"

// Sends the geometry kernel's messages, Open CASCADE's among them, to the scene graph's
// notification stream, where the library's other messages go. While it lives it is the
// kernel's sink; it puts back the one it replaced when it goes.
class TvNotifyMessageSink : public Vessik::TvMessageSink
{
public:
    TvNotifyMessageSink();
    ~TvNotifyMessageSink() override;

    void Receive(Gravity gravity, const char* text) override;

private:
    Vessik::TvMessageSink* m_replaced;
};
