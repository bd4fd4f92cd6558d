/*
 * Converts an imported Assimp scene into an OSG graph. build wraps everything in a root transform
 * taken from the file's axis system, then convertNode walks the node tree recursively. Each node
 * gets a transform from its own matrix and, when it has meshes, a geode holding their geometries.
 * geometryFor caches converted meshes by index in geometries_, so a mesh placed by several nodes
 * is built once. convertMesh copies the per-vertex arrays, groups faces by corner count and takes
 * a state set from materials_ keyed on the material index and on whether the mesh has vertex
 * colours.
 */
#include "render/fbx/OsgSceneBuilder.h"

#include "render/fbx/FbxAxisSystem.h"

#include <assimp/scene.h>
#include <osg/Geode>
#include <osg/PrimitiveSet>

#include <algorithm>

namespace {

// Reading Assimp's columns as OSG's rows moves the translation from a4, b4 and c4 into elements 12
// to 14, where OSG keeps it.
osg::Matrixd toOsg(const aiMatrix4x4& m)
{
    // Assimp's matrices act on column vectors, OSG's on row vectors.
    return osg::Matrixd(m.a1, m.b1, m.c1, m.d1, m.a2, m.b2, m.c2, m.d2, m.a3, m.b3, m.c3, m.d3, m.a4, m.b4,
                        m.c4, m.d4);
}

// Copies component by component into a new float array of the same length; a count of zero gives
// an empty array.
osg::ref_ptr<osg::Vec3Array> vec3Array(const aiVector3D* values, unsigned count)
{
    osg::ref_ptr<osg::Vec3Array> array = new osg::Vec3Array(count);
    for (unsigned i = 0; i < count; ++i)
        (*array)[i].set(values[i].x, values[i].y, values[i].z);
    return array;
}

// Assimp keeps texture coordinates as three components; only x and y are kept here.
osg::ref_ptr<osg::Vec2Array> uvArray(const aiVector3D* values, unsigned count)
{
    osg::ref_ptr<osg::Vec2Array> array = new osg::Vec2Array(count);
    for (unsigned i = 0; i < count; ++i)
        (*array)[i].set(values[i].x, values[i].y);
    return array;
}

osg::ref_ptr<osg::Vec4Array> colourArray(const aiColor4D* values, unsigned count)
{
    osg::ref_ptr<osg::Vec4Array> array = new osg::Vec4Array(count);
    for (unsigned i = 0; i < count; ++i)
        (*array)[i].set(values[i].r, values[i].g, values[i].b, values[i].a);
    return array;
}

// Only counts of 1 to 3 reach this from addPrimitives, so the default stands for triangles.
GLenum drawMode(unsigned cornerCount)
{
    switch (cornerCount) {
    case 1: return GL_POINTS;
    case 2: return GL_LINES;
    default: return GL_TRIANGLES;
    }
}

// Faces are points, lines or triangles after import; each kind gets one index list.
void addPrimitives(osg::Geometry& geometry, const aiMesh& mesh)
{
    // Slot is corner count minus one: points in 0, lines in 1, triangles in 2.
    osg::ref_ptr<osg::DrawElementsUInt> lists[3];
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        // Faces with no corners, with more than three, or with any index past the last vertex are
        // dropped, so drawing never reads outside the vertex array.
        if (face.mNumIndices < 1 || face.mNumIndices > 3 ||
            std::any_of(face.mIndices, face.mIndices + face.mNumIndices,
                        [&mesh](unsigned index) { return index >= mesh.mNumVertices; }))
            continue;
        // A reference, so creating the list below stores it in its slot.
        osg::ref_ptr<osg::DrawElementsUInt>& list = lists[face.mNumIndices - 1];
        // Lists are made only on first use, so a kind of face the mesh lacks adds no empty
        // primitive set.
        if (!list)
            list = new osg::DrawElementsUInt(drawMode(face.mNumIndices));
        list->insert(list->end(), face.mIndices, face.mIndices + face.mNumIndices);
    }
    // Added in slot order: points, then lines, then triangles.
    for (const osg::ref_ptr<osg::DrawElementsUInt>& list : lists)
        if (list)
            geometry.addPrimitiveSet(list);
}

} // namespace

OsgSceneBuilder::OsgSceneBuilder(const aiScene& scene, const osgDB::Options* options)
    : scene_(scene)
    , materials_(scene, options)
    , geometries_(scene.mNumMeshes)
{
}

osg::ref_ptr<osg::Node> OsgSceneBuilder::build()
{
    // A scene without a root node yields just this transform with no children.
    osg::ref_ptr<osg::MatrixTransform> root = new osg::MatrixTransform(FbxAxisSystem::of(scene_).toViewer());
    if (scene_.mRootNode)
        root->addChild(convertNode(*scene_.mRootNode));
    return root;
}

osg::ref_ptr<osg::MatrixTransform> OsgSceneBuilder::convertNode(const aiNode& node)
{
    osg::ref_ptr<osg::MatrixTransform> transform = new osg::MatrixTransform(toOsg(node.mTransformation));
    transform->setName(node.mName.C_Str());
    // Meshes that geometryFor rejects are left out; the geode is still added, possibly empty.
    if (node.mNumMeshes > 0) {
        osg::ref_ptr<osg::Geode> geode = new osg::Geode();
        for (unsigned i = 0; i < node.mNumMeshes; ++i)
            if (osg::ref_ptr<osg::Geometry> geometry = geometryFor(node.mMeshes[i]))
                geode->addDrawable(geometry);
        transform->addChild(geode);
    }
    // Null children are skipped rather than dereferenced.
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        if (node.mChildren[i])
            transform->addChild(convertNode(*node.mChildren[i]));
    return transform;
}

osg::ref_ptr<osg::Geometry> OsgSceneBuilder::geometryFor(unsigned meshIndex)
{
    // A bad index or null mesh gives nullptr, which convertNode leaves out.
    if (meshIndex >= scene_.mNumMeshes || !scene_.mMeshes[meshIndex])
        return nullptr;
    // geometries_ was sized to mNumMeshes in the constructor, so the index checked above is in
    // range.
    osg::ref_ptr<osg::Geometry>& geometry = geometries_[meshIndex];
    if (!geometry)
        geometry = convertMesh(*scene_.mMeshes[meshIndex]);
    return geometry;
}

osg::ref_ptr<osg::Geometry> OsgSceneBuilder::convertMesh(const aiMesh& mesh)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry();
    geometry->setName(mesh.mName.C_Str());
    // Every per-vertex array below has mNumVertices entries, matching this vertex array.
    geometry->setVertexArray(vec3Array(mesh.mVertices, mesh.mNumVertices));
    if (mesh.HasNormals())
        geometry->setNormalArray(vec3Array(mesh.mNormals, mesh.mNumVertices), osg::Array::BIND_PER_VERTEX);
    // Units are taken from 0 upwards and the loop stops at the first unit without coordinates.
    for (unsigned unit = 0; mesh.HasTextureCoords(unit); ++unit)
        geometry->setTexCoordArray(unit, uvArray(mesh.mTextureCoords[unit], mesh.mNumVertices),
                                   osg::Array::BIND_PER_VERTEX);
    // Only the first colour set is used, and its presence also picks the state set variant.
    const bool vertexColours = mesh.HasVertexColors(0);
    if (vertexColours)
        geometry->setColorArray(colourArray(mesh.mColors[0], mesh.mNumVertices), osg::Array::BIND_PER_VERTEX);
    addPrimitives(*geometry, mesh);
    geometry->setStateSet(materials_.stateSetFor(mesh.mMaterialIndex, vertexColours));
    return geometry;
}
