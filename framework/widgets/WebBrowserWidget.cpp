#include "framework/widgets/WebBrowserWidget.h"

#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace desk {

WebBrowserWidget::WebBrowserWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void WebBrowserWidget::navigate(const QString& address)
{
    // A bare path is a local page; anything else is taken as the address it says.
    m_address = QUrl::fromUserInput(address);
    if (m_browser)
        m_browser->load(m_address);
}

QUrl WebBrowserWidget::location() const { return m_browser ? m_browser->url() : m_address; }

QString WebBrowserWidget::pageTitle() const { return m_browser ? m_browser->title() : QString(); }

void WebBrowserWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_browser)
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !m_browser)
                startBrowser();
        });
}

void WebBrowserWidget::startBrowser()
{
    m_browser = new QWebEngineView(this);
    layout()->addWidget(m_browser);
    setFocusProxy(m_browser);
    connect(m_browser, &QWebEngineView::loadFinished, this, &WebBrowserWidget::navigationFinished);
    if (!m_address.isEmpty())
        m_browser->load(m_address);
}

} // namespace desk
