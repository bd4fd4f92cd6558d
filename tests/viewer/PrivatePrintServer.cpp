/*
 * Runs a private print scheduler for tests. The constructor makes a temporary folder, writes the
 * scheduler's configuration with one raw queue per given name, forks the scheduler and waits until
 * its socket accepts connections. Each queue's device is a shell script that writes the job into a
 * file under "out", named by printedFile. When a step fails, the constructor returns without a
 * running scheduler and log() gives the scheduler's own messages. stop ends the scheduler, and the
 * destructor also deletes the folder.
 */
#include "PrivatePrintServer.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The queues' device: writes the job's document to the file its address names.
const char* const FileBackend = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'direct tofile "Unknown" "Job to file"'; exit 0; }
out="${DEVICE_URI#tofile:}"
cat "${6:--}" > "$out.part" && mv "$out.part" "$out"
)";

void writeText(const fs::path& path, const std::string& text)
{
    // A file that cannot be opened is not reported: the write just does nothing.
    std::ofstream(path) << text;
}

// The scheduler will not run its queues' programs as root; as root they run as "lp" (or
// "nobody"), otherwise as the user running the test.
struct QueueUser {
    std::string name;
    std::string group;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Gives an empty name when no account is found, and writeConfiguration treats that as failure. The
// group falls back to the user's name when the primary group has no entry.
QueueUser queueUser()
{
    const passwd* account = nullptr;
    if (geteuid() == 0) {
        account = getpwnam("lp");
        if (!account)
            account = getpwnam("nobody");
    } else {
        account = getpwuid(geteuid());
    }
    QueueUser user;
    if (!account)
        return user;
    user.name = account->pw_name;
    user.uid = account->pw_uid;
    user.gid = account->pw_gid;
    const group* primary = getgrgid(account->pw_gid);
    user.group = primary ? primary->gr_name : user.name;
    return user;
}

} // namespace

PrivatePrintServer::PrivatePrintServer(const std::vector<std::string>& queues)
{
    std::string pattern = (fs::temp_directory_path() / "mirocle-print-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return;
    m_folder = pattern;
    // The queues' programs run as another user, who must reach the output folder.
    fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                        | fs::perms::others_read | fs::perms::others_exec);
    if (!writeConfiguration(queues))
        return;

    const std::string log = (m_folder / "scheduler.log").string();
    const std::string configuration = (m_folder / "cupsd.conf").string();
    const std::string files = (m_folder / "cups-files.conf").string();
    m_pid = fork();
    if (m_pid == 0) {
        // The child gets SIGTERM if the test process dies, so the scheduler never outlives it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The scheduler's output goes to the same file that log() reads.
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        // Where Debian installs it, outside the search path of users other than root.
        execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", configuration.c_str(), "-s", files.c_str(), nullptr);
        // Only reached when execl fails. _exit skips the parent's exit handlers and stream buffers
        // copied into the child.
        _exit(127);
    }
    // A failed fork leaves m_pid negative, so nothing is waited for. A scheduler that started but
    // never listens is ended here.
    if (m_pid > 0 && !waitUntilListening())
        stop();
}

PrivatePrintServer::~PrivatePrintServer()
{
    stop();
    std::error_code ignored;
    if (!m_folder.empty())
        fs::remove_all(m_folder, ignored);
}

void PrivatePrintServer::stop()
{
    if (m_pid <= 0)
        return;
    // waitpid reaps the child. The -1 that follows makes later calls do nothing, as when the
    // destructor runs after a failed start.
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

bool PrivatePrintServer::writeConfiguration(const std::vector<std::string>& queues) const
{
    const QueueUser user = queueUser();
    if (user.name.empty())
        return false;
    for (const char* folder : {"spool", "cache", "state", "out", "bin/backend"})
        fs::create_directories(m_folder / folder);
    // A failed chown only matters as root. Otherwise the queue user is the test user, who already
    // owns the folder.
    if (chown((m_folder / "out").c_str(), user.uid, user.gid) != 0 && geteuid() == 0)
        return false;
    // The scheduler starts its queues' programs through its own helper, found beside them.
    fs::create_symlink("/usr/lib/cups/daemon", m_folder / "bin" / "daemon");
    writeText(m_folder / "bin" / "backend" / "tofile", FileBackend);
    fs::permissions(m_folder / "bin" / "backend" / "tofile",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                        | fs::perms::others_read | fs::perms::others_exec);

    writeText(m_folder / "cupsd.conf",
              "Listen " + address() + "\nLogLevel warn\nBrowsing No\nWebInterface No\n"
              "DefaultAuthType None\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
              "<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n</Limit>\n</Policy>\n");
    const std::string folder = m_folder.string();
    writeText(m_folder / "cups-files.conf",
              "ServerRoot " + folder + "\nServerBin " + folder + "/bin\nDataDir /usr/share/cups\n"
              "RequestRoot " + folder + "/spool\nTempDir " + folder + "/spool\nCacheDir " + folder
              + "/cache\nStateDir " + folder + "/state\nErrorLog " + folder + "/scheduler.log\n"
              "AccessLog " + folder + "/access.log\nPageLog " + folder + "/page.log\n"
              "User " + user.name + "\nGroup " + user.group + "\n");
    // Raw queues: the document goes to the device as the program printed it.
    std::ostringstream printers;
    // The first name becomes the default queue. For example, {"A", "B"} gives A as DefaultPrinter
    // and B as Printer, printing to out/A.pdf and out/B.pdf.
    for (size_t i = 0; i < queues.size(); ++i) {
        const char* kind = i == 0 ? "DefaultPrinter" : "Printer";
        printers << "<" << kind << " " << queues[i] << ">\nInfo " << queues[i]
                 << "\nDeviceURI tofile:" << printedFile(queues[i]).string()
                 << "\nState Idle\nAccepting Yes\nShared No\n</" << kind << ">\n";
    }
    writeText(m_folder / "printers.conf", printers.str());
    return true;
}

bool PrivatePrintServer::waitUntilListening()
{
    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    const std::string path = address();
    // The path must leave room for the terminating zero, which the zero-initialised struct already
    // holds after the copy.
    if (path.size() >= sizeof socketAddress.sun_path)
        return false;
    path.copy(socketAddress.sun_path, path.size());
    // This allows about ten seconds in all: 200 tries, 50 ms apart.
    for (int attempt = 0; attempt < 200; ++attempt) {
        // If the scheduler has already exited, there is no point waiting for it to listen.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1; // it ended: its log says why
            return false;
        }
        // Each try uses a new socket, because a socket whose connect failed cannot be reused
        // reliably.
        const int probe = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool listening =
            connect(probe, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress) == 0;
        close(probe);
        if (listening)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string PrivatePrintServer::address() const
{
    return (m_folder / "cups.sock").string();
}

fs::path PrivatePrintServer::printedFile(const std::string& queue) const
{
    return m_folder / "out" / (queue + ".pdf");
}

std::string PrivatePrintServer::log() const
{
    std::ifstream in(m_folder / "scheduler.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
