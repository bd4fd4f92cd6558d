/*
 * Starts a private Xvfb display, and optionally an Openbox window manager on it, as child
 * processes, then stops them again. The constructor forks Xvfb with -displayfd, reads the display
 * number the server writes to a pipe, stores it as ":N" and exports it as DISPLAY before starting
 * any window manager, so openbox and every later client connect to that display. The destructor
 * ends the window manager first and the server second, waiting for each.
 */
#include "PrivateXServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Forks and runs a program found on PATH, returning the child's pid, or -1 when fork fails; in the
// child a failed exec ends with status 127 through _exit, so the copy of the test runs none of its
// destructors or exit handlers.
pid_t startChild(const char* program, const std::vector<const char*>& arguments)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // Ends with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // execvp wants a mutable, null-terminated array whose first entry is the program itself;
        // the strings are only pointed to, never written.
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const char* argument : arguments)
            argv.push_back(const_cast<char*>(argument));
        argv.push_back(nullptr);
        execvp(program, argv.data());
        _exit(127);
    }
    return pid;
}

// A window manager announces itself with a property on the root window once it manages it.
bool windowManagerRuns(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Asks for at most one item of type WINDOW, so the check holds only when the property exists
    // with exactly one window in it.
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success
                       && count == 1;
    // The returned data is freed whether or not the property matched.
    if (data)
        XFree(data);
    return found;
}

} // namespace

PrivateXServer::PrivateXServer(WindowManager windowManager)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return;
    // Xvfb writes its display number to this descriptor, which the child inherits through fork.
    const std::string displayFd = std::to_string(pipeEnds[1]);
    m_pid = startChild("Xvfb", {"-displayfd", displayFd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                                "-noreset"});
    // The parent closes its write end, so a server that exits without writing shows up as end of
    // file at once instead of after the full timeout.
    close(pipeEnds[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd reader{pipeEnds[0], POLLIN, 0};
    // Collects digits byte by byte until a newline, end of file, a read error, or 10 seconds
    // without data; for example "1\n" gives ":1".
    while (poll(&reader, 1, 10000) > 0) {
        char c = 0;
        if (read(pipeEnds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(pipeEnds[0]);
    // With no number, running() reports false, but m_pid stays set so the destructor still ends
    // the server.
    if (number.empty())
        return;
    m_display = ":" + number;
    // Overwrites DISPLAY in this process, so XOpenDisplay(nullptr) and every child started later
    // use this server.
    setenv("DISPLAY", m_display.c_str(), 1);
    if (windowManager == WindowManager::Openbox)
        startWindowManager();
}

void PrivateXServer::startWindowManager()
{
    m_windowManager = startChild("openbox", {"--sm-disable"});
    Display* display = XOpenDisplay(m_display.c_str());
    if (!display)
        return;
    // Polls up to 200 times 25 ms, that is 5 seconds, for the window manager to claim the root;
    // after that it returns without reporting whether it did.
    for (int attempt = 0; attempt < 200 && !windowManagerRuns(display); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    XCloseDisplay(display);
}

PrivateXServer::~PrivateXServer()
{
    // The window manager goes first, while the display it is connected to still exists.
    if (m_windowManager > 0) {
        kill(m_windowManager, SIGTERM);
        waitpid(m_windowManager, nullptr, 0);
    }
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}
