// Time to first frame, mean frame time and memory of a render view on a model, against a plain
// osgViewer::Viewer with the same settings in the same run.
//
//   render_view_bench MODEL [FRAMES]

#include "render/TvRenderView.h"

#include <osg/Group>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgGA/OrbitManipulator>
#include <osgViewer/Viewer>

#include <X11/Xlib.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int Width = 800;
constexpr int Height = 600;

using Clock = std::chrono::steady_clock;

struct Figures {
    double firstFrameMs = 0.0;
    double meanFrameMs = 0.0;
    long residentGrowthKiB = 0;
};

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

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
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
    return figures;
}

Figures measureRenderView(Display* display, const char* model, int frames)
{
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, Width, Height, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    std::unique_ptr<TvRenderView> view(TvRenderView::Create());
    const Figures figures = measure(
        frames, [&] { view->Initialize(static_cast<int>(window), model); }, [&] { view->RenderFrame(); });
    view.reset();
    XDestroyWindow(display, window);
    XSync(display, False);
    return figures;
}

// The same viewer settings on a window that OSG opens itself.
Figures measurePlainViewer(const char* model, int frames)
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

void print(const char* name, const Figures& figures)
{
    std::printf("%-22s first frame %9.2f ms   mean frame %8.3f ms   resident growth %8ld KiB\n", name,
                figures.firstFrameMs, figures.meanFrameMs, figures.residentGrowthKiB);
}

double ratio(double ours, double reference)
{
    return reference > 0.0 ? ours / reference : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MODEL [FRAMES]\n", argv[0]);
        return 2;
    }
    const char* model = argv[1];
    const int frames = argc > 2 ? std::atoi(argv[2]) : 200;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }

    std::printf("model %s, %d frames of %dx%d\n", model, frames, Width, Height);
    // One untimed round of each first, so neither pays alone for the driver's start-up and the
    // file cache.
    measurePlainViewer(model, 1);
    measureRenderView(display, model, 1);
    const Figures reference = measurePlainViewer(model, frames);
    const Figures ours = measureRenderView(display, model, frames);
    print("plain osgViewer", reference);
    print("TvRenderView", ours);
    std::printf("ratio (render view / plain viewer): first frame %.2f, mean frame %.2f\n",
                ratio(ours.firstFrameMs, reference.firstFrameMs), ratio(ours.meanFrameMs, reference.meanFrameMs));
    std::printf("peak resident memory of the process: %ld KiB\n", peakResidentKiB());
    XCloseDisplay(display);
    return 0;
}
