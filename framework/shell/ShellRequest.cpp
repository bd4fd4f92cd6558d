/*
 * Turns a ShellRequest into one compact JSON object and back. encode writes the command's wire
 * name, the paths and, for printto only, the printer. decode checks the size, the JSON, the
 * command name, a non-empty list of absolute paths and, for printto, a non-empty printer, and any
 * failure yields no request at all.
 */
#include "framework/shell/ShellRequest.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace desk {

namespace {

const char* commandName(ShellRequest::Command command)
{
    switch (command) {
    case ShellRequest::Command::Open:
        return "open";
    case ShellRequest::Command::Print:
        return "print";
    case ShellRequest::Command::PrintTo:
        return "printto";
    }
    // Reached only for a value outside the enum; it names no command, so decoding such a request
    // fails.
    return "";
}

std::optional<ShellRequest::Command> commandNamed(const QString& name)
{
    for (auto command : {ShellRequest::Command::Open, ShellRequest::Command::Print,
                         ShellRequest::Command::PrintTo}) {
        if (name == QLatin1String(commandName(command)))
            return command;
    }
    return std::nullopt;
}

} // namespace

QByteArray ShellRequest::encode() const
{
    QJsonObject object{{"command", QLatin1String(commandName(command))},
                       {"paths", QJsonArray::fromStringList(paths)}};
    if (command == Command::PrintTo)
        object.insert("printer", printerName);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ShellRequest> ShellRequest::decode(const QByteArray& bytes)
{
    // Refused before parsing, so oversized input is never parsed.
    if (bytes.size() > MaximumSize)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto command = commandNamed(object.value("command").toString());
    const QJsonValue paths = object.value("paths");
    if (!command || !paths.isArray() || paths.toArray().isEmpty())
        return std::nullopt;

    ShellRequest request;
    request.command = *command;
    // One bad entry refuses the whole request rather than dropping that path.
    for (const QJsonValue& path : paths.toArray()) {
        // Only absolute paths of files: never a switch, a relative name or an address.
        if (!path.isString() || !QDir::isAbsolutePath(path.toString())
            || path.toString().contains(QChar(0)))
            return std::nullopt;
        // cleanPath drops "." and ".." steps: /a/./b/../c is stored as /a/c.
        request.paths.append(QDir::cleanPath(path.toString()));
    }
    if (request.command == Command::PrintTo) {
        const QJsonValue printer = object.value("printer");
        if (!printer.isString() || printer.toString().isEmpty())
            return std::nullopt;
        request.printerName = printer.toString();
    }
    return request;
}

} // namespace desk
