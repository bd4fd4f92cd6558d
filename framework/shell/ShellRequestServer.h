#pragma once

#include "framework/shell/ShellRequest.h"

#include <QObject>
#include <QThread>

class QLocalServer;
class QLocalSocket;

namespace desk {

// The running program's per-user local socket for the shell's open and print requests, in the
// user's private runtime folder. Only the owner may connect (socket mode and peer
// credentials); a malformed request is refused and logged, never carried out. Requests are
// taken and answered on a thread of their own, so that the answer never waits for the user
// interface (a slow open, a dialog); they are carried out on the thread that owns the server.
class ShellRequestServer : public QObject {
    Q_OBJECT
public:
    explicit ShellRequestServer(const QString& socketName, QObject* parent = nullptr);
    ~ShellRequestServer() override;

    // The socket's full path in the user's runtime folder ($XDG_RUNTIME_DIR, or the private
    // folder the toolkit makes when that is unset or unusable), provided that folder is a
    // folder of this user's that nobody else may use; empty otherwise.
    static QString socketPath(const QString& socketName);

    // False when another live program already listens on the socket, or when there is no
    // private runtime folder (then requests are not served, and each start opens its own).
    bool listen();
    bool isListening() const { return m_server != nullptr; }
    // Stops taking requests and removes the socket file.
    void close();

    // Sends a request to the program listening on the socket, if that program is this user's;
    // false when none took it.
    static bool send(const QString& socketName, const ShellRequest& request, int timeoutMs = 3000);

signals:
    // Emitted on the server's thread, after the request's sender has its answer.
    void requestReceived(const desk::ShellRequest& request);

private:
    // On the listening thread.
    void onNewConnection();
    void readRequest(QLocalSocket* socket);

    QString m_socketName;
    QThread m_listening;
    QLocalServer* m_server = nullptr; // lives on m_listening
};

} // namespace desk
