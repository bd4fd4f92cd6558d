#pragma once

#include <assimp/matrix4x4.h>
#include <osg/Matrixd>
#include <osg/NodeVisitor>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct aiMaterial;
struct aiMesh;
struct aiNode;
struct aiScene;

namespace osg {
class StateSet;
}

// Collects an OSG graph into a scene for Assimp's exporters: every group or transform becomes
// a node with its local matrix, every Geometry a mesh of points, lines and triangles with its
// normals, first texture coordinates and vertex colours, and the nearest osg::Material and
// texture above it a material. Other drawables have no mesh form and are left out.
class AssimpSceneBuilder : public osg::NodeVisitor
{
public:
    AssimpSceneBuilder();
    ~AssimpSceneBuilder() override;

    void apply(osg::Node& node) override;
    void apply(osg::Transform& transform) override;
    void apply(osg::Drawable& drawable) override;
    void apply(osg::Geometry& geometry) override;

    // The collected scene, its root placed by rootTransform (the target's axes and unit).
    std::unique_ptr<aiScene> takeScene(const osg::Matrixd& rootTransform);

private:
    struct PendingNode;

    void traverseAsNode(osg::Node& node, const osg::Matrixd& local);
    unsigned materialFor(const osg::StateSet& stateSet);
    static aiNode* finish(PendingNode& pending);

    std::unique_ptr<PendingNode> root_;
    PendingNode* current_ = nullptr;
    unsigned currentMaterial_ = 0;
    std::vector<std::unique_ptr<aiMesh>> meshes_;
    std::vector<std::unique_ptr<aiMaterial>> materials_;
    std::map<const osg::StateSet*, unsigned> materialIndices_;
};
