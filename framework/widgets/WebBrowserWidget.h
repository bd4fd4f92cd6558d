#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;

namespace desk {

// An embedded web browser filling its window, for form-like views that show a page.
// Navigation runs on after navigate() returns; nothing waits for it.
class WebBrowserWidget : public QWidget {
    Q_OBJECT
public:
    explicit WebBrowserWidget(QWidget* parent = nullptr);

    void navigate(const QString& address);
    QUrl location() const;
    QString pageTitle() const;
    QWebEngineView* browser() const { return m_browser; }

signals:
    void navigationFinished(bool ok);

private:
    QWebEngineView* m_browser;
};

} // namespace desk
