#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// A print server (the CUPS scheduler) of the test's own, listening on a socket in its own
// folder, with queues that write the document of each job they print to a file: printing
// goes through a real queue without a printer and without touching the machine's printing.
class PrivatePrintServer {
public:
    // Starts the scheduler with the named queues; the first one is the default.
    explicit PrivatePrintServer(const std::vector<std::string>& queues);
    ~PrivatePrintServer();
    PrivatePrintServer(const PrivatePrintServer&) = delete;
    PrivatePrintServer& operator=(const PrivatePrintServer&) = delete;

    bool running() const { return m_pid > 0; }
    // The server's address, for the CUPS_SERVER variable of programs that print here.
    std::string address() const;
    // Where a queue writes the document of the last job it printed.
    std::filesystem::path printedFile(const std::string& queue) const;
    // What the scheduler logged, for a failure's message.
    std::string log() const;

private:
    bool writeConfiguration(const std::vector<std::string>& queues) const;
    bool waitUntilListening();
    void stop();

    std::filesystem::path m_folder;
    pid_t m_pid = -1;
};
