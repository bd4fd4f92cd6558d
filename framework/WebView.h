#pragma once

#include "framework/View.h"

class QUrl;

namespace desk {

class WebBrowserWidget;

// A form-like view that shows a web page in an embedded browser filling the view.
// Unlike other views, the toolkit paints it: the browser draws its page itself.
class WebView : public View {
public:
    WebView();

    // Sends the browser to the address; loading goes on after the call returns.
    void navigate(const QString& address);
    QUrl location() const;
    WebBrowserWidget* browser() const { return m_browser; }

    void onDraw(DrawContext& context) override;

protected:
    QPaintEngine* paintEngine() const override;

private:
    WebBrowserWidget* m_browser;
};

} // namespace desk
