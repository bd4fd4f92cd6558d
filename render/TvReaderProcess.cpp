#include "render/TvReaderProcess.h"

#include "render/TvGraphCheck.h"
#include "render/TvReportCollector.h"
#include "render/TvReportWriter.h"

#include <osg/Notify>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <thread>

namespace {

using ReadResult = osgDB::ReaderWriter::ReadResult;

bool s_insideReaderProcess = false;

cpu_set_t processorsAllowed()
{
    cpu_set_t processors;
    CPU_ZERO(&processors);
    ::sched_getaffinity(0, sizeof processors, &processors);
    return processors;
}

// The processors the program may run on, taken while the library loads: Mesa later pins the
// thread that makes a GL context current to a single processor, and a child forked from that
// thread would mesh on that one processor alone, a fifth slower on a large part.
const cpu_set_t s_processorsAtStart = processorsAllowed();

using Limits = TvReaderProcess::Limits;

Limits limitsFor(std::uintmax_t inputSize)
{
    // Generous for real files, tight enough that a stuck or runaway reader ends in seconds
    // and leaves the machine usable. STEP reads at about a megabyte a second, meshing
    // included, and needs from twenty to a hundred bytes of memory per byte of file (a plate
    // of 900 holes in 3.5 MB takes 300 MB); no read may take more than half the machine's
    // memory.
    constexpr std::chrono::milliseconds BaseTime{4000};
    constexpr std::uintmax_t BytesPerSecond = 50 * 1024;
    constexpr std::uint64_t BaseMemory = std::uint64_t(1) << 30;
    constexpr std::uint64_t MemoryPerByte = 256;
    const std::uint64_t halfTheMachine =
        std::uint64_t(::sysconf(_SC_PHYS_PAGES)) * std::uint64_t(::sysconf(_SC_PAGESIZE)) / 2;
    return {BaseTime + std::chrono::milliseconds(inputSize * 1000 / BytesPerSecond),
            std::max(BaseMemory, std::min(BaseMemory + MemoryPerByte * inputSize, halfTheMachine))};
}

// Exit codes of a reader process that did not end its report.
constexpr int OutOfMemoryExit = 3;

// The reader process's notifications go to the program, which shows them as its own.
class NotifyForwarder : public osg::NotifyHandler {
public:
    explicit NotifyForwarder(TvReportWriter& report)
        : m_report(report)
    {
    }
    void notify(osg::NotifySeverity severity, const char* message) override { m_report.message(severity, message); }

private:
    TvReportWriter& m_report;
};

// The address space in use, which a child inherits whole: its memory limit comes on top.
std::uint64_t addressSpaceInUse()
{
    char text[64] = {};
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return length > 0 ? std::strtoull(text, nullptr, 10) * std::uint64_t(::sysconf(_SC_PAGESIZE)) : 0;
}

// Address space that a reader's threads reserve without using it: a malloc arena of 64 MB
// and a stack of 8 MB for each, and Open CASCADE meshes with a thread per processor. Fewer
// arenas would make the meshing threads queue for memory, a tenth slower on a large part.
std::uint64_t threadReservations()
{
    constexpr std::uint64_t PerThread = std::uint64_t(64 + 8) << 20;
    return std::max(1u, std::thread::hardware_concurrency()) * PerThread;
}

// Nothing of the program's survives into the child that could act on the program's behalf:
// its signal handlers (crash handlers would run the program's code), its blocked signals, the
// output it had not yet written, and its open files and connections (the X server's among
// them). The child also dies with it, and gets back every processor the program started with.
void leaveTheProgramBehind(int reportFd)
{
    __fpurge(stdout);
    __fpurge(stderr);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP)
            ::signal(signal, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::close_range(3, unsigned(reportFd) - 1, 0);
    ::close_range(unsigned(reportFd) + 1, UINT_MAX, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::sched_setaffinity(0, sizeof s_processorsAtStart, &s_processorsAtStart);
}

[[noreturn]] void outOfMemory()
{
    ::_exit(OutOfMemoryExit);
}

// The time limit is the program's to enforce; the alarm, a second later, ends a process whose
// result nobody waits for any more (a read started ahead for a file that was not opened).
void applyLimits(std::uint64_t addressSpace, std::chrono::milliseconds time)
{
    ::alarm(unsigned(std::chrono::ceil<std::chrono::seconds>(time).count()) + 1);
    const rlimit memory{addressSpace, addressSpace};
    ::setrlimit(RLIMIT_AS, &memory);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::set_new_handler(outOfMemory);
}

[[noreturn]] void runReaderProcess(const TvReaderProcess::Read& read, std::uint64_t addressSpace,
                                   std::chrono::milliseconds time, int reportFd)
{
    s_insideReaderProcess = true;
    leaveTheProgramBehind(reportFd);
    applyLimits(addressSpace, time);
    TvReportWriter report(reportFd);
    osg::setNotifyHandler(new NotifyForwarder(report));
    report.result(read());
    ::_exit(0);
}

int waitFor(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

ReadResult failure(const std::string& what)
{
    return ReadResult("the reader " + what);
}

ReadResult outcome(const TvReportCollector& report, bool finished, int status, const Limits& limits)
{
    if (report.complete()) {
        ReadResult result = report.result();
        osg::Node* node = result.getNode();
        if (node && TvGraphCheck::makeDrawable(*node) > 0)
            OSG_WARN << "TvRenderView: parts of the model's geometry were inconsistent; they are cut or left out"
                     << std::endl;
        return result;
    }
    if (!finished)
        return failure("did not finish within " + std::to_string(limits.time.count() / 1000) + " s");
    if (WIFEXITED(status) && WEXITSTATUS(status) == OutOfMemoryExit)
        return failure("needed more than " + std::to_string(limits.memoryBytes >> 20) + " MB");
    if (WIFSIGNALED(status))
        return failure(std::string("crashed (") + ::strsignal(WTERMSIG(status)) + ")");
    return failure("ended without an answer");
}

} // namespace

TvReaderProcess::TvReaderProcess(const Read& read, std::uintmax_t inputSize)
    : m_limits(limitsFor(inputSize))
{
    const std::uint64_t addressSpace = addressSpaceInUse() + threadReservations() + m_limits.memoryBytes;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        m_startError = std::strerror(errno);
        return;
    }
    m_deadline = std::chrono::steady_clock::now() + m_limits.time;
    m_child = ::fork();
    if (m_child == 0) {
        ::close(fds[0]);
        runReaderProcess(read, addressSpace, m_limits.time, fds[1]);
    }
    const int forkError = errno;
    ::close(fds[1]);
    if (m_child < 0) {
        ::close(fds[0]);
        m_startError = std::strerror(forkError);
        return;
    }
    m_reportFd = fds[0];
}

TvReaderProcess::~TvReaderProcess()
{
    end();
}

ReadResult TvReaderProcess::result()
{
    if (m_child < 0)
        return failure("could not start: " + m_startError);
    TvReportCollector report;
    const bool finished = report.collect(m_reportFd, m_deadline);
    // Past the deadline, or done with its report but not yet gone: either way it ends now.
    const int status = end();
    return outcome(report, finished, status, m_limits);
}

bool TvReaderProcess::hasHalfItsTimeLeft() const
{
    return m_child >= 0 && std::chrono::steady_clock::now() + m_limits.time / 2 < m_deadline;
}

int TvReaderProcess::end()
{
    if (m_child < 0)
        return 0;
    ::close(m_reportFd);
    ::kill(m_child, SIGKILL);
    const int status = waitFor(m_child);
    m_child = -1;
    m_startError = "already waited for";
    return status;
}

ReadResult TvReaderProcess::readNode(const Read& read, std::uintmax_t inputSize)
{
    return TvReaderProcess(read, inputSize).result();
}

bool TvReaderProcess::insideReaderProcess()
{
    return s_insideReaderProcess;
}
