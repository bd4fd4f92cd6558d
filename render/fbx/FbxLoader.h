#pragma once

#include <osg/Node>
#include <osg/ref_ptr>
#include <osgDB/Options>

#include <chrono>
#include <cstddef>
#include <string>

// Turns FBX content into an OSG graph: Assimp's import, then the conversion.
//
// Assimp 5.2 can die on FBX files (it frees a buffer twice when base64 content carries '='
// padding, fails assertions of its converter, recurses until the stack overflows) or loop on
// them. The viewer must survive such a file, so the reader loads in a child process that hands
// the finished graph back in OSG's binary format; whatever the child dies of or gets stuck in
// becomes a refused file.
class FbxLoader
{
public:
    enum class Outcome
    {
        Loaded,
        Refused,  // Assimp reported an error
        Crashed,  // the import died
        TimedOut, // the import did not finish in time
        NotRun,   // no child process could do the work
    };

    struct Result
    {
        Outcome outcome;
        std::string message;
        osg::ref_ptr<osg::Node> node;
    };

    // In this process.
    static Result loadHere(const std::string& content, const osgDB::Options* options);

    // In a child process, given the time limit.
    static Result loadIsolated(const std::string& content, const osgDB::Options* options,
                               std::chrono::milliseconds timeLimit);

    // Time allowed for content of the given size: generous, a hang only has to end.
    static std::chrono::milliseconds timeLimitFor(std::size_t contentSize);
};
