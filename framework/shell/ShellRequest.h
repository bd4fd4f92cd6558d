#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace desk {

// A request from the shell to the running program: open or print files given by absolute
// paths. On the wire one JSON object, {"command": "open"|"print"|"printto", "paths": [...],
// "printer": "..."}, of bounded size; anything else is malformed and refused.
struct ShellRequest {
    enum class Command { Open, Print, PrintTo };

    Command command = Command::Open;
    QStringList paths;
    QString printerName;

    QByteArray encode() const;
    static std::optional<ShellRequest> decode(const QByteArray& bytes);

    static constexpr int MaximumSize = 1 << 20;
};

} // namespace desk
