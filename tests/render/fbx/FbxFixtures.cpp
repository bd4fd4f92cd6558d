/*
 * Builds Assimp scenes in memory from plain recipe structs and exports them as ASCII FBX for the
 * FBX tests. buildScene walks a SceneRecipe and fills a new aiScene with its meshes, materials,
 * embedded PNG textures and node tree. The helpers allocate with new, and the resulting aiScene
 * owns all of it, so dropping the unique_ptr releases the whole tree. The remaining helpers make
 * scratch folders, read and write whole files, and produce tiny PNGs through OSG's registry.
 */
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

aiMesh* buildMesh(const MeshRecipe& recipe)
{
    auto* mesh = new aiMesh;
    // uvs and colours are copied as given, so each must be empty or hold one entry per position.
    mesh->mNumVertices = unsigned(recipe.positions.size());
    mesh->mVertices = new aiVector3D[recipe.positions.size()];
    std::copy(recipe.positions.begin(), recipe.positions.end(), mesh->mVertices);
    if (!recipe.uvs.empty()) {
        mesh->mTextureCoords[0] = new aiVector3D[recipe.uvs.size()];
        std::copy(recipe.uvs.begin(), recipe.uvs.end(), mesh->mTextureCoords[0]);
        // Two UV components, so the third coordinate of each uv is ignored.
        mesh->mNumUVComponents[0] = 2;
    }
    if (!recipe.colours.empty()) {
        mesh->mColors[0] = new aiColor4D[recipe.colours.size()];
        std::copy(recipe.colours.begin(), recipe.colours.end(), mesh->mColors[0]);
    }
    mesh->mNumFaces = unsigned(recipe.faces.size());
    mesh->mFaces = new aiFace[recipe.faces.size()];
    for (size_t f = 0; f < recipe.faces.size(); ++f) {
        aiFace& face = mesh->mFaces[f];
        face.mNumIndices = unsigned(recipe.faces[f].size());
        face.mIndices = new unsigned[face.mNumIndices];
        std::copy(recipe.faces[f].begin(), recipe.faces[f].end(), face.mIndices);
        // Flags accumulate over faces: a mesh with one triangle and one quad carries TRIANGLE |
        // POLYGON.
        mesh->mPrimitiveTypes |= face.mNumIndices == 1   ? aiPrimitiveType_POINT
                                 : face.mNumIndices == 2 ? aiPrimitiveType_LINE
                                 : face.mNumIndices == 3 ? aiPrimitiveType_TRIANGLE
                                                         : aiPrimitiveType_POLYGON;
    }
    // An index into the scene's materials array.
    mesh->mMaterialIndex = recipe.material;
    return mesh;
}

aiMaterial* buildMaterial(const MaterialRecipe& recipe)
{
    auto* material = new aiMaterial;
    const aiString name(recipe.name);
    material->AddProperty(&name, AI_MATKEY_NAME);
    material->AddProperty(&recipe.diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
    material->AddProperty(&recipe.ambient, 1, AI_MATKEY_COLOR_AMBIENT);
    material->AddProperty(&recipe.specular, 1, AI_MATKEY_COLOR_SPECULAR);
    material->AddProperty(&recipe.shininess, 1, AI_MATKEY_SHININESS);
    material->AddProperty(&recipe.opacity, 1, AI_MATKEY_OPACITY);
    // Stored as an int property, in the way Assimp reads the two-sided flag.
    const int twoSided = recipe.twoSided ? 1 : 0;
    material->AddProperty(&twoSided, 1, AI_MATKEY_TWOSIDED);
    // The texture key is added only when a path was given, so a material without one has no
    // diffuse texture entry at all.
    if (!recipe.diffuseTexture.empty()) {
        const aiString texture(recipe.diffuseTexture);
        material->AddProperty(&texture, AI_MATKEY_TEXTURE_DIFFUSE(0));
    }
    return material;
}

aiTexture* buildEmbeddedPng(const std::string& bytes)
{
    auto* texture = new aiTexture;
    // A height of 0 marks compressed data, with mWidth holding its byte size rather than a pixel
    // width.
    texture->mWidth = unsigned(bytes.size());
    texture->mHeight = 0;
    std::strcpy(texture->achFormatHint, "png");
    texture->pcData = reinterpret_cast<aiTexel*>(new unsigned char[bytes.size()]);
    std::memcpy(texture->pcData, bytes.data(), bytes.size());
    return texture;
}

aiNode* buildNode(const NodeRecipe& recipe)
{
    auto* node = new aiNode(recipe.name);
    node->mTransformation = recipe.transform;
    node->mNumMeshes = unsigned(recipe.meshes.size());
    if (!recipe.meshes.empty()) {
        node->mMeshes = new unsigned[recipe.meshes.size()];
        std::copy(recipe.meshes.begin(), recipe.meshes.end(), node->mMeshes);
    }
    node->mNumChildren = unsigned(recipe.children.size());
    if (!recipe.children.empty()) {
        node->mChildren = new aiNode*[recipe.children.size()];
        for (size_t i = 0; i < recipe.children.size(); ++i) {
            node->mChildren[i] = buildNode(recipe.children[i]);
            // Each child is linked back to its parent, since Assimp walks the tree in both
            // directions.
            node->mChildren[i]->mParent = node;
        }
    }
    return node;
}

template <class T, class Recipe, class Build>
T** buildArray(const std::vector<Recipe>& recipes, Build build)
{
    // An empty vector still gets a valid zero-length array.
    T** items = new T*[recipes.size()];
    for (size_t i = 0; i < recipes.size(); ++i)
        items[i] = build(recipes[i]);
    return items;
}

} // namespace

MeshRecipe texturedSquare()
{
    MeshRecipe mesh;
    // A unit square in the z = 0 plane, split into two triangles along the 0 to 2 diagonal, with
    // uvs equal to the positions.
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.uvs = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.faces = {{0, 1, 2}, {0, 2, 3}};
    return mesh;
}

SceneRecipe squareScene(const MaterialRecipe& material)
{
    SceneRecipe recipe;
    recipe.meshes = {texturedSquare()};
    // The root node draws the scene's only mesh.
    recipe.root.meshes = {0};
    recipe.materials = {material};
    return recipe;
}

std::unique_ptr<aiScene> buildScene(const SceneRecipe& recipe)
{
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = buildNode(recipe.root);
    scene->mNumMeshes = unsigned(recipe.meshes.size());
    scene->mMeshes = buildArray<aiMesh>(recipe.meshes, buildMesh);
    scene->mNumMaterials = unsigned(recipe.materials.size());
    scene->mMaterials = buildArray<aiMaterial>(recipe.materials, buildMaterial);
    scene->mNumTextures = unsigned(recipe.embeddedPngs.size());
    // With no embedded PNGs, mTextures stays null while the count is 0.
    if (!recipe.embeddedPngs.empty())
        scene->mTextures = buildArray<aiTexture>(recipe.embeddedPngs, buildEmbeddedPng);
    return scene;
}

std::string exportScene(const SceneRecipe& recipe, const std::string& path)
{
    std::unique_ptr<aiScene> scene = buildScene(recipe);
    Assimp::Exporter exporter;
    // Returns the exporter's message on failure and an empty string on success, so callers test
    // for emptiness.
    if (exporter.Export(scene.get(), "fbxa", path) != aiReturn_SUCCESS)
        return exporter.GetErrorString();
    return {};
}

std::string freshFolder(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "fbx-tests" / name;
    // Anything left from an earlier run under that name is removed first, so every call returns an
    // empty folder.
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

std::string pngBytes(const osg::Vec3ub& left, const osg::Vec3ub& right)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    // A 4 by 2 RGB image: columns 0 and 1 take the left colour and columns 2 and 3 the right.
    image->allocateImage(4, 2, 1, GL_RGB, GL_UNSIGNED_BYTE);
    for (int row = 0; row < image->t(); ++row)
        for (int column = 0; column < image->s(); ++column) {
            const osg::Vec3ub& colour = column < image->s() / 2 ? left : right;
            std::copy(colour.ptr(), colour.ptr() + 3, image->data(column, row));
        }
    std::ostringstream out;
    osgDB::ReaderWriter* png = osgDB::Registry::instance()->getReaderWriterForExtension("png");
    png->writeImage(*image, out);
    // Bytes after the image's end are ignored by PNG readers; a size that is a multiple of
    // three gives base64 without padding.
    std::string bytes = out.str();
    // Rounds the size up to a multiple of three with zero bytes: 70 becomes 72, while 69 is left
    // unchanged.
    bytes.resize((bytes.size() + 2) / 3 * 3, '\0');
    return bytes;
}

std::string pngBytes(const osg::Vec3ub& colour)
{
    return pngBytes(colour, colour);
}

} // namespace FbxFixtures
