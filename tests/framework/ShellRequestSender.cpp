// The shell's side of the per-user socket, as a second program: sends one open request (or
// raw bytes) to the program serving the socket and prints its answer.
//
//   shell_request_sender SOCKET open PATH...
//   shell_request_sender SOCKET raw BYTES
#include "framework/ShellRequestServer.h"

#include <QCoreApplication>
#include <QLocalSocket>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4)
        return 2;
    const QString socketName = arguments[1];
    if (arguments[2] == QLatin1String("open")) {
        desk::ShellRequest request;
        request.paths = arguments.mid(3);
        const bool accepted = desk::ShellRequestServer::send(socketName, request);
        std::puts(accepted ? "ok" : "refused");
        return accepted ? 0 : 1;
    }
    QLocalSocket socket;
    socket.connectToServer(desk::ShellRequestServer::socketPath(socketName));
    if (!socket.waitForConnected(3000)) {
        std::puts("no connection");
        return 1;
    }
    socket.write(arguments[3].toUtf8() + '\n');
    socket.waitForBytesWritten(3000);
    while (!socket.canReadLine() && socket.waitForReadyRead(3000)) {
    }
    const QByteArray answer = socket.readLine().trimmed();
    std::puts(answer.constData());
    return answer == "ok" ? 0 : 1;
}
