// Time to first frame, mean frame time and memory of a render view on models: with the model
// read in the rendering library's reader process, as shipped, and with the same read in the
// program's own process, against a plain osgViewer::Viewer with the same settings that reads
// in its own process. Every measurement runs in a fresh child process of this program, after
// an untimed round that pays for the driver's start-up and the file cache; the figures are
// medians over the runs.
//
//   render_view_bench [--runs N] [--frames N] [MODEL...]
//
// The difference between the two render views is noisy on a busy machine, so the reader
// process's own steps (fork, graph transfer, graph check) are also timed apart.
//
// Without a model it measures the sample part and a grid of 7 x 7 drilled blocks (1323 faces,
// about a second and a half to read), written for the run with Open CASCADE.

#include "bench/MedianOf.h"
#include "render/TvGraphCheck.h"
#include "render/TvGraphTransfer.h"
#include "render/TvRenderView.h"
#include "tests/kernel/support/ShapeFixtures.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <osg/Group>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgGA/OrbitManipulator>
#include <osgViewer/Viewer>

#include <X11/Xlib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Width = 800;
constexpr int Height = 600;

using Clock = std::chrono::steady_clock;

struct Figures {
    double firstFrameMs = 0.0;
    double meanFrameMs = 0.0;
    long residentGrowthKiB = 0;
    // The reader process's own steps, measured apart on the graph read here.
    double forkMs = 0.0;     // starting a child of this process and waiting for its end
    double transferMs = 0.0; // the graph written in the child's way and read back
    double graphCheckMs = 0.0;
    bool ok = false;
};

enum class Mode { PlainViewer, RenderViewInProcess, RenderViewReaderProcess };

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

Figures measure(int frames, const std::function<void()>& start, const std::function<void()>& frame)
{
    Figures figures;
    const long residentBefore = residentKiB();
    const Clock::time_point begin = Clock::now();
    start();
    figures.firstFrameMs = millisecondsSince(begin);
    const Clock::time_point framesBegin = Clock::now();
    for (int i = 0; i < frames; ++i)
        frame();
    figures.meanFrameMs = frames ? millisecondsSince(framesBegin) / frames : 0.0;
    figures.residentGrowthKiB = residentKiB() - residentBefore;
    figures.ok = true;
    return figures;
}

Figures measureRenderView(Display* display, const std::string& model, int frames)
{
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, Width, Height, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    std::unique_ptr<TvRenderView> view(TvRenderView::Create());
    const Figures figures = measure(
        frames, [&] { view->Initialize(static_cast<int>(window), model.c_str()); }, [&] { view->RenderFrame(); });
    view.reset();
    XDestroyWindow(display, window);
    XSync(display, False);
    return figures;
}

// The same viewer settings on a window that OSG opens itself.
Figures measurePlainViewer(const std::string& model, int frames)
{
    osg::ref_ptr<osgViewer::Viewer> viewer;
    return measure(
        frames,
        [&] {
            viewer = new osgViewer::Viewer;
            viewer->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
            osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
            traits->readDISPLAY();
            traits->width = Width;
            traits->height = Height;
            traits->doubleBuffer = true;
            traits->windowDecoration = false;
            osg::ref_ptr<osg::GraphicsContext> context = osg::GraphicsContext::createGraphicsContext(traits);
            osg::Camera* camera = viewer->getCamera();
            camera->setGraphicsContext(context);
            camera->setViewport(new osg::Viewport(0, 0, Width, Height));
            camera->setProjectionMatrixAsPerspective(30.0, double(Width) / double(Height), 1.0, 10000.0);
            camera->setClearColor(osg::Vec4(0.1f, 0.1f, 0.1f, 0.0f));
            viewer->setCameraManipulator(new osgGA::OrbitManipulator(osgGA::StandardManipulator::DEFAULT_SETTINGS), true);
            osg::ref_ptr<osg::Node> node = osgDB::readNodeFile(model, osgDB::Registry::instance()->getOptions());
            if (node)
                viewer->setSceneData(node);
            viewer->realize();
            viewer->frame(USE_REFERENCE_TIME);
        },
        [&] {
            viewer->setDone(false);
            viewer->frame(USE_REFERENCE_TIME);
        });
}

double forkMilliseconds()
{
    const Clock::time_point begin = Clock::now();
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return millisecondsSince(begin);
}

// What the reader process adds to a read, step by step, on the model read here.
void measureReaderProcessSteps(const std::string& model, Figures& figures)
{
    osg::ref_ptr<osg::Node> node = osgDB::readNodeFile(model);
    if (!node)
        return;
    figures.forkMs = forkMilliseconds();
    Clock::time_point begin = Clock::now();
    const TvGraphTransfer::Encoded encoded = TvGraphTransfer::encode(*node);
    osg::ref_ptr<osg::Node> received = TvGraphTransfer::decode(encoded.format, encoded.bytes);
    figures.transferMs = millisecondsSince(begin);
    begin = Clock::now();
    if (received)
        TvGraphCheck::makeDrawable(*received);
    figures.graphCheckMs = millisecondsSince(begin);
}

Figures measureOnce(Mode mode, const std::string& model, int frames)
{
    // The library's guard reads models in a reader process; without it the registry reads
    // them here, as a program without the isolation would.
    if (mode != Mode::RenderViewReaderProcess)
        osgDB::Registry::instance()->setReadFileCallback(nullptr);
    if (mode == Mode::PlainViewer) {
        measurePlainViewer(model, 1);
        return measurePlainViewer(model, frames);
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    measureRenderView(display, model, 1);
    Figures figures = measureRenderView(display, model, frames);
    XCloseDisplay(display);
    if (mode == Mode::RenderViewInProcess)
        measureReaderProcessSteps(model, figures);
    return figures;
}

// One measurement in a child process of its own, so that each starts from the same state and
// no mode inherits what another one set up.
Figures measureInChild(Mode mode, const std::string& model, int frames)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const Figures figures = measureOnce(mode, model, frames);
        if (::write(channel[1], &figures, sizeof figures) != ssize_t(sizeof figures))
            ::_exit(1);
        ::_exit(0);
    }
    ::close(channel[1]);
    Figures figures;
    if (child < 0 || ::read(channel[0], &figures, sizeof figures) != ssize_t(sizeof figures))
        figures = {};
    ::close(channel[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return figures;
}

Figures median(const std::vector<Figures>& runs)
{
    Figures figures;
    for (auto figure : {&Figures::firstFrameMs, &Figures::meanFrameMs, &Figures::forkMs, &Figures::transferMs,
                        &Figures::graphCheckMs})
        figures.*figure = medianOf(runs, figure);
    figures.residentGrowthKiB = medianOf(runs, &Figures::residentGrowthKiB);
    figures.ok = std::all_of(runs.begin(), runs.end(), [](const Figures& f) { return f.ok; });
    return figures;
}

void print(const char* name, const Figures& figures)
{
    std::printf("  %-32s %9.2f ms %9.3f ms %10ld KiB%s\n", name, figures.firstFrameMs, figures.meanFrameMs,
                figures.residentGrowthKiB, figures.ok ? "" : "   FAILED");
}

double ratio(double ours, double reference)
{
    return reference > 0.0 ? ours / reference : 0.0;
}

void benchmark(const std::string& model, int runs, int frames)
{
    std::vector<Figures> plain, inProcess, readerProcess;
    for (int run = 0; run < runs; ++run) {
        plain.push_back(measureInChild(Mode::PlainViewer, model, frames));
        inProcess.push_back(measureInChild(Mode::RenderViewInProcess, model, frames));
        readerProcess.push_back(measureInChild(Mode::RenderViewReaderProcess, model, frames));
    }
    const Figures reference = median(plain);
    const Figures here = median(inProcess);
    const Figures isolated = median(readerProcess);
    std::printf("%s (%.0f KB), medians of %d runs, %d frames of %dx%d\n", model.c_str(),
                double(std::filesystem::file_size(model)) / 1024.0, runs, frames, Width, Height);
    std::printf("  %-32s %12s %12s %14s\n", "", "first frame", "mean frame", "resident growth");
    print("plain osgViewer, read here", reference);
    print("TvRenderView, read here", here);
    print("TvRenderView, reader process", isolated);
    std::printf("  the reader process costs %+.2f ms on the first frame (%+.1f %%)\n",
                isolated.firstFrameMs - here.firstFrameMs, 100.0 * (ratio(isolated.firstFrameMs, here.firstFrameMs) - 1.0));
    const double steps = here.forkMs + here.transferMs + here.graphCheckMs;
    std::printf("  its steps measured apart: fork %.2f ms, graph transfer %.2f ms, graph check %.2f ms: %.2f ms, "
                "%.1f %% of the first frame read here\n",
                here.forkMs, here.transferMs, here.graphCheckMs, steps, 100.0 * ratio(steps, here.firstFrameMs));
    std::printf("  ratio TvRenderView (reader process) / plain osgViewer: first frame %.2f, mean frame %.2f\n\n",
                ratio(isolated.firstFrameMs, reference.firstFrameMs), ratio(isolated.meanFrameMs, reference.meanFrameMs));
}

std::string writeBlockGrid()
{
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream)); // the writer's chatter
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "render-view-bench-block-grid.step";
    if (!ShapeFixtures::WriteStep(ShapeFixtures::BlockGrid(7), path.string()))
        return {};
    return path.string();
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    int frames = 200;
    std::vector<std::string> models;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else
            models.emplace_back(argv[i]);
    }
    std::string generated;
    if (models.empty()) {
        generated = writeBlockGrid();
        models = {TV_SAMPLE_BRACKET, generated};
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    for (const std::string& model : models)
        benchmark(model, runs, frames);
    if (!generated.empty())
        std::filesystem::remove(generated);
    return 0;
}
