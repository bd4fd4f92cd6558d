#pragma once

#include "framework/shell/ShellRequest.h"

#include <QObject>

class QLocalServer;
class QLocalSocket;

namespace desk {

// The running program's per-user local socket for the shell's open and print requests.
// Only the owner may connect (socket mode and peer credentials); a malformed request is
// refused and logged, never carried out.
class ShellRequestServer : public QObject {
    Q_OBJECT
public:
    explicit ShellRequestServer(const QString& socketName, QObject* parent = nullptr);
    ~ShellRequestServer() override;

    // The socket's full path: in $XDG_RUNTIME_DIR, else in the temporary folder.
    static QString socketPath(const QString& socketName);

    // False when another live program already listens on the socket.
    bool listen();
    bool isListening() const;

    // Sends a request to the program listening on the socket; false when none took it.
    static bool send(const QString& socketName, const ShellRequest& request, int timeoutMs = 3000);

signals:
    // Emitted from the event loop after the request's socket has been answered.
    void requestReceived(const desk::ShellRequest& request);

private:
    void onNewConnection();
    void readRequest(QLocalSocket* socket);

    QString m_socketName;
    QLocalServer* m_server;
};

} // namespace desk
