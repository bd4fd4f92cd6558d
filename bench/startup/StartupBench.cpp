// Start-up of the viewer against a reference viewer, seen from outside as a user sees it: the
// time from the command until the X screen shows the settled picture of the model, and the peak
// memory of the whole process tree (main process and every helper, proportional set size).
//
//   startup-bench [--runs N] [--idle SECONDS] [--viewer PROGRAM] [--reference PROGRAM]
//                 [--shots FOLDER] [--verbose] FILE...
//
// Each run starts one program with a fresh profile (its own home, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_RUNTIME_DIR and XDG_CACHE_HOME) on an X server of the benchmark's own
// (Xvfb with the openbox window manager). The viewer runs as the desktop entry starts it
// (`--shell-open FILE`), the reference as `PROGRAM FILE`; their runs alternate. The root
// window is grabbed every few milliseconds; the picture has settled once it has not changed
// for a second while the process tree used next to no processor time, and the time of a run
// is the moment of the first grab that showed the settled picture. Before the timed runs each
// program opens an empty file of the same name once: a settled picture that does not differ
// from that one shows no model, and the run is marked.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts a program with its output thrown away.
pid_t spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment)
{
    std::vector<char*> arguments;
    for (const std::string& argument : command)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    std::vector<char*> variables;
    for (const std::string& variable : environment)
        variables.push_back(const_cast<char*>(variable.c_str()));
    variables.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), variables.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::vector<std::string> currentEnvironment()
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry)
        variables.emplace_back(*entry);
    return variables;
}

void setVariable(std::vector<std::string>& environment, const std::string& name, const std::string& value)
{
    const std::string prefix = name + "=";
    environment.erase(std::remove_if(environment.begin(), environment.end(),
                                     [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; }),
                      environment.end());
    environment.push_back(prefix + value);
}

// An X server of the benchmark's own with a window manager, so that windows are placed and
// framed as on a desktop, and nothing else draws on the screen.
class OwnDesktop {
public:
    OwnDesktop()
    {
        int displayPipe[2];
        if (pipe(displayPipe) != 0)
            return;
        const std::string fd = std::to_string(displayPipe[1]);
        m_server = spawn({"Xvfb", "-displayfd", fd, "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
                         currentEnvironment());
        close(displayPipe[1]);
        std::string number;
        char c;
        while (m_server > 0 && read(displayPipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(displayPipe[0]);
        if (number.empty())
            return;
        m_display = ":" + number;
        setenv("DISPLAY", m_display.c_str(), 1);
        m_windowManager = spawn({"openbox"}, currentEnvironment());
    }

    ~OwnDesktop()
    {
        for (pid_t pid : {m_windowManager, m_server})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
    }

    bool running() const { return !m_display.empty(); }

private:
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    std::string m_display;
};

// The root window's picture, read through shared memory.
class ScreenGrabber {
public:
    ScreenGrabber()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display || !XShmQueryExtension(m_display))
            return;
        const int screen = DefaultScreen(m_display);
        m_width = DisplayWidth(m_display, screen);
        m_height = DisplayHeight(m_display, screen);
        m_image = XShmCreateImage(m_display, DefaultVisual(m_display, screen), DefaultDepth(m_display, screen),
                                  ZPixmap, nullptr, &m_segment, m_width, m_height);
        m_segment.shmid = shmget(IPC_PRIVATE, size_t(m_image->bytes_per_line) * m_height, IPC_CREAT | 0600);
        m_segment.shmaddr = m_image->data = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
        m_segment.readOnly = False;
        XShmAttach(m_display, &m_segment);
        XSync(m_display, False);
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
    }

    ~ScreenGrabber()
    {
        if (m_image) {
            XShmDetach(m_display, &m_segment);
            XDestroyImage(m_image);
            shmdt(m_segment.shmaddr);
        }
        if (m_display)
            XCloseDisplay(m_display);
    }

    bool usable() const { return m_image != nullptr; }

    // Grabs the screen; returns a digest of the picture, which stays readable until the next grab.
    std::uint64_t grab()
    {
        XShmGetImage(m_display, DefaultRootWindow(m_display), m_image, 0, 0, AllPlanes);
        std::uint64_t digest = 1469598103934665603ull;
        for (int y = 0; y < m_height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(m_image->data + size_t(y) * m_image->bytes_per_line);
            for (int x = 0; x < m_width; ++x)
                digest = (digest ^ (row[x] & 0xFFFFFFu)) * 1099511628211ull;
        }
        return digest;
    }

    std::vector<std::uint32_t> pixels() const
    {
        std::vector<std::uint32_t> picture(size_t(m_width) * m_height);
        for (int y = 0; y < m_height; ++y)
            std::memcpy(&picture[size_t(y) * m_width], m_image->data + size_t(y) * m_image->bytes_per_line,
                        size_t(m_width) * 4);
        return picture;
    }

    bool blank() const
    {
        const std::vector<std::uint32_t> picture = pixels();
        return std::all_of(picture.begin(), picture.end(),
                           [&](std::uint32_t pixel) { return (pixel & 0xFFFFFFu) == (picture[0] & 0xFFFFFFu); });
    }

    void savePicture(const fs::path& path) const
    {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << m_width << ' ' << m_height << "\n255\n";
        for (const std::uint32_t pixel : pixels()) {
            const char rgb[3] = {char(pixel >> 16), char(pixel >> 8), char(pixel)};
            out.write(rgb, 3);
        }
    }

private:
    Display* m_display = nullptr;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_segment{};
    int m_width = 0;
    int m_height = 0;
};

int differingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    if (a.size() != b.size())
        return int(std::max(a.size(), b.size()));
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
    return count;
}

// What /proc tells about one process.
struct ProcessFigures {
    long pssKiB = 0;
    long cpuTicks = 0;
};

// What its threads tell: how often they were switched out, and how long they ran.
struct ThreadFigures {
    long contextSwitches = 0;
    long long runNanoseconds = 0;
};

std::map<pid_t, pid_t> parentsOfAllProcesses()
{
    std::map<pid_t, pid_t> parents;
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        const std::string stat = readText(fs::path("/proc") / entry->d_name / "stat");
        const size_t end = stat.rfind(')');
        if (end == std::string::npos)
            continue;
        char state;
        pid_t parent = 0;
        if (std::sscanf(stat.c_str() + end + 1, " %c %d", &state, &parent) == 2)
            parents[pid] = parent;
    }
    if (proc)
        closedir(proc);
    return parents;
}

std::vector<pid_t> processTree(pid_t root)
{
    const std::map<pid_t, pid_t> parents = parentsOfAllProcesses();
    std::vector<pid_t> tree{root};
    for (size_t i = 0; i < tree.size(); ++i)
        for (const auto& [pid, parent] : parents)
            if (parent == tree[i])
                tree.push_back(pid);
    return tree;
}

// The number after a field's name in a /proc text.
long fieldValue(const std::string& text, const char* name)
{
    const size_t at = text.find(name);
    return at == std::string::npos ? 0 : std::atol(text.c_str() + at + std::strlen(name));
}

ProcessFigures figuresOf(pid_t pid)
{
    const fs::path proc = fs::path("/proc") / std::to_string(pid);
    ProcessFigures figures;
    figures.pssKiB = fieldValue(readText(proc / "smaps_rollup"), "\nPss:");
    const std::string stat = readText(proc / "stat");
    const size_t end = stat.rfind(')');
    long utime = 0, stime = 0;
    // Fields 14 and 15 (user and system time); the name before them may hold spaces.
    if (end != std::string::npos
        && std::sscanf(stat.c_str() + end + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) == 2)
        figures.cpuTicks = utime + stime;
    return figures;
}

ThreadFigures threadFiguresOf(pid_t pid)
{
    ThreadFigures figures;
    std::error_code ignored;
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ignored)) {
        const std::string status = readText(task.path() / "status");
        figures.contextSwitches += fieldValue(status, "\nvoluntary_ctxt_switches:")
                                   + fieldValue(status, "\nnonvoluntary_ctxt_switches:");
        figures.runNanoseconds += std::atoll(readText(task.path() / "schedstat").c_str());
    }
    return figures;
}

// The memory of the whole tree as if nothing else ran on the machine: every physical page
// mapped by one of its processes, counted once (page frame numbers need root; 0 otherwise).
long footprintKiB(const std::vector<pid_t>& tree)
{
    std::unordered_set<std::uint64_t> frames;
    for (pid_t pid : tree) {
        const fs::path proc = fs::path("/proc") / std::to_string(pid);
        std::ifstream maps(proc / "maps");
        std::ifstream pagemap(proc / "pagemap", std::ios::binary);
        std::string line;
        std::vector<std::uint64_t> entries;
        while (pagemap && std::getline(maps, line)) {
            unsigned long start = 0, end = 0;
            char permissions[5] = {};
            // Reserved address space without access holds no pages.
            if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, permissions) != 3 || permissions[0] == '-'
                || line.find("[vsyscall]") != std::string::npos)
                continue;
            entries.resize((end - start) / 4096);
            pagemap.seekg(std::streamoff(start / 4096 * 8));
            pagemap.read(reinterpret_cast<char*>(entries.data()), std::streamsize(entries.size() * 8));
            for (std::uint64_t entry : entries)
                if ((entry >> 63) && (entry & ((1ull << 55) - 1)))
                    frames.insert(entry & ((1ull << 55) - 1));
            pagemap.clear();
        }
    }
    return long(frames.size()) * 4;
}

// Follows a program's process tree from a thread of its own: the peak of the summed
// proportional set sizes, and the processor time used so far.
class TreeSampler {
public:
    explicit TreeSampler(pid_t root)
        : m_root(root)
        , m_thread([this] { run(); })
    {
    }

    ~TreeSampler()
    {
        m_stop = true;
        m_thread.join();
    }

    long peakPssKiB() const { return m_peakPssKiB; }
    long peakFootprintKiB() const { return m_peakFootprintKiB; }
    std::set<pid_t> seen() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    // Processor time of the tree (clock ticks) used between the given moment and now, ended
    // processes included.
    long cpuTicksSince(Clock::time_point since) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_cpu.empty())
            return 0;
        auto before = std::find_if(m_cpu.rbegin(), m_cpu.rend(), [&](const auto& sample) { return sample.first <= since; });
        const long then = before == m_cpu.rend() ? 0 : before->second;
        return m_cpu.back().second - then;
    }

private:
    void run()
    {
        // Processor time used so far, kept for processes that have ended (a reader process
        // that ends must not look like a pause).
        std::map<pid_t, long> ticksOf;
        long cpu = 0;
        for (unsigned sample = 0; !m_stop; ++sample) {
            long pss = 0;
            const std::vector<pid_t> tree = processTree(m_root);
            // Counting pages costs more than reading the sums: every fifth sample.
            if (sample % 5 == 0)
                m_peakFootprintKiB = std::max<long>(m_peakFootprintKiB, footprintKiB(tree));
            for (pid_t pid : tree) {
                const ProcessFigures figures = figuresOf(pid);
                pss += figures.pssKiB;
                long& known = ticksOf[pid];
                cpu += std::max(0L, figures.cpuTicks - known);
                known = std::max(known, figures.cpuTicks);
            }
            m_peakPssKiB = std::max<long>(m_peakPssKiB, pss);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_seen.insert(tree.begin(), tree.end());
                m_cpu.emplace_back(Clock::now(), cpu);
                if (m_cpu.size() > 2000)
                    m_cpu.pop_front();
            }
            std::this_thread::sleep_for(20ms);
        }
    }

    pid_t m_root;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_peakPssKiB{0};
    std::atomic<long> m_peakFootprintKiB{0};
    mutable std::mutex m_mutex;
    std::set<pid_t> m_seen;
    std::deque<std::pair<Clock::time_point, long>> m_cpu;
    std::thread m_thread;
};

fs::path makeTemporaryFolder(const char* pattern)
{
    std::string path = (fs::temp_directory_path() / pattern).string();
    if (!mkdtemp(path.data()))
        throw std::runtime_error("cannot make a folder like " + path + ": " + std::strerror(errno));
    return path;
}

// A home with fresh profile, data, runtime and cache folders for one run.
class FreshUser {
public:
    FreshUser()
    {
        m_home = makeTemporaryFolder("startup-bench-XXXXXX");
        for (const char* folder : {"config", "data", "runtime", "cache"})
            fs::create_directory(m_home / folder);
        fs::permissions(m_home / "runtime", fs::perms::owner_all);
    }
    ~FreshUser()
    {
        std::error_code ignored;
        fs::remove_all(m_home, ignored);
    }

    std::vector<std::string> environment() const
    {
        std::vector<std::string> environment = currentEnvironment();
        setVariable(environment, "HOME", m_home.string());
        setVariable(environment, "XDG_CONFIG_HOME", (m_home / "config").string());
        setVariable(environment, "XDG_DATA_HOME", (m_home / "data").string());
        setVariable(environment, "XDG_RUNTIME_DIR", (m_home / "runtime").string());
        setVariable(environment, "XDG_CACHE_HOME", (m_home / "cache").string());
        // The embedded browser refuses to run as root inside its sandbox.
        if (geteuid() == 0)
            setVariable(environment, "QTWEBENGINE_DISABLE_SANDBOX", "1");
        return environment;
    }

private:
    fs::path m_home;
};

struct Options {
    int runs = 5;
    double idleSeconds = 10.0;
    double quietSeconds = 1.0;
    double timeoutSeconds = 120.0;
    std::string viewer = MIROCLE_PROGRAM;
    std::string reference = "f3d";
    fs::path shots;
    bool verbose = false;
    std::vector<std::string> files;
};

struct Run {
    bool settled = false;
    double seconds = 0.0;
    double peakPssMiB = 0.0;
    double peakFootprintMiB = 0.0;
    std::vector<std::uint32_t> picture;
};

struct Idle {
    double wakeupsPerSecond = 0.0;
    double cpuPercent = 0.0;
};

// Context switches and processor time of the whole tree over a while without input.
Idle measureIdle(pid_t root, double seconds)
{
    const auto total = [root] {
        ThreadFigures sum;
        for (pid_t pid : processTree(root)) {
            const ThreadFigures figures = threadFiguresOf(pid);
            sum.contextSwitches += figures.contextSwitches;
            sum.runNanoseconds += figures.runNanoseconds;
        }
        return sum;
    };
    const ThreadFigures before = total();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const ThreadFigures after = total();
    return {(after.contextSwitches - before.contextSwitches) / seconds,
            100.0 * double(after.runNanoseconds - before.runNanoseconds) / 1e9 / seconds};
}

class Bench {
public:
    Bench(const Options& options, ScreenGrabber& screen)
        : m_options(options)
        , m_screen(screen)
    {
    }

    // Starts the command, waits for the settled picture, measures idling if asked, and ends
    // the program again.
    Run run(const std::vector<std::string>& command, const std::string& shotName = {},
            std::optional<Idle>* idle = nullptr)
    {
        waitForBlankScreen();
        FreshUser user;
        Run result;
        const Clock::time_point start = Clock::now();
        const pid_t pid = spawn(command, user.environment());
        if (pid <= 0) {
            std::fprintf(stderr, "cannot start %s\n", command[0].c_str());
            return result;
        }
        std::set<pid_t> tree;
        {
            TreeSampler sampler(pid);
            std::uint64_t shown = m_screen.grab();
            Clock::time_point changed = start;
            while (!exited(pid)) {
                const Clock::time_point grabbed = Clock::now();
                const std::uint64_t digest = m_screen.grab();
                if (digest != shown) {
                    shown = digest;
                    changed = grabbed;
                }
                const Clock::time_point now = Clock::now();
                const double quiet = secondsBetween(changed, now);
                const double idleTicks = m_options.quietSeconds * sysconf(_SC_CLK_TCK) * 0.03;
                if (quiet >= m_options.quietSeconds && !m_screen.blank()
                    && sampler.cpuTicksSince(now - std::chrono::duration_cast<Clock::duration>(
                                                       std::chrono::duration<double>(m_options.quietSeconds)))
                           <= idleTicks) {
                    result.settled = true;
                    result.seconds = secondsBetween(start, changed);
                    result.picture = m_screen.pixels();
                    break;
                }
                if (secondsBetween(start, now) > m_options.timeoutSeconds)
                    break;
                std::this_thread::sleep_for(10ms);
            }
            if (result.settled && idle && m_options.idleSeconds > 0)
                *idle = measureIdle(pid, m_options.idleSeconds);
            result.peakPssMiB = sampler.peakPssKiB() / 1024.0;
            result.peakFootprintMiB = sampler.peakFootprintKiB() / 1024.0;
            tree = sampler.seen();
        }
        if (result.settled && !m_options.shots.empty() && !shotName.empty())
            m_screen.savePicture(m_options.shots / (shotName + ".ppm"));
        stop(pid, tree);
        return result;
    }

private:
    bool exited(pid_t pid)
    {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) == pid;
    }

    void stop(pid_t pid, const std::set<pid_t>& seen)
    {
        std::set<pid_t> tree = seen;
        for (pid_t member : processTree(pid))
            tree.insert(member);
        kill(pid, SIGTERM);
        for (int i = 0; i < 100 && !exited(pid); ++i)
            std::this_thread::sleep_for(30ms);
        for (pid_t member : tree)
            if (member != pid)
                kill(member, SIGKILL);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    void waitForBlankScreen()
    {
        for (int i = 0; i < 500; ++i) {
            m_screen.grab();
            if (m_screen.blank())
                return;
            std::this_thread::sleep_for(20ms);
        }
        std::fprintf(stderr, "the screen did not clear after the last run\n");
    }

    const Options& m_options;
    ScreenGrabber& m_screen;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

struct Side {
    std::vector<double> seconds;
    std::vector<double> pss;
    std::vector<double> footprint;
    int failed = 0;
    int withoutModel = 0;
};

// A model is shown when the settled picture differs from the one an empty file gives in more
// than this share of the screen.
constexpr double ModelShare = 0.002;

void addRun(Side& side, const Run& run, const std::vector<std::uint32_t>& empty)
{
    if (!run.settled) {
        ++side.failed;
        return;
    }
    if (!empty.empty() && differingPixels(run.picture, empty) < ModelShare * double(run.picture.size()))
        ++side.withoutModel;
    side.seconds.push_back(run.seconds);
    side.pss.push_back(run.peakPssMiB);
    side.footprint.push_back(run.peakFootprintMiB);
}

std::string remarks(const Side& side)
{
    std::string text;
    if (side.failed)
        text += " " + std::to_string(side.failed) + " unsettled";
    if (side.withoutModel)
        text += " " + std::to_string(side.withoutModel) + " without model";
    return text;
}

double ratio(double value, double reference)
{
    return reference > 0 ? value / reference : 0.0;
}

// The time ratio is the median of the ratios of the runs taken back to back, which a machine
// whose load changes during the benchmark disturbs less than the ratio of the medians.
void printRow(const std::string& name, const Side& viewer, const Side& reference, const std::vector<double>& timeRatios)
{
    const double seconds = median(viewer.seconds), referenceSeconds = median(reference.seconds);
    const double pss = median(viewer.pss), referencePss = median(reference.pss);
    const double own = median(viewer.footprint), referenceOwn = median(reference.footprint);
    std::printf("%-14s %8.2f %7.2f %6.2f  %9.0f %7.0f %6.2f  %9.0f %7.0f %6.2f%s%s\n", name.c_str(), seconds,
                referenceSeconds, median(timeRatios), pss, referencePss, ratio(pss, referencePss), own,
                referenceOwn, ratio(own, referenceOwn), remarks(viewer).c_str(), remarks(reference).c_str());
}

void printRuns(const char* who, const Side& side)
{
    std::printf("    %-9s s:", who);
    for (double value : side.seconds)
        std::printf(" %.2f", value);
    std::printf("   MB:");
    for (double value : side.pss)
        std::printf(" %.0f", value);
    std::printf("   own MB:");
    for (double value : side.footprint)
        std::printf(" %.0f", value);
    std::printf("\n");
}

void printIdle(const char* who, const std::optional<Idle>& idle)
{
    if (idle)
        std::printf("  %-31s %7.1f wake-ups/s  %6.3f %% of a core\n", who, idle->wakeupsPerSecond, idle->cpuPercent);
}

// An empty file of the same name: what the program shows when there is no model.
std::vector<std::uint32_t> emptyPicture(Bench& bench, const std::vector<std::string>& commandBeforeFile,
                                        const fs::path& file)
{
    const fs::path folder = makeTemporaryFolder("startup-bench-empty-XXXXXX");
    const fs::path empty = folder / file.filename();
    std::ofstream{empty};
    std::vector<std::string> command = commandBeforeFile;
    command.push_back(empty.string());
    const Run run = bench.run(command);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return run.picture;
}

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--runs" && hasValue)
            options.runs = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--idle" && hasValue)
            options.idleSeconds = std::atof(argv[++i]);
        else if (argument == "--viewer" && hasValue)
            options.viewer = argv[++i];
        else if (argument == "--reference" && hasValue)
            options.reference = argv[++i];
        else if (argument == "--shots" && hasValue)
            options.shots = argv[++i];
        else if (argument == "--verbose")
            options.verbose = true;
        else if (argument.rfind("--", 0) == 0)
            return std::nullopt;
        else
            options.files.push_back(fs::absolute(argument).string());
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> parsed = parse(argc, argv);
    if (!parsed) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--idle SECONDS] [--viewer PROGRAM] [--reference PROGRAM]\n"
                     "          [--shots FOLDER] [--verbose] FILE...\n",
                     argv[0]);
        return 2;
    }
    const Options& options = *parsed;
    if (!options.shots.empty())
        fs::create_directories(options.shots);
    OwnDesktop desktop;
    if (!desktop.running()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    ScreenGrabber screen;
    if (!screen.usable()) {
        std::fprintf(stderr, "cannot read the screen (no MIT-SHM)\n");
        return 1;
    }
    Bench bench(options, screen);
    const std::vector<std::string> viewer{options.viewer, "--shell-open"};
    const std::vector<std::string> reference{options.reference};

    // Once each before measuring, so that both find their libraries in the page cache.
    for (const auto& command : {viewer, reference})
        if (!options.files.empty()) {
            std::vector<std::string> warmUp = command;
            warmUp.push_back(options.files.front());
            bench.run(warmUp);
        }

    std::printf("Start-up to the settled picture, median of %d runs with a fresh profile each. Memory: peak of\n"
                "the whole process tree, as proportional set size and as its own pages counted once.\n\n",
                options.runs);
    std::printf("%-14s %8s %7s %6s  %9s %7s %6s  %9s %7s %6s\n", "file", "viewer s", "ref s", "ratio", "viewer MB",
                "ref MB", "ratio", "own MB", "ref own", "ratio");
    std::optional<Idle> viewerIdle, referenceIdle;
    for (const std::string& file : options.files) {
        const std::string name = fs::path(file).filename().string();
        const std::vector<std::uint32_t> viewerEmpty = emptyPicture(bench, viewer, file);
        const std::vector<std::uint32_t> referenceEmpty = emptyPicture(bench, reference, file);
        std::vector<std::string> viewerCommand = viewer, referenceCommand = reference;
        viewerCommand.push_back(file);
        referenceCommand.push_back(file);
        Side viewerSide, referenceSide;
        std::vector<double> timeRatios;
        for (int r = 0; r < options.runs; ++r) {
            const bool last = r + 1 == options.runs;
            const bool idleAfterwards = last && &file == &options.files.front();
            Run viewerRun, referenceRun;
            const auto runViewer = [&] {
                viewerRun = bench.run(viewerCommand, last ? "viewer-" + name : "", idleAfterwards ? &viewerIdle : nullptr);
            };
            const auto runReference = [&] {
                referenceRun = bench.run(referenceCommand, last ? "reference-" + name : "",
                                         idleAfterwards ? &referenceIdle : nullptr);
            };
            // Taking turns at going first evens out a machine that grows busier or quieter.
            if (r % 2 == 0) {
                runViewer();
                runReference();
            } else {
                runReference();
                runViewer();
            }
            addRun(viewerSide, viewerRun, viewerEmpty);
            addRun(referenceSide, referenceRun, referenceEmpty);
            if (viewerRun.settled && referenceRun.settled)
                timeRatios.push_back(ratio(viewerRun.seconds, referenceRun.seconds));
        }
        printRow(name, viewerSide, referenceSide, timeRatios);
        if (options.verbose) {
            printRuns("viewer", viewerSide);
            printRuns("reference", referenceSide);
        }
        std::fflush(stdout);
    }

    Side startPage;
    std::optional<Idle> startPageIdle;
    for (int r = 0; r < options.runs; ++r) {
        const bool last = r + 1 == options.runs;
        addRun(startPage, bench.run({options.viewer}, last ? "viewer-start-page" : "", last ? &startPageIdle : nullptr), {});
    }
    std::printf("\nstart page alone (viewer without arguments): %.2f s, %.0f MB, own %.0f MB%s\n",
                median(startPage.seconds), median(startPage.pss), median(startPage.footprint), remarks(startPage).c_str());
    if (options.verbose)
        printRuns("viewer", startPage);

    if (options.idleSeconds > 0) {
        std::printf("\nidle for %.0f s after the settled picture (whole process tree):\n", options.idleSeconds);
        printIdle("viewer with the first file", viewerIdle);
        printIdle("reference with the first file", referenceIdle);
        printIdle("viewer with the start page", startPageIdle);
    }
    return 0;
}
