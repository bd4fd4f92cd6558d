#pragma once

// The rendering library's render view: hosts a scene-graph viewer in a native window that the
// caller owns, reads one model file into it and draws a frame on request.

#define TVRENDERVIEW_EXPORT __attribute__((visibility("default")))

class TVRENDERVIEW_EXPORT TvRenderView {
public:
    TvRenderView();
    TvRenderView(const TvRenderView& other);
    virtual ~TvRenderView();
    TvRenderView& operator=(const TvRenderView& other);

    // Builds the viewer on the native window (its X11 window id), reads the named file
    // (null: an empty scene) and draws the first frame. A second call replaces the viewer.
    virtual void Initialize(int windowHandle, const char* fileName) = 0;

    // Draws one frame; does nothing before Initialize.
    virtual void RenderFrame() = 0;

    // Writes the scene to the named file; true only when a writer saved it.
    virtual bool SaveScene(const char* fileName) = 0;

    // A new render view; the caller ends it with delete.
    static TvRenderView* Create();
};
