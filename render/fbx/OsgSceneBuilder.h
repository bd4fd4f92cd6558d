#pragma once

#include "render/fbx/OsgMaterialBuilder.h"

#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/Node>
#include <osg/ref_ptr>
#include <osgDB/Options>

#include <vector>

struct aiMesh;
struct aiNode;
struct aiScene;

// Turns an imported scene into an OSG graph: one MatrixTransform per node of the file, one
// Geometry per mesh (shared where several nodes place the same mesh), and a root transform
// that stands the model upright in metres.
class OsgSceneBuilder
{
public:
    OsgSceneBuilder(const aiScene& scene, const osgDB::Options* options);

    osg::ref_ptr<osg::Node> build();

private:
    osg::ref_ptr<osg::MatrixTransform> convertNode(const aiNode& node);
    osg::ref_ptr<osg::Geometry> geometryFor(unsigned meshIndex);
    osg::ref_ptr<osg::Geometry> convertMesh(const aiMesh& mesh);

    const aiScene& scene_;
    OsgMaterialBuilder materials_;
    std::vector<osg::ref_ptr<osg::Geometry>> geometries_;
};
