#include "framework/shell/ShellRequestServer.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtDebug>

#include <sys/socket.h>
#include <unistd.h>

namespace desk {

namespace {

constexpr int ClientTimeoutMs = 5000;
const QByteArray Accepted = QByteArrayLiteral("ok\n");
const QByteArray Refused = QByteArrayLiteral("refused\n");

bool peerIsOwner(const QLocalSocket* socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                      &credentials, &length) == 0
        && credentials.uid == getuid();
}

void refuse(QLocalSocket* socket, const char* why)
{
    qWarning("Shell request refused: %s", why);
    socket->write(Refused);
    socket->disconnectFromServer();
}

} // namespace

ShellRequestServer::ShellRequestServer(const QString& socketName, QObject* parent)
    : QObject(parent), m_socketName(socketName), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ShellRequestServer::onNewConnection);
}

ShellRequestServer::~ShellRequestServer()
{
    m_server->close(); // removes the socket file
}

QString ShellRequestServer::socketPath(const QString& socketName)
{
    // Qt makes the runtime folder owner-only when it has to create it.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(socketName);
}

bool ShellRequestServer::listen()
{
    const QString path = socketPath(m_socketName);
    // Asked first: listening with access options would silently replace a live socket.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(500))
        return false; // another program serves the shell
    QLocalServer::removeServer(path); // left over from a program that ended without closing it
    return m_server->listen(path);
}

bool ShellRequestServer::isListening() const
{
    return m_server->isListening();
}

bool ShellRequestServer::send(const QString& socketName, const ShellRequest& request,
                              int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(socketName));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request.encode() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine() == Accepted;
}

void ShellRequestServer::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsOwner(socket)) {
            refuse(socket, "the peer is another user");
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        QTimer::singleShot(ClientTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void ShellRequestServer::readRequest(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > ShellRequest::MaximumSize)
            refuse(socket, "the request is too long");
        return;
    }
    const QByteArray line = socket->readLine(ShellRequest::MaximumSize + 1).trimmed();
    const auto request = ShellRequest::decode(line);
    if (!request) {
        refuse(socket, "the request is malformed");
        return;
    }
    socket->write(Accepted);
    socket->disconnectFromServer();
    // Handled once this socket handler has returned: carrying the request out may run a
    // nested loop (a message box) in which the socket ends and is deleted.
    QMetaObject::invokeMethod(
        this, [this, request = *request] { emit requestReceived(request); },
        Qt::QueuedConnection);
}

} // namespace desk
