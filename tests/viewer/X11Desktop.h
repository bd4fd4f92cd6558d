#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// A picture read back from a window: 0xRRGGBB per pixel, row by row.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool empty() const { return pixels.empty(); }
};

// The test's view of the X server the program runs on: finds its windows by title, reads
// their pixels and drives them with real input (XTest), as a user at the screen would.
class X11Desktop {
public:
    X11Desktop();
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    bool connected() const { return m_display != nullptr; }

    enum class Match { Part, Whole };

    // Mapped top-level windows whose title contains the text (or is the text).
    std::vector<::Window> windowsTitled(const std::string& text, Match match = Match::Part) const;
    // Waits until exactly one mapped top-level window carries the title; 0 on timeout.
    ::Window waitForWindow(const std::string& text, std::chrono::milliseconds timeout,
                           Match match = Match::Part) const;
    bool waitUntilGone(const std::string& text, std::chrono::milliseconds timeout,
                       Match match = Match::Part) const;
    std::string title(::Window window) const;
    std::vector<std::string> mappedTitles() const;
    // Mapped windows that no window manager handles: menus, tooltips, drag images.
    std::vector<::Window> popupWindows() const;
    // Waits until a popup window other than those given is mapped; 0 on timeout.
    ::Window waitForNewPopup(const std::vector<::Window>& known, std::chrono::milliseconds timeout) const;
    bool isViewable(::Window window) const;
    bool exists(::Window window) const;
    // The innermost window that shows at a point of the screen (the topmost there).
    ::Window windowAt(int x, int y) const;

    // The largest viewable native window without children of its own inside a top-level
    // window (the active model view), or 0 when there is none of at least the given size.
    ::Window largestChildWindow(::Window topLevel, int minimumSide) const;

    WindowPicture grab(::Window window) const;
    // What the screen shows in a rectangle.
    WindowPicture grabArea(int x, int y, int width, int height) const;
    // Position of the window's top-left corner on the screen, and its size.
    bool geometry(::Window window, int& x, int& y, int& width, int& height) const;

    void moveMouse(::Window window, int x, int y) const;
    // To a point of the screen.
    void moveMouseTo(int x, int y) const;
    void pressButton(unsigned button) const;
    void releaseButton(unsigned button) const;
    // Presses and releases a key with the given modifier keys held (keysyms).
    void typeKey(unsigned long keysym, const std::vector<unsigned long>& modifiers = {}) const;
    // Types text key by key: letters, digits, space and the punctuation of file paths.
    void typeText(const std::string& text) const;
    // What the close box of a window manager sends.
    void askToClose(::Window window) const;
    void focus(::Window window) const;
    void sync() const;

private:
    // Mapped children of a window; top-level windows are the root's children that are not
    // override-redirect (menus and tooltips are).
    std::vector<::Window> viewableChildren(::Window parent, bool withOverrideRedirect) const;
    void collectViewable(::Window parent, std::vector<::Window>& into) const;

    Display* m_display = nullptr;
};

// Lets the program react: waits while the X server and the program process events.
void settle(std::chrono::milliseconds time);
