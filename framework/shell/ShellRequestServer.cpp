#include "framework/shell/ShellRequestServer.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtDebug>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desk {

namespace {

constexpr int ClientTimeoutMs = 5000;
const QByteArray Accepted = QByteArrayLiteral("ok\n");
const QByteArray Refused = QByteArrayLiteral("refused\n");

// The process at the other end of a connected socket runs as this user.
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

// Where another user may create or reach the socket, they could take the requests (and the
// paths in them) or answer in this program's place; such a folder is never used.
QString privateRuntimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    struct stat status {};
    if (folder.isEmpty() || lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return QString();
    if (!S_ISDIR(status.st_mode) || status.st_uid != getuid() || (status.st_mode & 077) != 0)
        return QString();
    return folder;
}

} // namespace

ShellRequestServer::ShellRequestServer(const QString& socketName, QObject* parent)
    : QObject(parent), m_socketName(socketName)
{
    m_listening.setObjectName(QStringLiteral("Shell requests"));
}

ShellRequestServer::~ShellRequestServer()
{
    close();
}

QString ShellRequestServer::socketPath(const QString& socketName)
{
    const QString folder = privateRuntimeFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(socketName);
}

bool ShellRequestServer::listen()
{
    if (m_server)
        return true;
    const QString path = socketPath(m_socketName);
    if (path.isEmpty()) {
        qWarning("Shell requests are not served: the runtime folder ($XDG_RUNTIME_DIR) is unset or "
                 "not private (a folder of this user's with mode 0700), and no private one could be made");
        return false;
    }
    // Asked first: listening with access options would silently replace a live socket.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(500))
        return false; // another program serves the shell
    QLocalServer::removeServer(path); // left over from a program that ended without closing it

    m_server = new QLocalServer;
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->moveToThread(&m_listening);
    connect(m_server, &QLocalServer::newConnection, m_server, [this] { onNewConnection(); });
    m_listening.start();
    bool listening = false;
    QMetaObject::invokeMethod(
        m_server, [this, &listening, &path] { listening = m_server->listen(path); },
        Qt::BlockingQueuedConnection);
    if (!listening)
        close();
    return listening;
}

void ShellRequestServer::close()
{
    if (!m_server)
        return;
    // Deleted on its own thread; closing removes the socket file.
    QMetaObject::invokeMethod(
        m_server, [server = m_server] { delete server; }, Qt::BlockingQueuedConnection);
    m_server = nullptr;
    m_listening.quit();
    m_listening.wait();
}

bool ShellRequestServer::send(const QString& socketName, const ShellRequest& request,
                              int timeoutMs)
{
    const QString path = socketPath(socketName);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The files go only to a program of this user's.
    if (!peerIsOwner(&socket)) {
        qWarning("Shell request not sent: the socket %s belongs to another user", qPrintable(path));
        return false;
    }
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
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { readRequest(socket); });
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
    // Carried out on the server's own thread, whenever that is free: the sender has its
    // answer already.
    QMetaObject::invokeMethod(
        this, [this, request = *request] { emit requestReceived(request); }, Qt::QueuedConnection);
}

} // namespace desk
