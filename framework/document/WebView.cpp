/*
 * Builds a widget-surface view filled edge to edge by an embedded browser; navigation and location
 * pass straight to the browser.
 */
#include "framework/document/WebView.h"

#include "framework/widgets/WebBrowserWidget.h"

#include <QVBoxLayout>

namespace desk {

WebView::WebView()
    : View(View::Surface::Widgets)
    , m_browser(new WebBrowserWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    setFocusProxy(m_browser);
}

void WebView::navigate(const QString& address) { m_browser->navigate(address); }

QUrl WebView::location() const { return m_browser->location(); }

// Empty, since the browser paints itself through the toolkit.
void WebView::onDraw(DrawContext&) {}

} // namespace desk
