#pragma once

#include <sys/types.h>

#include <string>

// An X server (Xvfb) of the test's own, so that the pointer and keyboard input a test sends
// reach only its own program, whatever else runs at the same time.
class PrivateXServer {
public:
    // With a window manager the program's windows are placed, decorated and focused as on a
    // desktop; without one they stay where the program puts them.
    enum class WindowManager { Absent, Openbox };

    explicit PrivateXServer(WindowManager windowManager = WindowManager::Absent);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool running() const { return !m_display.empty(); }
    // ":N", also set as this process's DISPLAY.
    const std::string& display() const { return m_display; }

private:
    void startWindowManager();

    pid_t m_pid = -1;
    pid_t m_windowManager = -1;
    std::string m_display;
};
