/*
 * Runs programs under a private home: ViewerUser creates config, data and runtime folders and
 * builds an environment that points HOME and the XDG variables there, forces Qt onto xcb and
 * applies the overrides given to setVariable. ViewerProcess forks and executes a command with that
 * environment in the home folder, learns its exit code by polling waitpid, ends it with SIGTERM
 * and then SIGKILL, and reads /proc for its descendants and mapped files. runTool runs a short
 * command the same way but gathers its combined output through a pipe and kills it at a deadline.
 */
#include "ViewerProcess.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The C view of strings for exec: pointers into them, null-terminated.
std::vector<char*> execArray(const std::vector<std::string>& strings)
{
    // The pointers point into the caller's strings, so the array is valid only while those strings
    // live; callers keep command and environment alive across fork and exec.
    std::vector<char*> pointers;
    for (const std::string& text : strings)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

std::string nameOf(const std::string& variable)
{
    // "A=b=c" gives "A"; without '=' find returns npos and the whole string is the name.
    return variable.substr(0, variable.find('='));
}

} // namespace

ViewerUser::ViewerUser(const std::filesystem::path& home) : m_home(home)
{
    std::filesystem::create_directories(configHome());
    std::filesystem::create_directories(dataHome());
    std::filesystem::create_directories(runtimeDir());
    // Replaces the mode with exactly 0700, the owner-only access the XDG Base Directory rules ask
    // of a runtime directory.
    std::filesystem::permissions(runtimeDir(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

std::filesystem::path ViewerUser::profile() const
{
    // The profile is an INI file named after the application in the registry key's folder.
    return configHome() / "Tolvane Viewer x64 5" / "Tolvane Viewer.conf";
}

std::string ViewerUser::profileValue(const std::string& section, const std::string& key) const
{
    // A missing profile makes the first getline fail, so the result is empty.
    std::ifstream in(profile());
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        // Each line that starts with '[' switches sections, and only the exact header counts; the
        // first matching key wins. Key "Size" matches "Size=3" giving "3" but not "SizeX=3", and
        // "Size = 3" is not found, since nothing is trimmed.
        if (!line.empty() && line.front() == '[')
            inSection = line == "[" + section + "]";
        else if (inSection && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

std::vector<std::string> ViewerUser::environment() const
{
    // The prefixes include '=', so a variable such as "HOMEDIR=x" is kept.
    const auto replacedHere = [](const std::string& variable) {
        for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=",
                                 "XDG_CACHE_HOME=", "QT_QPA_PLATFORM=", "WAYLAND_DISPLAY="})
            if (variable.rfind(name, 0) == 0)
                return true;
        return false;
    };
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry)
        if (!replacedHere(*entry))
            result.push_back(*entry);
    result.push_back("HOME=" + m_home.string());
    result.push_back("XDG_CONFIG_HOME=" + configHome().string());
    result.push_back("XDG_DATA_HOME=" + dataHome().string());
    result.push_back("XDG_RUNTIME_DIR=" + runtimeDir().string());
    result.push_back("XDG_CACHE_HOME=" + (m_home / "cache").string());
    // WAYLAND_DISPLAY was dropped above and is not added back; with xcb, Qt uses the X server
    // named by DISPLAY.
    result.push_back("QT_QPA_PLATFORM=xcb");
    result.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    result.push_back("QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu");
    // Overrides come last, in name order: each removes every entry of that name, then adds
    // "name=value" unless the value is empty, so setVariable("LANG", "") leaves no LANG at all.
    for (const auto& [name, value] : m_variables) {
        result.erase(std::remove_if(result.begin(), result.end(),
                                    [&](const std::string& variable) { return nameOf(variable) == name; }),
                     result.end());
        if (!value.empty())
            result.push_back(name + "=" + value);
    }
    return result;
}

void ViewerUser::setVariable(const std::string& name, const std::string& value)
{
    m_variables[name] = value;
}

ViewerProcess::ViewerProcess(const ViewerUser& user, const std::vector<std::string>& command)
{
    // Everything is built before fork, so between fork and exec the child only calls chdir, execve
    // and _exit.
    const std::vector<std::string> environment = user.environment();
    std::vector<char*> arguments = execArray(command);
    std::vector<char*> variables = execArray(environment);

    const std::string workingFolder = user.home().string();
    m_pid = fork();
    if (m_pid == 0) {
        // Ends with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Relative paths in the command resolve against the user's home; a failed chdir ends the
        // child with 127.
        if (chdir(workingFolder.c_str()) != 0)
            _exit(127);
        // execve does not search PATH, so the first entry of the command must be a path to the
        // program.
        execve(arguments[0], arguments.data(), variables.data());
        _exit(127);
    }
}

ViewerProcess::~ViewerProcess()
{
    stop();
}

std::optional<int> ViewerProcess::waitForExit(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Once reaped, the pid can no longer be waited for, so the code is kept in m_exitCode and
    // returned on every later call.
    while (!m_exitCode && m_pid > 0) {
        int status = 0;
        const pid_t ended = waitpid(m_pid, &status, WNOHANG);
        if (ended == m_pid) {
            // A process ended by a signal reports 128 plus its number, as shells do: SIGTERM (15)
            // gives 143.
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // A zero timeout still makes one non-blocking check before giving up.
        if (std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return m_exitCode;
}

bool ViewerProcess::running()
{
    // Reaps the process if it has ended, which is why this is not const.
    return m_pid > 0 && !waitForExit(std::chrono::milliseconds(0));
}

void ViewerProcess::sendSignal(int signalNumber)
{
    if (running())
        kill(m_pid, signalNumber);
}

void ViewerProcess::stop()
{
    if (!running())
        return;
    // The process gets 5 seconds to end after SIGTERM, then SIGKILL and another 5 seconds.
    kill(m_pid, SIGTERM);
    if (!waitForExit(std::chrono::seconds(5))) {
        kill(m_pid, SIGKILL);
        waitForExit(std::chrono::seconds(5));
    }
}

std::vector<std::string> ViewerProcess::helperProcessNames() const
{
    // Parent and name of every process: "pid (name) state parent ...".
    std::map<pid_t, std::pair<pid_t, std::string>> processes;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        // Entries of /proc that are not numbers give 0 from atoi and are skipped.
        const pid_t pid = std::atoi(entry.path().filename().c_str());
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        if (pid <= 0 || !std::getline(stat, text))
            continue;
        // The last ')' ends the name, because the name may itself contain parentheses or spaces.
        const size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        char state = 0;
        pid_t parent = 0;
        // After the name come the state letter and the parent's pid.
        std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent);
        processes[pid] = {parent, text.substr(open + 1, close - open - 1)};
    }
    // Breadth first: tree grows while it is scanned, so each child found is later searched for its
    // own children. The process itself is not in the names, and processes started after the scan
    // are missed.
    std::vector<pid_t> tree{m_pid};
    std::vector<std::string> names;
    for (size_t i = 0; i < tree.size(); ++i)
        for (const auto& [pid, process] : processes)
            if (process.first == tree[i]) {
                tree.push_back(pid);
                names.push_back(process.second);
            }
    return names;
}

bool ViewerProcess::hasMapped(const std::string& pathPart) const
{
    // Each line of maps ends with the path of the mapped file; the match is a substring, so
    // "libGL" also matches "libGLX".
    std::ifstream maps("/proc/" + std::to_string(m_pid) + "/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(pathPart) != std::string::npos)
            return true;
    return false;
}

ToolRun runTool(const ViewerUser& user, const std::vector<std::string>& command,
               std::chrono::milliseconds timeout)
{
    ToolRun run;
    int output[2];
    // An empty command or a failed pipe returns exit code -1 with no output.
    if (command.empty() || pipe(output) != 0)
        return run;
    const std::vector<std::string> environment = user.environment();
    std::vector<char*> arguments = execArray(command);
    std::vector<char*> variables = execArray(environment);
    const std::string workingFolder = user.home().string();
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard output and error share one pipe, interleaved in the order written.
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        close(output[0]);
        close(output[1]);
        if (chdir(workingFolder.c_str()) != 0)
            _exit(127);
        // Unlike ViewerProcess, execvpe searches PATH, so a bare tool name works.
        execvpe(arguments[0], arguments.data(), variables.data());
        _exit(127);
    }
    // With the parent's write end closed, read returns 0 once the child and anything that
    // inherited the pipe have closed theirs.
    close(output[1]);
    const auto end = std::chrono::steady_clock::now() + timeout;
    pollfd readable{output[0], POLLIN, 0};
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // The time left is recomputed on each round; when it runs out, or poll sees no data within
        // it, reading stops.
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            break;
        const ssize_t count = read(output[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        run.output.append(buffer, static_cast<size_t>(count));
    }
    close(output[0]);
    // fork failed: the output is empty and the exit code stays -1.
    if (pid < 0)
        return run;
    int status = 0;
    // Waits against the same deadline that reading may already have used up.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL); // did not end within the time
            waitpid(pid, &status, 0);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A signal ends the tool with -1 here, not with 128 plus the signal as in ViewerProcess.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string mirocleProgram()
{
    return MIROCLE_PROGRAM;
}

std::filesystem::path sampleFolder()
{
    return MIROCLE_SAMPLES;
}

std::filesystem::path testModelFolder()
{
    return MIROCLE_TEST_MODELS;
}
