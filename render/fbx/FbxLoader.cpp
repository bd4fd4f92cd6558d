/*
 * Loads FBX content either here or, through loadIsolated, in a forked child that does the whole
 * import and conversion and sends the graph back. The child writes one report on a pipe: '+' and
 * the graph in OSG's osgb form, '-' and Assimp's error, or '!' when the graph could not be
 * written. The parent collects it under a deadline, kills and reaps an overrunning child, and
 * fromReport turns the first byte into an Outcome, reading the graph back with the same osgb
 * reader.
 */
#include "render/fbx/FbxLoader.h"

#include "render/fbx/FbxSceneImporter.h"
#include "render/fbx/OsgSceneBuilder.h"

#include <osgDB/Registry>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

namespace {

// The child's report: one mark, then the graph or a message.
constexpr char LoadedMark = '+';
constexpr char RefusedMark = '-';
// Kept apart from RefusedMark: the file was read but the graph could not be serialized, which
// becomes NotRun rather than Refused.
constexpr char NotHandedOverMark = '!';

// OSG's binary format carries the graph; images go inside it, as the child has read them.
constexpr const char* TransferFormat = "osgb";
constexpr const char* TransferOptions = "WriteImageHint=IncludeData";

void writeAll(int fd, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno != EINTR)
            return;
        if (n > 0)
            written += size_t(n);
    }
}

// The mark goes into the same stream before the graph so the report is one string; on a failed
// write the partial output is dropped and only the '!' message returned.
std::string handOver(const osg::Node& node)
{
    osgDB::ReaderWriter* writer = osgDB::Registry::instance()->getReaderWriterForExtension(TransferFormat);
    if (!writer)
        return NotHandedOverMark + std::string("OSG has no ") + TransferFormat + " writer";
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options(TransferOptions);
    std::ostringstream out;
    out << LoadedMark;
    const osgDB::ReaderWriter::WriteResult written = writer->writeNode(node, out, options.get());
    if (!written.success())
        return NotHandedOverMark + written.message();
    return out.str();
}

osg::ref_ptr<osg::Node> takeOver(const std::string& report)
{
    osgDB::ReaderWriter* reader = osgDB::Registry::instance()->getReaderWriterForExtension(TransferFormat);
    if (!reader)
        return nullptr;
    // Drops the mark; the rest is exactly what handOver's writer produced.
    std::istringstream in(report.substr(1));
    // Null when the data cannot be read back, which fromReport reports as NotRun.
    return reader->readNode(in).getNode();
}

[[noreturn]] void loadInChild(const std::string& content, const osgDB::Options* options, int reportFd)
{
    // The forked child holds a copy of the parent's memory, so options still points at valid data
    // here.
    const FbxLoader::Result result = FbxLoader::loadHere(content, options);
    writeAll(reportFd, result.node ? handOver(*result.node) : RefusedMark + result.message);
    ::_exit(0);
}

// Collects the child's report until it closes its end or the deadline passes.
bool readReport(int fd, std::chrono::steady_clock::time_point deadline, std::string& report)
{
    // 64 KiB per read, since a report can carry a whole serialized graph with its images.
    char buffer[1 << 16];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR)
            return true;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            report.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR)
            return true;
    }
}

int waitFor(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

FbxLoader::Result fromReport(const std::string& report)
{
    using Outcome = FbxLoader::Outcome;
    // The child exited normally without writing anything, so there is no verdict to use.
    if (report.empty())
        return {Outcome::Crashed, "the FBX importer ended without an answer", nullptr};
    switch (report[0]) {
    case LoadedMark:
        if (osg::ref_ptr<osg::Node> node = takeOver(report))
            return {Outcome::Loaded, {}, node};
        return {Outcome::NotRun, "the loaded graph could not be taken over", nullptr};
    case RefusedMark:
        return {Outcome::Refused, report.substr(1), nullptr};
    case NotHandedOverMark:
        return {Outcome::NotRun, "the loaded graph could not be handed over: " + report.substr(1), nullptr};
    default:
        return {Outcome::Crashed, "the FBX importer ended without an answer", nullptr};
    }
}

} // namespace

FbxLoader::Result FbxLoader::loadHere(const std::string& content, const osgDB::Options* options)
{
    FbxSceneImporter importer;
    const aiScene* scene = importer.import(content);
    if (!scene)
        return {Outcome::Refused, importer.error(), nullptr};
    // The scene belongs to importer, so the graph is built inside this expression, before importer
    // is destroyed on return.
    return {Outcome::Loaded, {}, OsgSceneBuilder(*scene, options).build()};
}

// Example: 5,000,000 bytes gives 60000 + 5000 = 65,000 ms.
std::chrono::milliseconds FbxLoader::timeLimitFor(std::size_t contentSize)
{
    // A minute, and a further second for every megabyte.
    return std::chrono::milliseconds(60000 + contentSize / 1000);
}

FbxLoader::Result FbxLoader::loadIsolated(const std::string& content, const osgDB::Options* options,
                                          std::chrono::milliseconds timeLimit)
{
    int fds[2];
    // O_CLOEXEC keeps the pipe ends out of programs started by exec, whose open write end would
    // hold off end-of-file.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {Outcome::NotRun, std::strerror(errno), nullptr};
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return {Outcome::NotRun, std::strerror(error), nullptr};
    }
    if (child == 0) {
        ::close(fds[0]);
        loadInChild(content, options, fds[1]);
    }
    ::close(fds[1]);
    // The parent has closed its write end first; otherwise end-of-file could never arrive and
    // every load would run to the deadline.
    std::string report;
    const bool finished = readReport(fds[0], std::chrono::steady_clock::now() + timeLimit, report);
    ::close(fds[0]);
    if (!finished)
        ::kill(child, SIGKILL);
    const int status = waitFor(child);

    // Checked before the exit status, since a child killed for overrunning also shows as
    // signalled.
    if (!finished)
        return {Outcome::TimedOut,
                "the FBX importer did not finish within " + std::to_string(timeLimit.count() / 1000) + " s", nullptr};
    if (WIFSIGNALED(status))
        return {Outcome::Crashed, std::string("the FBX importer crashed (") + ::strsignal(WTERMSIG(status)) + ")",
                nullptr};
    return fromReport(report);
}
