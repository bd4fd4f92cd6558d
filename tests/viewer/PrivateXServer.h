#pragma once

#include <sys/types.h>

#include <string>

// An X server (Xvfb) of the test's own, so that the pointer and keyboard input a test sends
// reach only its own program, whatever else runs at the same time.
class PrivateXServer {
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool running() const { return !m_display.empty(); }
    // ":N", also set as this process's DISPLAY.
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};
