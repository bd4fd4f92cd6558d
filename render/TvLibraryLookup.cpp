#include "render/TvLibraryLookup.h"

#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>

#include <utility>

namespace {

// OSG opens a library it could not find by its bare name, which the system loader looks for
// relative to the working folder. A path below a device, which can never name a file, makes
// that load fail quietly instead.
std::string unloadable(const std::string& fileName)
{
    return "/dev/null/" + osgDB::getSimpleFileName(fileName);
}

} // namespace

TvLibraryLookup::TvLibraryLookup(std::vector<std::string> folders)
    : m_folders(std::move(folders))
{
}

std::string TvLibraryLookup::findLibraryFile(const std::string& fileName, const osgDB::Options*,
                                             osgDB::CaseSensitivity)
{
    if (m_sealed)
        return unloadable(fileName);
    // OSG names a plug-in module with its versioned folder ("osgPlugins-3.6.5/osgdb_stl.so");
    // the folders searched are the module folders themselves.
    const std::string simpleName = osgDB::getSimpleFileName(fileName);
    for (const std::string& folder : m_folders) {
        const std::string path = osgDB::concatPaths(folder, simpleName);
        if (osgDB::fileType(path) == osgDB::REGULAR_FILE)
            return path;
    }
    return unloadable(fileName);
}
