#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A private user for the program: its own profile, data and runtime folders, so that tests
// neither see nor touch the real user's, and two such users do not see each other's.
class ViewerUser {
public:
    explicit ViewerUser(const std::filesystem::path& home);

    const std::filesystem::path& home() const { return m_home; }
    std::filesystem::path configHome() const { return m_home / "config"; }
    std::filesystem::path dataHome() const { return m_home / "data"; }
    std::filesystem::path runtimeDir() const { return m_home / "runtime"; }
    // The program's profile file.
    std::filesystem::path profile() const;
    // One value of a section of the profile; empty when absent.
    std::string profileValue(const std::string& section, const std::string& key) const;
    // The environment a program of this user runs with.
    std::vector<std::string> environment() const;
    // A variable of that environment in place of the inherited one; an empty value removes it.
    void setVariable(const std::string& name, const std::string& value);

private:
    std::filesystem::path m_home;
    std::map<std::string, std::string> m_variables;
};

// A program started as a separate process for one user.
class ViewerProcess {
public:
    ViewerProcess(const ViewerUser& user, const std::vector<std::string>& command);
    ~ViewerProcess();
    ViewerProcess(const ViewerProcess&) = delete;
    ViewerProcess& operator=(const ViewerProcess&) = delete;

    bool started() const { return m_pid > 0; }
    // The exit code once the process has ended within the time; nothing while it still runs.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    bool running();
    void sendSignal(int signalNumber);
    // Ends the process (SIGTERM, then SIGKILL) if it still runs.
    void stop();
    // The names of the programs that its child processes, and theirs, run (cut to 15 characters).
    std::vector<std::string> helperProcessNames() const;
    // Whether the process has a file mapped whose path contains the text (a library loaded).
    bool hasMapped(const std::string& pathPart) const;

private:
    pid_t m_pid = -1;
    std::optional<int> m_exitCode;
};

// What a command-line tool run for one user printed (standard output and error) and its exit
// code; -1 when it could not run or did not end within the time.
struct ToolRun {
    int exitCode = -1;
    std::string output;
};
ToolRun runTool(const ViewerUser& user, const std::vector<std::string>& command,
                std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The program under test, the folder with the bundled sample, and the tests' own small models.
std::string mirocleProgram();
std::filesystem::path sampleFolder();
std::filesystem::path testModelFolder();
