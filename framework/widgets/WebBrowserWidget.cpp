#include "framework/widgets/WebBrowserWidget.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace desk {

WebBrowserWidget::WebBrowserWidget(QWidget* parent)
    : QWidget(parent)
    , m_browser(new QWebEngineView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    connect(m_browser, &QWebEngineView::loadFinished, this, &WebBrowserWidget::navigationFinished);
}

void WebBrowserWidget::navigate(const QString& address)
{
    // A bare path is a local page; anything else is taken as the address it says.
    m_browser->load(QUrl::fromUserInput(address));
}

QUrl WebBrowserWidget::location() const { return m_browser->url(); }
QString WebBrowserWidget::pageTitle() const { return m_browser->title(); }

} // namespace desk
