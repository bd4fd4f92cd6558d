#include "DrawingCounter.h"

DrawingCounter::DrawingCounter(::Window window) : m_display(XOpenDisplay(nullptr))
{
    int errorBase = 0;
    if (!m_display || !XDamageQueryExtension(m_display, &m_eventBase, &errorBase))
        return;
    // Raw rectangles: a report for every request, also when the area is already damaged.
    m_damage = XDamageCreate(m_display, window, XDamageReportRawRectangles);
    // The server reports the whole window once as the counting starts: not a drawing.
    reset();
}

DrawingCounter::~DrawingCounter()
{
    if (!m_display)
        return;
    if (m_damage)
        XDamageDestroy(m_display, m_damage);
    XCloseDisplay(m_display);
}

void DrawingCounter::collect()
{
    if (!m_damage)
        return;
    XSync(m_display, False);
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == m_eventBase + XDamageNotify)
            ++m_count;
    }
}

int DrawingCounter::count()
{
    collect();
    return m_count;
}

void DrawingCounter::reset()
{
    collect();
    m_count = 0;
}
