#pragma once

#include <assimp/Importer.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct aiScene;

namespace Assimp {
class BaseImporter;
}

// Assimp's importer narrowed to FBX: content handed in under the fbx name is parsed as FBX
// or refused, never guessed into another of Assimp's formats.
class FbxSceneImporter
{
public:
    // Larger content is refused before parsing: it would only be read to exhaust memory.
    static constexpr std::size_t MaxContentSize = std::size_t(1) << 30;

    FbxSceneImporter();
    ~FbxSceneImporter();
    FbxSceneImporter(const FbxSceneImporter&) = delete;
    FbxSceneImporter& operator=(const FbxSceneImporter&) = delete;

    // Parses FBX content and post-processes it for drawing. The scene belongs to the importer
    // and lives until the next import or the importer's end; null on failure, see error().
    const aiScene* import(const std::string& content);
    const std::string& error() const { return error_; }

private:
    void keepOnlyFbxLoader();

    Assimp::Importer importer_;
    std::vector<std::unique_ptr<Assimp::BaseImporter>> unregisteredLoaders_;
    std::string error_;
};
