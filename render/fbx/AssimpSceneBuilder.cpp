/*
 * Converts an OSG scene graph into an Assimp scene for export. As a node visitor it mirrors each
 * visited node as a pending node holding its local matrix. It turns each geometry with a
 * three-component vertex array into an Assimp mesh indexed from its pending node. Each state set
 * with a material or texture gets one shared Assimp material, and the material in force is
 * inherited down the tree and restored on the way back up. takeScene then builds the aiNode tree
 * and hands the meshes and materials over to the scene.
 */
#include "render/fbx/AssimpSceneBuilder.h"

#include <assimp/material.h>
#include <assimp/scene.h>
#include <osg/Geometry>
#include <osg/Material>
#include <osg/TemplatePrimitiveIndexFunctor>
#include <osg/Texture>
#include <osg/Transform>

#include <algorithm>

// A node of the tree being built: its mesh indices point into meshes_, and its children own their
// subtrees until finish copies them into aiNodes.
struct AssimpSceneBuilder::PendingNode
{
    std::string name;
    osg::Matrixd matrix;
    std::vector<unsigned> meshes;
    std::vector<std::unique_ptr<PendingNode>> children;
};

namespace {

aiMatrix4x4 toAssimp(const osg::Matrixd& m)
{
    // OSG's matrices act on row vectors, Assimp's on column vectors.
    return aiMatrix4x4(ai_real(m(0, 0)), ai_real(m(1, 0)), ai_real(m(2, 0)), ai_real(m(3, 0)),
                       ai_real(m(0, 1)), ai_real(m(1, 1)), ai_real(m(2, 1)), ai_real(m(3, 1)),
                       ai_real(m(0, 2)), ai_real(m(1, 2)), ai_real(m(2, 2)), ai_real(m(3, 2)),
                       ai_real(m(0, 3)), ai_real(m(1, 3)), ai_real(m(2, 3)), ai_real(m(3, 3)));
}

// Gathers the faces of every primitive set, whatever its mode, as points, lines and triangles.
struct FaceCollector
{
    std::vector<std::vector<unsigned>> faces;

    // TemplatePrimitiveIndexFunctor calls these with the indices of each point, line and triangle,
    // with strips and fans already broken up.
    void operator()(unsigned a) { faces.push_back({a}); }
    void operator()(unsigned a, unsigned b) { faces.push_back({a, b}); }
    void operator()(unsigned a, unsigned b, unsigned c) { faces.push_back({a, b, c}); }
    // Quads and quad strips arrive as four indices and are split along the a–c diagonal, so
    // 0,1,2,3 gives 0,1,2 and 0,2,3.
    void operator()(unsigned a, unsigned b, unsigned c, unsigned d)
    {
        faces.push_back({a, b, c});
        faces.push_back({a, c, d});
    }
};

template <class Array>
const Array* perVertex(const osg::Array* array, unsigned vertexCount)
{
    // An attribute is used only when its type matches, it is bound per vertex and it has exactly
    // one entry per vertex; anything else is left out of the mesh rather than misread.
    const Array* typed = dynamic_cast<const Array*>(array);
    if (!typed || typed->getBinding() != osg::Array::BIND_PER_VERTEX || typed->size() != vertexCount)
        return nullptr;
    return typed;
}

template <class Vec>
ai_real component(const Vec& v, unsigned i)
{
    // Components past the vector's size read as zero, so a texture coordinate (u, v) becomes (u,
    // v, 0).
    return i < Vec::num_components ? ai_real(v[i]) : ai_real(0);
}

template <class Vec>
aiVector3D* vectors(const std::vector<Vec>& values)
{
    // The array is allocated with new[] for the aiMesh, which frees it when destroyed.
    auto* out = new aiVector3D[values.size()];
    for (size_t i = 0; i < values.size(); ++i)
        out[i] = aiVector3D(component(values[i], 0), component(values[i], 1), component(values[i], 2));
    return out;
}

bool setVertices(aiMesh& mesh, const osg::Array* array)
{
    // Only single- or double-precision three-component vertex arrays are taken; any other vertex
    // array makes the caller drop the geometry.
    if (auto* single = dynamic_cast<const osg::Vec3Array*>(array))
        mesh.mVertices = vectors(single->asVector());
    else if (auto* twice = dynamic_cast<const osg::Vec3dArray*>(array))
        mesh.mVertices = vectors(twice->asVector());
    else
        return false;
    mesh.mNumVertices = array->getNumElements();
    return true;
}

void setAttributes(aiMesh& mesh, const osg::Geometry& geometry)
{
    const unsigned count = mesh.mNumVertices;
    // Normals must be single precision; a Vec3dArray of normals is skipped.
    if (auto* normals = perVertex<osg::Vec3Array>(geometry.getNormalArray(), count))
        mesh.mNormals = vectors(normals->asVector());
    if (auto* uvs = perVertex<osg::Vec2Array>(geometry.getTexCoordArray(0), count)) {
        mesh.mTextureCoords[0] = vectors(uvs->asVector());
        // Two components tell readers to use only u and v of the stored vectors.
        mesh.mNumUVComponents[0] = 2;
    }
    if (auto* colours = perVertex<osg::Vec4Array>(geometry.getColorArray(), count)) {
        // Vertex colours keep their alpha, unlike material colours.
        mesh.mColors[0] = new aiColor4D[count];
        for (unsigned i = 0; i < count; ++i) {
            const osg::Vec4& c = (*colours)[i];
            mesh.mColors[0][i] = aiColor4D(c.r(), c.g(), c.b(), c.a());
        }
    }
}

void setFaces(aiMesh& mesh, const osg::Geometry& geometry)
{
    osg::TemplatePrimitiveIndexFunctor<FaceCollector> collector;
    for (unsigned i = 0; i < geometry.getNumPrimitiveSets(); ++i)
        geometry.getPrimitiveSet(i)->accept(collector);
    auto& faces = collector.faces;
    const unsigned vertexCount = mesh.mNumVertices;
    // Faces that name an index at or past the vertex count are dropped so that no face points
    // outside mVertices; with three vertices, triangle 0,1,3 goes.
    faces.erase(std::remove_if(faces.begin(), faces.end(),
                               [vertexCount](const std::vector<unsigned>& face) {
                                   return std::any_of(face.begin(), face.end(),
                                                      [vertexCount](unsigned i) { return i >= vertexCount; });
                               }),
                faces.end());
    mesh.mNumFaces = unsigned(faces.size());
    mesh.mFaces = new aiFace[faces.size()];
    for (size_t f = 0; f < faces.size(); ++f) {
        aiFace& face = mesh.mFaces[f];
        face.mNumIndices = unsigned(faces[f].size());
        face.mIndices = new unsigned[face.mNumIndices];
        std::copy(faces[f].begin(), faces[f].end(), face.mIndices);
        // The primitive types accumulate, so a geometry with both lines and triangles flags both.
        mesh.mPrimitiveTypes |= face.mNumIndices == 1   ? aiPrimitiveType_POINT
                                : face.mNumIndices == 2 ? aiPrimitiveType_LINE
                                                        : aiPrimitiveType_TRIANGLE;
    }
}

void addColour(aiMaterial& material, const osg::Vec4& c, const char* key, unsigned type, unsigned index)
{
    // Only three components are stored, so the alpha is dropped here; convertMaterial writes
    // opacity separately.
    const aiColor3D colour(c.r(), c.g(), c.b());
    material.AddProperty(&colour, 1, key, type, index);
}

std::unique_ptr<aiMaterial> defaultMaterial()
{
    auto material = std::make_unique<aiMaterial>();
    const aiString name("default");
    // The constructor puts one of these at index 0 of the materials.
    material->AddProperty(&name, AI_MATKEY_NAME);
    return material;
}

std::unique_ptr<aiMaterial> convertMaterial(const osg::StateSet& stateSet)
{
    std::unique_ptr<aiMaterial> material = defaultMaterial();
    // A named state set's name is added under the same key, in place of "default".
    if (!stateSet.getName().empty()) {
        const aiString name(stateSet.getName());
        material->AddProperty(&name, AI_MATKEY_NAME);
    }
    if (auto* m = dynamic_cast<const osg::Material*>(stateSet.getAttribute(osg::StateAttribute::MATERIAL))) {
        // Only the front-face values are exported.
        const osg::Material::Face front = osg::Material::FRONT;
        addColour(*material, m->getDiffuse(front), AI_MATKEY_COLOR_DIFFUSE);
        addColour(*material, m->getAmbient(front), AI_MATKEY_COLOR_AMBIENT);
        addColour(*material, m->getSpecular(front), AI_MATKEY_COLOR_SPECULAR);
        addColour(*material, m->getEmission(front), AI_MATKEY_COLOR_EMISSIVE);
        const float shininess = m->getShininess(front);
        // Opacity comes from the diffuse alpha.
        const float opacity = m->getDiffuse(front).a();
        material->AddProperty(&shininess, 1, AI_MATKEY_SHININESS);
        material->AddProperty(&opacity, 1, AI_MATKEY_OPACITY);
    }
    const auto* texture =
        dynamic_cast<const osg::Texture*>(stateSet.getTextureAttribute(0, osg::StateAttribute::TEXTURE));
    // Only the first image of unit 0 is looked at, and it becomes the diffuse texture only when it
    // has a file name; the image data itself is not written.
    if (texture && texture->getImage(0) && !texture->getImage(0)->getFileName().empty()) {
        const aiString file(texture->getImage(0)->getFileName());
        material->AddProperty(&file, AI_MATKEY_TEXTURE_DIFFUSE(0));
    }
    return material;
}

} // namespace

AssimpSceneBuilder::AssimpSceneBuilder()
    : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN)
    , root_(std::make_unique<PendingNode>())
    , current_(root_.get())
{
    // The root holds no placement of its own; takeScene puts the content one level below it.
    root_->name = "root";
    materials_.push_back(defaultMaterial());
}

AssimpSceneBuilder::~AssimpSceneBuilder() = default;

void AssimpSceneBuilder::apply(osg::Node& node)
{
    // Plain nodes become pending nodes with an identity matrix, so group structure and names
    // survive.
    traverseAsNode(node, osg::Matrixd());
}

void AssimpSceneBuilder::apply(osg::Transform& transform)
{
    osg::Matrixd local;
    // Starting from identity, the transform folds in only its own matrix, which gives its matrix
    // relative to its parent.
    transform.computeLocalToWorldMatrix(local, this);
    traverseAsNode(transform, local);
}

// Drawables that are not geometry export nothing.
void AssimpSceneBuilder::apply(osg::Drawable&)
{
}

void AssimpSceneBuilder::apply(osg::Geometry& geometry)
{
    auto mesh = std::make_unique<aiMesh>();
    if (!setVertices(*mesh, geometry.getVertexArray()))
        return;
    setAttributes(*mesh, geometry);
    setFaces(*mesh, geometry);
    // A geometry whose vertices can't be taken, or that has no face left, adds no mesh, and the
    // unique_ptr frees what was built.
    if (mesh->mNumFaces == 0)
        return;
    mesh->mName = geometry.getName();
    // A geometry's own state set wins when it carries a material or texture; otherwise the
    // geometry keeps the material inherited from its ancestors.
    mesh->mMaterialIndex = geometry.getStateSet() ? materialFor(*geometry.getStateSet()) : currentMaterial_;
    // The index recorded is the position the mesh is about to take in meshes_.
    current_->meshes.push_back(unsigned(meshes_.size()));
    meshes_.push_back(std::move(mesh));
}

void AssimpSceneBuilder::traverseAsNode(osg::Node& node, const osg::Matrixd& local)
{
    auto pending = std::make_unique<PendingNode>();
    pending->name = node.getName();
    pending->matrix = local;
    PendingNode* parent = current_;
    // The parent's material is saved so that a state set on this node affects only its own
    // subtree.
    const unsigned parentMaterial = currentMaterial_;
    current_ = pending.get();
    // The child is linked before traversal, so its place among its siblings follows the visiting
    // order.
    parent->children.push_back(std::move(pending));
    if (node.getStateSet())
        currentMaterial_ = materialFor(*node.getStateSet());
    traverse(node);
    current_ = parent;
    currentMaterial_ = parentMaterial;
}

unsigned AssimpSceneBuilder::materialFor(const osg::StateSet& stateSet)
{
    // A state set with neither a material nor a unit-0 texture adds no material and passes on the
    // current one.
    const bool hasMaterial = stateSet.getAttribute(osg::StateAttribute::MATERIAL) ||
                             stateSet.getTextureAttribute(0, osg::StateAttribute::TEXTURE);
    if (!hasMaterial)
        return currentMaterial_;
    // Materials are shared by state set address, so two geometries on one state set get one
    // material.
    auto known = materialIndices_.find(&stateSet);
    if (known != materialIndices_.end())
        return known->second;
    const unsigned index = unsigned(materials_.size());
    materials_.push_back(convertMaterial(stateSet));
    materialIndices_[&stateSet] = index;
    return index;
}

aiNode* AssimpSceneBuilder::finish(PendingNode& pending)
{
    auto* node = new aiNode(pending.name);
    node->mTransformation = toAssimp(pending.matrix);
    node->mNumMeshes = unsigned(pending.meshes.size());
    // Assimp's arrays stay null when a node has no meshes or no children.
    if (!pending.meshes.empty()) {
        node->mMeshes = new unsigned[pending.meshes.size()];
        std::copy(pending.meshes.begin(), pending.meshes.end(), node->mMeshes);
    }
    node->mNumChildren = unsigned(pending.children.size());
    if (!pending.children.empty()) {
        node->mChildren = new aiNode*[pending.children.size()];
        for (size_t i = 0; i < pending.children.size(); ++i) {
            node->mChildren[i] = finish(*pending.children[i]);
            // Children are finished depth first and pointed back at their parent.
            node->mChildren[i]->mParent = node;
        }
    }
    return node;
}

std::unique_ptr<aiScene> AssimpSceneBuilder::takeScene(const osg::Matrixd& rootTransform)
{
    auto scene = std::make_unique<aiScene>();
    // Exporters write the root node without its matrix, so the placement goes one level down.
    auto placed = std::make_unique<PendingNode>();
    placed->name = "scene";
    placed->matrix = rootTransform;
    // The root's content moves under the placed node, leaving the root with that single child.
    placed->meshes = std::move(root_->meshes);
    placed->children = std::move(root_->children);
    root_->meshes.clear();
    root_->children.clear();
    root_->children.push_back(std::move(placed));
    scene->mRootNode = finish(*root_);
    scene->mNumMeshes = unsigned(meshes_.size());
    scene->mMeshes = new aiMesh*[meshes_.size()];
    // Ownership of every mesh and material passes to the scene.
    for (size_t i = 0; i < meshes_.size(); ++i)
        scene->mMeshes[i] = meshes_[i].release();
    scene->mNumMaterials = unsigned(materials_.size());
    scene->mMaterials = new aiMaterial*[materials_.size()];
    for (size_t i = 0; i < materials_.size(); ++i)
        scene->mMaterials[i] = materials_[i].release();
    // The builder's lists are emptied, the default material included.
    meshes_.clear();
    materials_.clear();
    return scene;
}
