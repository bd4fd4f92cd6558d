#pragma once

#include "framework/View.h"

namespace desk {
class WebBrowserWidget;
}

// The start page: an embedded browser showing the deployment's start page, titled "Start".
class TvuStartView : public desk::View {
public:
    TvuStartView();
    ~TvuStartView() override;

    void onInitialUpdate() override;
    void onDraw(desk::DrawContext& context) override;

private:
    desk::WebBrowserWidget* m_browser = nullptr;
};
