// The browser engine as a module of its own: the framework loads it when a browser widget is
// first shown, so that a program which never shows a page neither loads nor links the engine.
#include <QOpenGLContext>
#include <QWebEngineView>

extern "C" Q_DECL_EXPORT QWidget* deskCreateWebEngineView(QWidget* parent)
{
    // Loaded after the toolkit has started, the engine needs the GL context that the toolkit
    // makes for sharing only when asked before it starts (Qt::AA_ShareOpenGLContexts), and
    // crashes without it.
    if (!QOpenGLContext::globalShareContext()) {
        qWarning("The web browser needs Qt::AA_ShareOpenGLContexts set before the application starts");
        return nullptr;
    }
    return new QWebEngineView(parent);
}
