#pragma once

#include "render/TvRenderView.h"

#include <osg/ref_ptr>
#include <osgViewer/Viewer>

// The render view on an X11 window: a single-threaded viewer drawing into the hosted window
// through our graphics window, which sees the window's messages before the caller does.
class TvoRenderViewWin : public TvRenderView {
public:
    ~TvoRenderViewWin() override;
    void Initialize(int windowHandle, const char* fileName) override;
    void RenderFrame() override;
    bool SaveScene(const char* fileName) override;

private:
    osg::ref_ptr<osgViewer::Viewer> m_viewer;
};
