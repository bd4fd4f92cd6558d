#include "render/TvReadGuard.h"

#include "render/TvReaderProcess.h"

#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/Registry>

#include <sys/stat.h>

#include <cstdint>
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

// What the guard learns of a name before any reader sees it.
struct Inspection {
    std::optional<ReadResult> refusal;
    std::uintmax_t size = 0;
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
    return {std::nullopt, std::uintmax_t(status.st_size)};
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
    return TvReaderProcess::readNode(read, inspection.size);
}
