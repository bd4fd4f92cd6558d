/*
 * Runs one FBX import in a forked child that sends back only a verdict over a pipe: '+' for a
 * readable file, or '-' followed by the importer's error. The parent reads until the pipe closes
 * or the deadline passes, kills an overrunning child, reaps it, and maps exit status and report to
 * an Outcome.
 */
#include "render/fbx/FbxImportProbe.h"

#include "render/fbx/FbxSceneImporter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr char ReadableMark = '+';
constexpr char RefusedMark = '-';

// Loops because a pipe write may take only part of the bytes; an interrupted write is tried again.
void writeAll(int fd, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0 && errno != EINTR)
            return;
        if (n > 0)
            written += size_t(n);
    }
}

[[noreturn]] void probeInChild(const std::string& content, int reportFd)
{
    FbxSceneImporter importer;
    const bool readable = importer.import(content) != nullptr;
    // The child's exit closes its write end, which is what tells the parent the report is
    // complete.
    writeAll(reportFd, readable ? std::string(1, ReadableMark) : RefusedMark + importer.error());
    ::_exit(0);
}

// Collects the child's report until it closes its end or the deadline passes.
bool readReport(int fd, std::chrono::steady_clock::time_point deadline, std::string& report)
{
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        // Waits at most a second per poll so the deadline is rechecked; with 2500 ms left it waits
        // 1000, 1000, then 500.
        const int ready = ::poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR)
            return true;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            report.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR)
            return true;
    }
}

int waitFor(pid_t child)
{
    int status = 0;
    // Retries while interrupted by a signal, so the child is reaped and its exit status read.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

// Example: 5,000,000 bytes gives 60000 + 5000 = 65,000 ms.
std::chrono::milliseconds FbxImportProbe::timeLimitFor(std::size_t contentSize)
{
    // A minute, and a further second for every megabyte.
    return std::chrono::milliseconds(60000 + contentSize / 1000);
}

FbxImportProbe::Result FbxImportProbe::run(const std::string& content, std::chrono::milliseconds timeLimit)
{
    int fds[2];
    // O_CLOEXEC keeps the pipe ends out of programs started by exec, whose open copy of the write
    // end would hold off end-of-file.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {Outcome::NotRun, std::strerror(errno)};
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return {Outcome::NotRun, std::strerror(error)};
    }
    if (child == 0) {
        ::close(fds[0]);
        probeInChild(content, fds[1]);
    }
    ::close(fds[1]);
    // The parent has closed its own write end first; otherwise the read would never see
    // end-of-file and would wait for the deadline.
    std::string report;
    const bool finished = readReport(fds[0], std::chrono::steady_clock::now() + timeLimit, report);
    ::close(fds[0]);
    if (!finished)
        ::kill(child, SIGKILL);
    const int status = waitFor(child);

    // Checked before the exit status, since a child killed for overrunning also shows as
    // signalled.
    if (!finished)
        return {Outcome::TimedOut, "the FBX importer did not finish within " +
                                       std::to_string(timeLimit.count() / 1000) + " s"};
    if (WIFSIGNALED(status))
        return {Outcome::Crashed, std::string("the FBX importer crashed (") + ::strsignal(WTERMSIG(status)) + ")"};
    // A child that exited normally but wrote nothing, or no known mark, counts as crashed.
    if (report.empty() || (report[0] != ReadableMark && report[0] != RefusedMark))
        return {Outcome::Crashed, "the FBX importer ended without an answer"};
    if (report[0] == ReadableMark)
        return {Outcome::Readable, {}};
    return {Outcome::Refused, report.substr(1)};
}
