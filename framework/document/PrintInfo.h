#pragma once

#include <QString>

class QPrinter;

namespace desk {

// One print or preview job, as the view's printing hooks see it.
struct PrintInfo {
    bool direct = false;   // print on the default (or named) printer without the dialog
    bool preview = false;
    QString printerName;   // "print to" a named printer
    int fromPage = 1;
    int toPage = 1;        // one page unless the view says otherwise
    int currentPage = 1;
    QPrinter* printer = nullptr; // set by the framework while the job runs
};

} // namespace desk
