#include "framework/WebView.h"

#include "framework/WebBrowserWidget.h"

#include <QVBoxLayout>

namespace desk {

WebView::WebView()
    : m_browser(new WebBrowserWidget(this))
{
    // The browser paints through the toolkit, so the view must not claim the screen itself.
    setAttribute(Qt::WA_PaintOnScreen, false);
    setAttribute(Qt::WA_NoSystemBackground, false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // A layout follows the view's size whatever happens to its size messages.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    setFocusProxy(m_browser);
}

void WebView::navigate(const QString& address) { m_browser->navigate(address); }

QUrl WebView::location() const { return m_browser->location(); }

void WebView::onDraw(DrawContext&) {}

QPaintEngine* WebView::paintEngine() const { return QWidget::paintEngine(); }

} // namespace desk
