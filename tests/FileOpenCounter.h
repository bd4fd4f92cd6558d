#pragma once

#include <string>

// Counts how often a file is opened, by any process, while the counter lives (inotify).
class FileOpenCounter {
public:
    explicit FileOpenCounter(const std::string& path);
    FileOpenCounter(const FileOpenCounter&) = delete;
    FileOpenCounter& operator=(const FileOpenCounter&) = delete;
    ~FileOpenCounter();

    bool watching() const { return m_watch >= 0; }
    // The opens so far.
    int opens();

private:
    int m_inotify = -1;
    int m_watch = -1;
    int m_opens = 0;
};
