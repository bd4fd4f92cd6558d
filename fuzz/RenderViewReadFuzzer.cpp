// Feeds arbitrary bytes to the model readers the way the viewer opens a file: through the render
// view, which reads in the rendering library's reader process, checks the graph that comes back
// and draws it. An input is named after the format it looks like, so that mutations of a seed
// keep reaching its reader; what looks like nothing in particular gets one of the extensions in
// turn. The fuzzer's own process must never crash; what the reader process catches (crashes,
// endless reads, runaway memory) and what the graph check cuts are counted and printed.
#include "render/TvRenderView.h"

#include <osg/Notify>
#include <osg/ref_ptr>

#include <X11/Xlib.h>

#include <pthread.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

// What the notification stream told of the reads, by kind.
class CaughtFaults : public osg::NotifyHandler {
public:
    void notify(osg::NotifySeverity, const char* message) override
    {
        const std::string_view text(message);
        for (std::size_t kind = 0; kind < Kinds.size(); ++kind) {
            if (text.find(Kinds[kind]) != std::string_view::npos)
                ++m_counts[kind];
        }
    }

    void print(unsigned long runs) const
    {
        std::fprintf(stderr, "#%lu reads through the render view; caught:", runs);
        for (std::size_t kind = 0; kind < Kinds.size(); ++kind)
            std::fprintf(stderr, " %s %lu;", Kinds[kind], m_counts[kind].load());
        std::fprintf(stderr, "\n");
    }

private:
    static constexpr std::array<const char*, 5> Kinds = {
        "the reader crashed", "the reader did not finish", "the reader needed more than",
        "the reader ended without an answer", "inconsistent",
    };
    std::array<std::atomic<unsigned long>, Kinds.size()> m_counts{};
};

struct Target {
    Display* display = nullptr;
    Window window = 0;
    std::string folder;
    osg::ref_ptr<CaughtFaults> faults = new CaughtFaults;
    unsigned long runs = 0;
};

Target g_target;

const char* const Extensions[] = {"obj", "x", "3ds", "md2", "mdl", "stl", "dxf", "osgt", "flt", "fbx", "step", "iges"};

const char* extensionFor(const std::uint8_t* data, std::size_t size)
{
    const std::string_view head(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 256));
    const auto starts = [&head](std::string_view magic) { return head.substr(0, magic.size()) == magic; };
    if (starts("IDP2"))
        return "md2";
    if (starts("IDST"))
        return "mdl";
    if (starts("MM"))
        return "3ds";
    if (starts("xof "))
        return "x";
    if (starts("#Ascii"))
        return "osgt";
    if (starts("solid") || (size >= 84 && head.find("solid") == std::string_view::npos && size % 50 == 34))
        return "stl";
    if (head.find("SECTION") != std::string_view::npos)
        return "dxf";
    if (head.find("ISO-10303") != std::string_view::npos)
        return "step";
    if (head.find("\nv ") != std::string_view::npos || starts("v ") || head.find("\no ") != std::string_view::npos)
        return "obj";
    if (head.find("FBX") != std::string_view::npos || head.find("Kaydara") != std::string_view::npos)
        return "fbx";
    return Extensions[(size + (size ? data[0] : 0)) % (sizeof Extensions / sizeof *Extensions)];
}

void printAtExit()
{
    g_target.faults->print(g_target.runs);
}

// A reader process is a fork of this one: a fault the sanitizers see in it (in its readers'
// library calls, say) must end it as a crash ends it, not make libFuzzer save the input as a
// crash of the fuzzer.
void leaveCrashReportsToTheProgram()
{
    __sanitizer_set_death_callback(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_target.display = XOpenDisplay(nullptr);
    if (!g_target.display) {
        std::fprintf(stderr, "no X display: run the fuzzer under Xvfb\n");
        std::abort();
    }
    g_target.window = XCreateSimpleWindow(g_target.display, DefaultRootWindow(g_target.display), 0, 0, 160, 120, 0, 0, 0);
    XMapWindow(g_target.display, g_target.window);
    XSync(g_target.display, False);
    char pattern[] = "/tmp/tv-fuzz-view-XXXXXX";
    if (!::mkdtemp(pattern))
        std::abort();
    g_target.folder = pattern;
    osg::setNotifyLevel(osg::WARN);
    osg::setNotifyHandler(g_target.faults.get());
    std::atexit(printAtExit);
    ::pthread_atfork(nullptr, nullptr, leaveCrashReportsToTheProgram);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = g_target.folder + "/input." + extensionFor(data, size);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::unique_ptr<TvRenderView> view(TvRenderView::Create());
    view->Initialize(static_cast<int>(g_target.window), path.c_str());
    view->RenderFrame();
    view.reset();
    ::unlink(path.c_str());
    if (++g_target.runs % 1000 == 0)
        g_target.faults->print(g_target.runs);
    return 0;
}
