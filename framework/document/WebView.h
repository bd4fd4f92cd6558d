#pragma once

#include "framework/document/View.h"

class QUrl;

namespace desk {

class WebBrowserWidget;

// A form-like view that shows a web page in an embedded browser filling the view
// (an ordinary widget view: the browser paints through the toolkit).
class WebView : public View {
public:
    WebView();

    // Sends the browser to the address; loading goes on after the call returns.
    void navigate(const QString& address);
    QUrl location() const;
    WebBrowserWidget* browser() const { return m_browser; }

    void onDraw(DrawContext& context) override;

private:
    WebBrowserWidget* m_browser;
};

} // namespace desk
