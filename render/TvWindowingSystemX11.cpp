/*
 * Wraps OSG's X11 windowing-system interface. Screen queries and display settings go straight to
 * it and give zero, false or null when there is none. createGraphicsContext instead picks off
 * traits for an inherited X11 window and builds the library's own graphics window on it.
 */
#include "render/TvWindowingSystemX11.h"

#include "render/TvGraphicsWindowX11.h"

TvWindowingSystemX11::TvWindowingSystemX11(osg::GraphicsContext::WindowingSystemInterface* osgX11)
    : m_osgX11(osgX11)
{
    setName("X11");
}

unsigned int TvWindowingSystemX11::getNumScreens(const osg::GraphicsContext::ScreenIdentifier& screen)
{
    return m_osgX11 ? m_osgX11->getNumScreens(screen) : 0;
}

void TvWindowingSystemX11::getScreenSettings(const osg::GraphicsContext::ScreenIdentifier& screen,
                                             osg::GraphicsContext::ScreenSettings& settings)
{
    if (m_osgX11)
        m_osgX11->getScreenSettings(screen, settings);
}

bool TvWindowingSystemX11::setScreenSettings(const osg::GraphicsContext::ScreenIdentifier& screen,
                                             const osg::GraphicsContext::ScreenSettings& settings)
{
    return m_osgX11 && m_osgX11->setScreenSettings(screen, settings);
}

void TvWindowingSystemX11::enumerateScreenSettings(const osg::GraphicsContext::ScreenIdentifier& screen,
                                                   osg::GraphicsContext::ScreenSettingsList& settingsList)
{
    if (m_osgX11)
        m_osgX11->enumerateScreenSettings(screen, settingsList);
}

void TvWindowingSystemX11::setDisplaySettings(osg::DisplaySettings* settings)
{
    if (m_osgX11)
        m_osgX11->setDisplaySettings(settings);
}

osg::DisplaySettings* TvWindowingSystemX11::getDisplaySettings() const
{
    return m_osgX11 ? m_osgX11->getDisplaySettings() : nullptr;
}

osg::GraphicsContext* TvWindowingSystemX11::createGraphicsContext(osg::GraphicsContext::Traits* traits)
{
    // Only an on-screen context whose inherited window data is an X11 WindowData, or a type
    // derived from it, is hosted; pbuffers and new windows go to OSG.
    const bool inherited = traits && !traits->pbuffer
        && dynamic_cast<osgViewer::GraphicsWindowX11::WindowData*>(traits->inheritedWindowData.get());
    if (!inherited)
        return m_osgX11 ? m_osgX11->createGraphicsContext(traits) : nullptr;
    osg::ref_ptr<TvGraphicsWindowX11> window = new TvGraphicsWindowX11(traits);
    // release hands the caller a live window without dropping its count to zero; a window that
    // failed to set up is deleted when the ref_ptr goes out of scope.
    return window->valid() ? window.release() : nullptr;
}
