#pragma once

#include <chrono>
#include <string>

// Runs Assimp's FBX import once in a child process before the real one. Assimp 5.2 can crash
// on FBX files (it frees a buffer twice when base64 content carries '=' padding, among others)
// or loop on them; the viewer must survive such a file, so whatever the child dies of or
// gets stuck in is reported as a refused file instead.
class FbxImportProbe
{
public:
    enum class Outcome
    {
        Readable,
        Refused,  // Assimp reported an error; message holds it
        Crashed,  // the import died; message says of what
        TimedOut, // the import did not finish in time
        NotRun,   // no child process could be started
    };

    struct Result
    {
        Outcome outcome;
        std::string message;
    };

    // Time allowed for content of the given size: generous, a hang only has to end.
    static std::chrono::milliseconds timeLimitFor(std::size_t contentSize);

    static Result run(const std::string& content, std::chrono::milliseconds timeLimit);
};
