/*
 * Turns the program's arguments into one shell command, its files and an optional printer name,
 * scanning left to right so that a later switch replaces an earlier one.
 */
#include "framework/app/CommandLineInfo.h"

namespace desk {

void CommandLineInfo::parse(const QStringList& arguments)
{
    // Set by --print-to so that the very next argument becomes the printer name, even if it starts
    // with "--".
    bool printerNext = false;
    for (const QString& argument : arguments) {
        if (printerNext) {
            // For example, "--print-to Lab a.txt b.txt" gives PrintTo, printer "Lab" and the files
            // a.txt and b.txt.
            printerName = argument;
            printerNext = false;
        } else if (argument == QLatin1String("--print")) {
            shellCommand = ShellCommand::Print;
        } else if (argument == QLatin1String("--print-to")) {
            shellCommand = ShellCommand::PrintTo;
            printerNext = true;
        } else if (argument == QLatin1String("--shell-open")) {
            shellCommand = ShellCommand::ShellOpen;
        } else if (argument == QLatin1String("--register")) {
            shellCommand = ShellCommand::Register;
        } else if (argument == QLatin1String("--unregister")) {
            shellCommand = ShellCommand::Unregister;
        } else if (argument == QLatin1String("--restart")) {
            shellCommand = ShellCommand::Restart;
        } else if (argument.startsWith(QLatin1String("--"))) {
            continue; // a switch of someone else's (the toolkit's, say)
        } else {
            files.append(argument);
            // Only the preset "new" turns into an open: the preset "nothing" stays nothing.
            if (shellCommand == ShellCommand::New)
                shellCommand = ShellCommand::Open;
        }
    }
}

} // namespace desk
