#pragma once

#include <osg/GraphicsContext>
#include <osg/ref_ptr>

// The windowing-system interface of the library: OSG's X11 interface, except that a context on
// an inherited X11 window is our graphics window for hosted windows.
class TvWindowingSystemX11 : public osg::GraphicsContext::WindowingSystemInterface {
public:
    // Wraps OSG's X11 interface (null when OSG has none: then only hosted windows work).
    explicit TvWindowingSystemX11(osg::GraphicsContext::WindowingSystemInterface* osgX11);

    unsigned int getNumScreens(const osg::GraphicsContext::ScreenIdentifier& screen) override;
    void getScreenSettings(const osg::GraphicsContext::ScreenIdentifier& screen,
                           osg::GraphicsContext::ScreenSettings& settings) override;
    bool setScreenSettings(const osg::GraphicsContext::ScreenIdentifier& screen,
                           const osg::GraphicsContext::ScreenSettings& settings) override;
    void enumerateScreenSettings(const osg::GraphicsContext::ScreenIdentifier& screen,
                                 osg::GraphicsContext::ScreenSettingsList& settingsList) override;
    void setDisplaySettings(osg::DisplaySettings* settings) override;
    osg::DisplaySettings* getDisplaySettings() const override;
    osg::GraphicsContext* createGraphicsContext(osg::GraphicsContext::Traits* traits) override;

private:
    osg::ref_ptr<osg::GraphicsContext::WindowingSystemInterface> m_osgX11;
};
