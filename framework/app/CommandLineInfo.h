#pragma once

#include <QString>
#include <QStringList>

namespace desk {

// What the command line asks for. The caller presets the shell command before parsing; with
// the preset `Nothing`, only a switch changes it, so a bare path opens nothing.
//
//   --print FILE...              print each file on the default printer, then end
//   --print-to PRINTER FILE...   the same on a named printer
//   --shell-open [FILE...]       the desktop entry's command: hand the files to the running
//                                program, or start and open them once started
//   --register / --unregister    register or unregister the document types, then end
//   --restart                    started again by the session manager
class CommandLineInfo {
public:
    enum class ShellCommand { New, Open, Print, PrintTo, ShellOpen, Register, Unregister,
                              Restart, Nothing };

    ShellCommand shellCommand = ShellCommand::New;
    QStringList files;
    QString printerName;

    // Arguments without the program name. Unknown switches are ignored.
    void parse(const QStringList& arguments);
};

} // namespace desk
