#include "ViewerProcess.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ViewerUser::ViewerUser(const std::filesystem::path& home) : m_home(home)
{
    std::filesystem::create_directories(configHome());
    std::filesystem::create_directories(dataHome());
    std::filesystem::create_directories(runtimeDir());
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
    std::ifstream in(profile());
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[')
            inSection = line == "[" + section + "]";
        else if (inSection && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

std::vector<std::string> ViewerUser::environment() const
{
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
    result.push_back("QT_QPA_PLATFORM=xcb");
    result.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    result.push_back("QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu");
    return result;
}

ViewerProcess::ViewerProcess(const ViewerUser& user, const std::vector<std::string>& command)
{
    std::vector<std::string> environment = user.environment();
    std::vector<char*> arguments;
    for (const std::string& argument : command)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    std::vector<char*> variables;
    for (const std::string& variable : environment)
        variables.push_back(const_cast<char*>(variable.c_str()));
    variables.push_back(nullptr);

    const std::string workingFolder = user.home().string();
    m_pid = fork();
    if (m_pid == 0) {
        // Ends with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(workingFolder.c_str()) != 0)
            _exit(127);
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
    while (!m_exitCode && m_pid > 0) {
        int status = 0;
        const pid_t ended = waitpid(m_pid, &status, WNOHANG);
        if (ended == m_pid) {
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return m_exitCode;
}

bool ViewerProcess::running()
{
    return m_pid > 0 && !waitForExit(std::chrono::milliseconds(0));
}

void ViewerProcess::stop()
{
    if (!running())
        return;
    kill(m_pid, SIGTERM);
    if (!waitForExit(std::chrono::seconds(5))) {
        kill(m_pid, SIGKILL);
        waitForExit(std::chrono::seconds(5));
    }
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
