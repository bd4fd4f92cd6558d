// The shell's side of the per-user socket, as a second program: sends one open request (or
// raw bytes) to the program serving the socket and prints its answer; or serves the socket as
// a running program would, printing "listening" and then each request's paths, until killed.
//
//   shell_request_sender SOCKET open PATH...
//   shell_request_sender SOCKET raw BYTES
//   shell_request_sender SOCKET serve
#include "framework/shell/ShellRequestServer.h"

#include <QCoreApplication>
#include <QLocalSocket>

#include <cstdio>

namespace {

int serve(const QString& socketName)
{
    desk::ShellRequestServer server(socketName);
    QObject::connect(&server, &desk::ShellRequestServer::requestReceived,
                     [](const desk::ShellRequest& request) {
                         for (const QString& path : request.paths)
                             std::printf("%s\n", path.toUtf8().constData());
                         std::fflush(stdout);
                     });
    if (!server.listen())
        return 1;
    std::puts("listening");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[2] == QLatin1String("serve"))
        return serve(arguments[1]);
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
