#pragma once

#include "framework/document/View.h"

class TvRenderView;

// The view of a model window. It owns one render view, hands it its own window and the
// document's path once, and asks it for a frame on paint, on mouse drags, on the wheel and
// on timers; navigation itself happens inside the render view.
class CMirocleView : public desk::View {
public:
    CMirocleView();
    ~CMirocleView() override;

    bool preCreateWindow() override;
    void onInitialUpdate() override;
    void onDraw(desk::DrawContext& context) override;
    bool onPreparePrinting(desk::PrintInfo& info) override;
    void onBeginPrinting(desk::DrawContext& context, desk::PrintInfo& info) override;
    void onEndPrinting(desk::DrawContext& context, desk::PrintInfo& info) override;

    void onTimer(unsigned timerId) override;
    void onMouseMove(unsigned buttons, int x, int y) override;
    bool onMouseWheel(unsigned buttons, int delta, int x, int y) override;

private:
    void OnFilePrintPreview();
    void OnMeshGenerate();

    TvRenderView* m_pRenderView = nullptr;
};
