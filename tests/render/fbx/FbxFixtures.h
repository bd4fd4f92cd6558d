#pragma once

#include <assimp/scene.h>

#include <memory>
#include <string>
#include <vector>

// Small scenes built in memory and written as FBX files by Assimp's own exporter, so that the
// reader is tested on files it did not write.
namespace FbxFixtures {

struct MeshSpec
{
    std::vector<aiVector3D> positions;
    std::vector<std::vector<unsigned>> faces;
    std::vector<aiVector3D> uvs;
    std::vector<aiColor4D> colours;
    unsigned material = 0;
};

struct MaterialSpec
{
    std::string name = "material";
    aiColor3D diffuse{0.8f, 0.8f, 0.8f};
    float opacity = 1.0f;
    bool twoSided = false;
    std::string diffuseTexture; // a file name, or "*0" for the first embedded texture
};

struct NodeSpec
{
    std::string name;
    aiMatrix4x4 transform;
    std::vector<unsigned> meshes;
    std::vector<NodeSpec> children;
};

struct SceneSpec
{
    NodeSpec root{"root", aiMatrix4x4(), {}, {}};
    std::vector<MeshSpec> meshes;
    std::vector<MaterialSpec> materials{MaterialSpec()};
    std::vector<std::string> embeddedPngs; // file contents
};

// A unit square in the XY plane, two triangles, with texture coordinates.
MeshSpec texturedSquare();

std::unique_ptr<aiScene> buildScene(const SceneSpec& spec);

// Writes the scene with Assimp's exporter as ASCII FBX (its binary files are unreadable to
// its own reader); returns the exporter's error, empty on success.
std::string exportScene(const SceneSpec& spec, const std::string& path);

// A fresh empty folder for one test's files.
std::string freshFolder(const std::string& name);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

// A small PNG (a 4x2 image of the given colour) encoded by OSG's png plug-in.
std::string pngBytes(unsigned char r, unsigned char g, unsigned char b);

} // namespace FbxFixtures
