#include "framework/widgets/WebBrowserWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QOpenGLContext>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

QT_BEGIN_NAMESPACE
// The toolkit's own modules (the browser engine among them) set the context that GL contexts
// made for sharing share with; it has no public counterpart.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace desk {

namespace {

using CreateView = QWidget* (*)(QWidget* parent);

QOpenGLContext* s_sharedGlContext = nullptr;

void forgetSharedGlContext()
{
    qt_gl_set_global_share_context(nullptr);
    delete s_sharedGlContext;
    s_sharedGlContext = nullptr;
}

// The browser engine shares its GL contexts with one the toolkit keeps for that. Unless the
// program asked for it before starting the toolkit (Qt::AA_ShareOpenGLContexts), it is made
// here, before the engine loads: a program that never shows a page never sets up GL for it.
// It goes when the toolkit ends, after the engine (whose clean-ups are added later).
void provideSharedGlContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto context = std::make_unique<QOpenGLContext>();
    if (!context->create())
        return;
    s_sharedGlContext = context.release();
    qt_gl_set_global_share_context(s_sharedGlContext);
    qAddPostRoutine(forgetSharedGlContext);
}

// The engine module lies in the library folder beside the program's folder.
CreateView engineViewFactory()
{
    provideSharedGlContext();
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
