#pragma once

#include <assimp/scene.h>
#include <osg/Vec3ub>

#include <memory>
#include <string>
#include <vector>

// Small scenes built in memory and written as FBX files by Assimp's own exporter, so that the
// reader is tested on files it did not write.
namespace FbxFixtures {

struct MeshRecipe
{
    std::vector<aiVector3D> positions;
    std::vector<std::vector<unsigned>> faces;
    std::vector<aiVector3D> uvs;
    std::vector<aiColor4D> colours;
    unsigned material = 0;
};

struct MaterialRecipe
{
    std::string name = "material";
    aiColor3D diffuse{0.8f, 0.8f, 0.8f};
    aiColor3D ambient{0.0f, 0.0f, 0.0f};
    aiColor3D specular{0.0f, 0.0f, 0.0f};
    float shininess = 0.0f;
    float opacity = 1.0f;
    bool twoSided = false;
    std::string diffuseTexture; // a file name, or "*0" for the first embedded texture
};

struct NodeRecipe
{
    std::string name;
    aiMatrix4x4 transform;
    std::vector<unsigned> meshes;
    std::vector<NodeRecipe> children;
};

struct SceneRecipe
{
    NodeRecipe root{"root", aiMatrix4x4(), {}, {}};
    std::vector<MeshRecipe> meshes;
    std::vector<MaterialRecipe> materials{MaterialRecipe()};
    std::vector<std::string> embeddedPngs; // file contents
};

// A unit square in the XY plane, two triangles, with texture coordinates.
MeshRecipe texturedSquare();

// The square placed once at the root, with the given material.
SceneRecipe squareScene(const MaterialRecipe& material = MaterialRecipe());

std::unique_ptr<aiScene> buildScene(const SceneRecipe& recipe);

// Writes the scene with Assimp's exporter as ASCII FBX (its binary files are unreadable to
// its own reader); returns the exporter's error, empty on success.
std::string exportScene(const SceneRecipe& recipe, const std::string& path);

// A fresh empty folder for one test's files.
std::string freshFolder(const std::string& name);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

// A small PNG, a 4x2 image whose left and right halves have the given colours, encoded by
// OSG's png plug-in.
std::string pngBytes(const osg::Vec3ub& left, const osg::Vec3ub& right);
std::string pngBytes(const osg::Vec3ub& colour);

} // namespace FbxFixtures
