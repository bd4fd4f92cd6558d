#include "tests/render/fbx/FbxFixtures.h"

#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <osg/Image>
#include <osgDB/Registry>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace FbxFixtures {

namespace {

aiMesh* buildMesh(const MeshSpec& spec)
{
    auto* mesh = new aiMesh;
    mesh->mNumVertices = unsigned(spec.positions.size());
    mesh->mVertices = new aiVector3D[spec.positions.size()];
    std::copy(spec.positions.begin(), spec.positions.end(), mesh->mVertices);
    if (!spec.uvs.empty()) {
        mesh->mTextureCoords[0] = new aiVector3D[spec.uvs.size()];
        std::copy(spec.uvs.begin(), spec.uvs.end(), mesh->mTextureCoords[0]);
        mesh->mNumUVComponents[0] = 2;
    }
    if (!spec.colours.empty()) {
        mesh->mColors[0] = new aiColor4D[spec.colours.size()];
        std::copy(spec.colours.begin(), spec.colours.end(), mesh->mColors[0]);
    }
    mesh->mNumFaces = unsigned(spec.faces.size());
    mesh->mFaces = new aiFace[spec.faces.size()];
    for (size_t f = 0; f < spec.faces.size(); ++f) {
        aiFace& face = mesh->mFaces[f];
        face.mNumIndices = unsigned(spec.faces[f].size());
        face.mIndices = new unsigned[face.mNumIndices];
        std::copy(spec.faces[f].begin(), spec.faces[f].end(), face.mIndices);
        mesh->mPrimitiveTypes |= face.mNumIndices == 1   ? aiPrimitiveType_POINT
                                 : face.mNumIndices == 2 ? aiPrimitiveType_LINE
                                 : face.mNumIndices == 3 ? aiPrimitiveType_TRIANGLE
                                                         : aiPrimitiveType_POLYGON;
    }
    mesh->mMaterialIndex = spec.material;
    return mesh;
}

aiMaterial* buildMaterial(const MaterialSpec& spec)
{
    auto* material = new aiMaterial;
    const aiString name(spec.name);
    material->AddProperty(&name, AI_MATKEY_NAME);
    material->AddProperty(&spec.diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
    material->AddProperty(&spec.opacity, 1, AI_MATKEY_OPACITY);
    const int twoSided = spec.twoSided ? 1 : 0;
    material->AddProperty(&twoSided, 1, AI_MATKEY_TWOSIDED);
    if (!spec.diffuseTexture.empty()) {
        const aiString texture(spec.diffuseTexture);
        material->AddProperty(&texture, AI_MATKEY_TEXTURE_DIFFUSE(0));
    }
    return material;
}

aiTexture* buildEmbeddedPng(const std::string& bytes)
{
    auto* texture = new aiTexture;
    texture->mWidth = unsigned(bytes.size());
    texture->mHeight = 0;
    std::strcpy(texture->achFormatHint, "png");
    texture->pcData = reinterpret_cast<aiTexel*>(new unsigned char[bytes.size()]);
    std::memcpy(texture->pcData, bytes.data(), bytes.size());
    return texture;
}

aiNode* buildNode(const NodeSpec& spec)
{
    auto* node = new aiNode(spec.name);
    node->mTransformation = spec.transform;
    node->mNumMeshes = unsigned(spec.meshes.size());
    if (!spec.meshes.empty()) {
        node->mMeshes = new unsigned[spec.meshes.size()];
        std::copy(spec.meshes.begin(), spec.meshes.end(), node->mMeshes);
    }
    node->mNumChildren = unsigned(spec.children.size());
    if (!spec.children.empty()) {
        node->mChildren = new aiNode*[spec.children.size()];
        for (size_t i = 0; i < spec.children.size(); ++i) {
            node->mChildren[i] = buildNode(spec.children[i]);
            node->mChildren[i]->mParent = node;
        }
    }
    return node;
}

template <class T, class Spec, class Build>
T** buildArray(const std::vector<Spec>& specs, Build build)
{
    T** items = new T*[specs.size()];
    for (size_t i = 0; i < specs.size(); ++i)
        items[i] = build(specs[i]);
    return items;
}

} // namespace

MeshSpec texturedSquare()
{
    MeshSpec mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.uvs = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.faces = {{0, 1, 2}, {0, 2, 3}};
    return mesh;
}

std::unique_ptr<aiScene> buildScene(const SceneSpec& spec)
{
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = buildNode(spec.root);
    scene->mNumMeshes = unsigned(spec.meshes.size());
    scene->mMeshes = buildArray<aiMesh>(spec.meshes, buildMesh);
    scene->mNumMaterials = unsigned(spec.materials.size());
    scene->mMaterials = buildArray<aiMaterial>(spec.materials, buildMaterial);
    scene->mNumTextures = unsigned(spec.embeddedPngs.size());
    if (!spec.embeddedPngs.empty())
        scene->mTextures = buildArray<aiTexture>(spec.embeddedPngs, buildEmbeddedPng);
    return scene;
}

std::string exportScene(const SceneSpec& spec, const std::string& path)
{
    std::unique_ptr<aiScene> scene = buildScene(spec);
    Assimp::Exporter exporter;
    if (exporter.Export(scene.get(), "fbxa", path) != aiReturn_SUCCESS)
        return exporter.GetErrorString();
    return {};
}

std::string freshFolder(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "fbx-tests" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string pngBytes(unsigned char r, unsigned char g, unsigned char b)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(4, 2, 1, GL_RGB, GL_UNSIGNED_BYTE);
    for (unsigned char* p = image->data(); p < image->data() + image->getTotalSizeInBytes(); p += 3) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
    std::ostringstream out;
    osgDB::ReaderWriter* png = osgDB::Registry::instance()->getReaderWriterForExtension("png");
    png->writeImage(*image, out);
    // Bytes after the image's end are ignored by PNG readers; a size that is a multiple of
    // three gives base64 without padding.
    std::string bytes = out.str();
    bytes.resize((bytes.size() + 2) / 3 * 3, '\0');
    return bytes;
}

} // namespace FbxFixtures
