#pragma once

#include <QUrl>
#include <QWidget>

namespace desk {

// An embedded web browser filling its window, for form-like views that show a page.
// Navigation runs on after navigate() returns; nothing waits for it. The browser engine is a
// module of its own, loaded with its helper processes only once the widget is really shown:
// not while it is hidden, and not when it is shown for a moment and hidden again before the
// event loop runs (a window opened behind another at start-up).
class WebBrowserWidget : public QWidget {
    Q_OBJECT
public:
    explicit WebBrowserWidget(QWidget* parent = nullptr);

    void navigate(const QString& address);
    // The address asked for last, or where the browser has gone since.
    QUrl location() const;
    QString pageTitle() const;

signals:
    // Also false when the browser engine cannot start.
    void navigationFinished(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startBrowser();

    // The engine's view, driven through its properties and signals.
    QWidget* m_browser = nullptr;
    bool m_started = false;
    QUrl m_address;
};

} // namespace desk
