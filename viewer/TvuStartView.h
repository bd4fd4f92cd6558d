#pragma once

#include "framework/document/WebView.h"

// The start page: an embedded browser showing the deployment's start page, titled "Start".
class TvuStartView : public desk::WebView {
public:
    TvuStartView();
    ~TvuStartView() override;

    void onInitialUpdate() override;
};
