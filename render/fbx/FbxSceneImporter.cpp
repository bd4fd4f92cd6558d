#include "render/fbx/FbxSceneImporter.h"

#include <assimp/BaseImporter.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <exception>

namespace {

// Triangles for drawing, normals only where the file has none, one vertex per distinct
// attribute set, and one primitive kind per mesh so that each maps to one OSG draw mode.
// Validation keeps out-of-range indices of a damaged file away from the converters.
constexpr unsigned PostProcessing = aiProcess_Triangulate | aiProcess_GenSmoothNormals |
                                    aiProcess_JoinIdenticalVertices | aiProcess_SortByPType |
                                    aiProcess_ValidateDataStructure;

} // namespace

FbxSceneImporter::FbxSceneImporter()
{
    keepOnlyFbxLoader();
}

FbxSceneImporter::~FbxSceneImporter() = default;

void FbxSceneImporter::keepOnlyFbxLoader()
{
    Assimp::BaseImporter* fbx = importer_.GetImporter("fbx");
    for (size_t i = importer_.GetImporterCount(); i-- > 0;) {
        Assimp::BaseImporter* loader = importer_.GetImporter(i);
        if (loader == fbx || importer_.UnregisterLoader(loader) != aiReturn_SUCCESS)
            continue;
        // An unregistered loader is no longer the importer's to delete.
        unregisteredLoaders_.emplace_back(loader);
    }
}

const aiScene* FbxSceneImporter::import(const std::string& content)
{
    error_.clear();
    if (content.empty()) {
        error_ = "the file is empty";
        return nullptr;
    }
    if (content.size() > MaxContentSize) {
        error_ = "the file is larger than " + std::to_string(MaxContentSize) + " bytes";
        return nullptr;
    }
    const aiScene* scene = nullptr;
    try {
        scene = importer_.ReadFileFromMemory(content.data(), content.size(), PostProcessing, "fbx");
    } catch (const std::exception& e) {
        error_ = e.what();
        return nullptr;
    }
    if (!scene) {
        error_ = importer_.GetErrorString();
        if (error_.empty())
            error_ = "not a readable FBX file";
    }
    return scene;
}
