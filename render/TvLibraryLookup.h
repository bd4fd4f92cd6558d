#pragma once

#include <osgDB/Callbacks>

#include <string>
#include <vector>

// Where OSG may load a library from. While the library's set-up loads its plug-in modules,
// only from the given folders; once sealed, from nowhere, so that no file, path or name
// met while reading can bring a library into the process.
class TvLibraryLookup : public osgDB::FindFileCallback {
public:
    explicit TvLibraryLookup(std::vector<std::string> folders);

    void seal() { m_sealed = true; }

    std::string findLibraryFile(const std::string& fileName, const osgDB::Options* options,
                                osgDB::CaseSensitivity caseSensitivity) override;

private:
    std::vector<std::string> m_folders;
    bool m_sealed = false;
};
