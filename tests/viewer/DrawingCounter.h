#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

// Counts what is drawn into one window, as the X server sees it (its Damage extension): every
// drawing request that reaches the window counts once, whoever makes it. A frame that a render
// view draws reaches its window as such a request, so the count tells frames apart from
// pictures that merely stay the same.
class DrawingCounter {
public:
    // Counts from now on.
    explicit DrawingCounter(::Window window);
    ~DrawingCounter();
    DrawingCounter(const DrawingCounter&) = delete;
    DrawingCounter& operator=(const DrawingCounter&) = delete;

    bool watching() const { return m_damage != 0; }
    // Drawings into the window since counting began (or since the last reset).
    int count();
    void reset();

private:
    void collect();

    Display* m_display = nullptr;
    Damage m_damage = 0;
    int m_eventBase = 0;
    int m_count = 0;
};
