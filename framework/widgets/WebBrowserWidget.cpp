#include "framework/widgets/WebBrowserWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QTimer>
#include <QVBoxLayout>

namespace desk {

namespace {

using CreateView = QWidget* (*)(QWidget* parent);

// The engine module lies in the library folder beside the program's folder.
CreateView engineViewFactory()
{
    static QLibrary module(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lib/" DESK_WEB_ENGINE_MODULE)));
    static const auto create = reinterpret_cast<CreateView>(module.resolve("deskCreateWebEngineView"));
    if (!create)
        qWarning("The web browser cannot be shown: %s", qPrintable(module.errorString()));
    return create;
}

} // namespace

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
        m_browser->setProperty("url", m_address);
}

QUrl WebBrowserWidget::location() const { return m_browser ? m_browser->property("url").toUrl() : m_address; }

QString WebBrowserWidget::pageTitle() const { return m_browser ? m_browser->property("title").toString() : QString(); }

void WebBrowserWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_started)
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !m_started)
                startBrowser();
        });
}

void WebBrowserWidget::startBrowser()
{
    m_started = true;
    const CreateView create = engineViewFactory();
    m_browser = create ? create(this) : nullptr;
    if (!m_browser) {
        emit navigationFinished(false);
        return;
    }
    layout()->addWidget(m_browser);
    setFocusProxy(m_browser);
    connect(m_browser, SIGNAL(loadFinished(bool)), this, SIGNAL(navigationFinished(bool)));
    if (!m_address.isEmpty())
        m_browser->setProperty("url", m_address);
}

} // namespace desk
