#include "render/TvoRenderViewWin.h"

#include "render/TvGraphicsWindowX11.h"

#include <osg/Group>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>
#include <osgGA/OrbitManipulator>

#include <cstdint>
#include <string>

namespace {

constexpr double FieldOfViewY = 30.0;
constexpr double NearPlane = 1.0;
constexpr double FarPlane = 10000.0;

osg::ref_ptr<osg::GraphicsContext::Traits> hostedWindowTraits(Window window)
{
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
    // Traits made without display settings name display ":0"; the hosted window lives on ours.
    traits->readDISPLAY();
    traits->inheritedWindowData = new TvGraphicsWindowX11::WindowData(window, true);
    traits->setInheritedWindowPixelFormat = true;
    traits->doubleBuffer = true;
    traits->windowDecoration = true;
    traits->supportsResize = true;
    traits->sharedContext = nullptr;
    traits->x = 0;
    traits->y = 0;
    return traits;
}

void setUpCamera(osg::Camera& camera, osg::GraphicsContext* context, int width, int height)
{
    camera.setGraphicsContext(context);
    camera.setViewport(new osg::Viewport(0, 0, width, height));
    // An X window is never empty, but a zero height must not leave a projection that no later
    // resize can mend.
    const double aspectRatio = static_cast<double>(width) / static_cast<double>(height > 0 ? height : 1);
    camera.setProjectionMatrixAsPerspective(FieldOfViewY, aspectRatio, NearPlane, FarPlane);
    camera.setClearColor(osg::Vec4(0.1f, 0.1f, 0.1f, 0.0f));
}

void setScene(osgViewer::Viewer& viewer, const char* fileName)
{
    if (!fileName) {
        viewer.setSceneData(new osg::Group);
        return;
    }
    const std::string name(fileName);
    osg::ref_ptr<osg::Node> node = osgDB::readNodeFile(name, osgDB::Registry::instance()->getOptions());
    if (node)
        viewer.setSceneData(node);
}

} // namespace

TvoRenderViewWin::~TvoRenderViewWin() = default;

void TvoRenderViewWin::Initialize(int windowHandle, const char* fileName)
{
    // X window ids fit in 29 bits, so widening by sign extension gives the id back.
    const Window window = static_cast<Window>(static_cast<std::int64_t>(windowHandle));

    m_viewer = nullptr;
    m_viewer = new osgViewer::Viewer;
    m_viewer->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);

    osg::ref_ptr<osg::GraphicsContext::Traits> traits = hostedWindowTraits(window);
    osg::ref_ptr<osg::GraphicsContext> context;
    if (TvGraphicsWindowX11::queryOuterSize(*traits, window, traits->width, traits->height))
        context = osg::GraphicsContext::createGraphicsContext(traits);
    if (!context) {
        // Realizing a viewer without a context would open windows of OSG's own on every screen.
        OSG_WARN << "TvRenderView: no graphics context on window " << windowHandle << std::endl;
        m_viewer = nullptr;
        return;
    }
    context->setClearColor(osg::Vec4(0.8f, 0.8f, 0.8f, 0.0f));
    setUpCamera(*m_viewer->getCamera(), context, traits->width, traits->height);

    m_viewer->setCameraManipulator(new osgGA::OrbitManipulator(osgGA::StandardManipulator::DEFAULT_SETTINGS), true);
    setScene(*m_viewer, fileName);

    m_viewer->realize();
    m_viewer->frame(USE_REFERENCE_TIME);
}

void TvoRenderViewWin::RenderFrame()
{
    if (!m_viewer)
        return;
    // Escape or a close request set the done flag; the render view keeps drawing regardless.
    m_viewer->setDone(false);
    m_viewer->frame(USE_REFERENCE_TIME);
}

bool TvoRenderViewWin::SaveScene(const char* fileName)
{
    if (!m_viewer || !m_viewer->getSceneData() || !fileName)
        return false;
    const std::string name(fileName);
    return osgDB::writeNodeFile(*m_viewer->getSceneData(), name, osgDB::Registry::instance()->getOptions());
}
