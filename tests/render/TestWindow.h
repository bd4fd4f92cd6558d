#pragma once

#include "platform/WindowMessage.h"

#include <cstdint>
#include <vector>

// Xlib stays out of the header: its macros clash with GoogleTest's names.
struct _XDisplay;

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// What a window shows, read back from the X server.
struct WindowImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// A real X window on the test's display, standing in for the native window of a view.
class TestWindow {
public:
    struct Options {
        int width = 160;
        int height = 120;
        int border = 0;
        bool mapped = true;
        int depth = 0; // 0: the screen's default visual
    };

    explicit TestWindow(const Options& options);
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    ~TestWindow();

    // False when no window could be made (e.g. no visual of the asked depth).
    bool exists() const { return m_window != 0; }
    _XDisplay* display() const { return m_display; }
    unsigned long window() const { return m_window; }
    hosted::WindowId id() const { return static_cast<hosted::WindowId>(m_window); }
    int handle() const { return static_cast<int>(m_window); }

    void resize(int width, int height);
    void fill(unsigned long pixel);
    void destroy();
    bool isMapped() const;
    WindowImage capture() const;

    // The top-level windows that OSG opened of its own (class "osgViewer") on the screen.
    static int osgWindowCount(_XDisplay* display);

private:
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_colormap = 0;
};
