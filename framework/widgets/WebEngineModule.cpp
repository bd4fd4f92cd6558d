// The browser engine as a module of its own: the framework loads it when a browser widget is
// first shown, so that a program which never shows a page neither loads nor links the engine.
#include <QOpenGLContext>
#include <QWebEngineView>

extern "C" Q_DECL_EXPORT QWidget* deskCreateWebEngineView(QWidget* parent)
{
    // The engine crashes without a context to share its GL contexts with.
    if (!QOpenGLContext::globalShareContext()) {
        qWarning("The web browser has no GL context to share");
        return nullptr;
    }
    return new QWebEngineView(parent);
}
