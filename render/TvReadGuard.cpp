#include "render/TvReadGuard.h"

#include "render/TvReaderProcess.h"

#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/Registry>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

using ReadResult = osgDB::ReaderWriter::ReadResult;

bool hasScheme(const std::string& fileName)
{
    return fileName.find("://") != std::string::npos;
}

bool someReaderTakes(const std::string& fileName)
{
    const std::string extension = osgDB::getLowerCaseFileExtension(fileName);
    for (const osg::ref_ptr<osgDB::ReaderWriter>& reader : osgDB::Registry::instance()->getReaderWriterList()) {
        if (reader->acceptsExtension(extension))
            return true;
    }
    return false;
}

// The folder entry a name reaches, with its folder's real path: readers find a model's other
// files (materials, textures) beside it. Empty when the folder cannot be resolved.
std::string entryOf(const std::string& path)
{
    const std::string folder = osgDB::getFilePath(path);
    char* realFolder = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (!realFolder)
        return {};
    std::string entry = std::string(realFolder) + '/' + osgDB::getSimpleFileName(path);
    std::free(realFolder);
    return entry;
}

// What the guard learns of a name before any reader sees it.
struct Inspection {
    std::optional<ReadResult> refusal;
    std::uintmax_t size = 0;
    TvReadGuard::FileState file; // of a regular file
};

Inspection inspect(const std::string& fileName, const osgDB::Options* options)
{
    if (hasScheme(fileName) || !someReaderTakes(fileName))
        return {ReadResult(ReadResult::FILE_NOT_HANDLED)};
    // The file a reader would open; with none found the readers answer that it is missing.
    const std::string path = osgDB::findDataFile(fileName, options);
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return {};
    if (!S_ISREG(status.st_mode))
        return {ReadResult("not a regular file")};
    const TvReadGuard::FileState file{entryOf(path), status.st_dev, status.st_ino, std::uintmax_t(status.st_size),
                                      status.st_mtim.tv_sec, status.st_mtim.tv_nsec, options};
    return {std::nullopt, std::uintmax_t(status.st_size), file};
}

template <typename Read>
ReadResult guarded(const std::string& fileName, const osgDB::Options* options, Read read)
{
    Inspection inspection = inspect(fileName, options);
    return inspection.refusal ? *inspection.refusal : read();
}

} // namespace

ReadResult TvReadGuard::openArchive(const std::string& fileName, osgDB::ReaderWriter::ArchiveStatus status,
                                    unsigned int indexBlockSizeHint, const osgDB::Options* options)
{
    return guarded(fileName, options,
                   [&] { return ReadFileCallback::openArchive(fileName, status, indexBlockSizeHint, options); });
}

ReadResult TvReadGuard::readObject(const std::string& fileName, const osgDB::Options* options)
{
    return guarded(fileName, options, [&] { return ReadFileCallback::readObject(fileName, options); });
}

ReadResult TvReadGuard::readImage(const std::string& fileName, const osgDB::Options* options)
{
    return guarded(fileName, options, [&] { return ReadFileCallback::readImage(fileName, options); });
}

ReadResult TvReadGuard::readHeightField(const std::string& fileName, const osgDB::Options* options)
{
    return guarded(fileName, options, [&] { return ReadFileCallback::readHeightField(fileName, options); });
}

ReadResult TvReadGuard::readShader(const std::string& fileName, const osgDB::Options* options)
{
    return guarded(fileName, options, [&] { return ReadFileCallback::readShader(fileName, options); });
}

ReadResult TvReadGuard::readScript(const std::string& fileName, const osgDB::Options* options)
{
    return guarded(fileName, options, [&] { return ReadFileCallback::readScript(fileName, options); });
}

ReadResult TvReadGuard::readNode(const std::string& fileName, const osgDB::Options* options)
{
    const Inspection inspection = inspect(fileName, options);
    if (inspection.refusal)
        return *inspection.refusal;
    auto read = [&] { return ReadFileCallback::readNode(fileName, options); };
    if (TvReaderProcess::insideReaderProcess())
        return read();
    // The next model read takes a read started ahead, if it reads the same file as it was then,
    // while the result can still come over within the read's time limit; else that one ends.
    if (const std::unique_ptr<ReadAhead> ahead = std::move(m_readAhead)) {
        if (!inspection.file.entry.empty() && ahead->file == inspection.file && ahead->process->hasHalfItsTimeLeft())
            return ahead->process->result();
    }
    return TvReaderProcess::readNode(read, inspection.size);
}

void TvReadGuard::readNodeAhead(const std::string& fileName, const osgDB::Options* options)
{
    m_readAhead.reset();
    const Inspection inspection = inspect(fileName, options);
    if (inspection.refusal || inspection.file.entry.empty() || TvReaderProcess::insideReaderProcess())
        return;
    // The child reads at once, while this frame still holds the name and the options.
    auto read = [&] { return ReadFileCallback::readNode(fileName, options); };
    m_readAhead = std::make_unique<ReadAhead>(ReadAhead{inspection.file, options, nullptr});
    m_readAhead->process = std::make_unique<TvReaderProcess>(read, inspection.size);
}

TvReadGuard::~TvReadGuard() = default;

bool TvReadGuard::FileState::operator==(const FileState& other) const
{
    return entry == other.entry && device == other.device && inode == other.inode && size == other.size &&
           modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds &&
           options == other.options;
}
