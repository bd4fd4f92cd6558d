/*
 * Tests the FBX module end to end through the OSG registry. Each test builds a small scene recipe,
 * has the fixtures write it as FBX with Assimp's exporter (sometimes editing the text afterwards),
 * reads it back as an OSG graph and checks what the graph carries. drawnGeometries collects every
 * geometry with its accumulated local-to-world matrix, and vertexCount, elementCount, worldVertex
 * and worldBounds measure those pairs in world space. The write tests go the other way, building
 * graphs with flatBox and strip and comparing counts and bounds with what reads back. Tests that
 * write files each get their own folder from freshFolder, and the last test draws through an
 * off-screen pbuffer, which needs a display.
 */
#include "tests/render/fbx/FbxFixtures.h"

#include <gtest/gtest.h>
#include <osg/BlendFunc>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/LightModel>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/TemplatePrimitiveIndexFunctor>
#include <osg/Texture2D>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>
#include <osgViewer/Viewer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace FbxFixtures;

namespace {

// The test program links the rendering library, which loads the module in its slot at load
// and reads every model through the registry in a reader process of its own, as in the viewer:
// what the module's graphs carry must come through that too.
class FbxModule : public ::testing::Test
{
protected:
    // Returns the registry's reader/writer for the lowercase extension; tests call it directly
    // when they need the exact ReadResult or WriteResult status rather than just a node.
    static osgDB::ReaderWriter& reader()
    {
        osgDB::ReaderWriter* rw = osgDB::Registry::instance()->getReaderWriterForExtension("fbx");
        EXPECT_NE(rw, nullptr);
        return *rw;
    }
};

// Pairs a geometry with the matrix that carries its vertices into world coordinates; one geometry
// appears in several entries when several transforms lead to it.
struct DrawnGeometry
{
    osg::ref_ptr<osg::Geometry> geometry;
    // Product of every transform on the node path above the geometry, in OSG's row-vector order.
    osg::Matrixd toWorld;
};

// Returns one entry per path to a geometry, in traversal order, so a geometry shared by two
// parents is counted once per placement, not once overall.
std::vector<DrawnGeometry> drawnGeometries(osg::Node& scene)
{
    struct Collector : osg::NodeVisitor
    {
        Collector()
            : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN)
        {
        }
        void apply(osg::Geometry& geometry) override
        {
            // getNodePath runs from the node the traversal started at, so the matrix includes only
            // transforms inside the graph passed in.
            found.push_back({&geometry, osg::computeLocalToWorld(getNodePath())});
        }
        std::vector<DrawnGeometry> found;
    } collector;
    scene.accept(collector);
    return collector.found;
}

// Expects a vertex array to be set; it counts vertices, not indices.
unsigned vertexCount(const osg::Geometry& geometry)
{
    return geometry.getVertexArray()->getNumElements();
}

// Sums getNumIndices over the primitive sets drawn in exactly this mode and divides by the corners
// of one element: a GL_TRIANGLES set of six indices counts as two. Strips, fans and other modes
// are skipped, so triangleCount is the one to use when the primitive kind may vary.
unsigned elementCount(const osg::Geometry& geometry, GLenum mode, unsigned cornersPerElement)
{
    unsigned count = 0;
    for (unsigned i = 0; i < geometry.getNumPrimitiveSets(); ++i)
        if (geometry.getPrimitiveSet(i)->getMode() == mode)
            count += geometry.getPrimitiveSet(i)->getNumIndices() / cornersPerElement;
    return count;
}

// The static_cast expects an osg::Vec3Array and does not check; the vector on the left applies
// toWorld in OSG's row-vector convention.
osg::Vec3 worldVertex(const DrawnGeometry& drawn, unsigned index)
{
    const auto& vertices = static_cast<const osg::Vec3Array&>(*drawn.geometry->getVertexArray());
    return vertices[index] * drawn.toWorld;
}

// Box of every transformed vertex, so scalings and rotations along the path show in its corners; a
// geometry without vertices leaves the box invalid.
osg::BoundingBox worldBounds(const DrawnGeometry& drawn)
{
    osg::BoundingBox box;
    for (unsigned i = 0; i < vertexCount(*drawn.geometry); ++i)
        box.expandBy(worldVertex(drawn, i));
    return box;
}

// Compares each axis within 1e-4 and labels failures with what, so a mismatch names both the part
// and the axis.
void expectNear(const osg::Vec3& actual, const osg::Vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-4) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-4) << what;
    EXPECT_NEAR(actual.z(), expected.z(), 1e-4) << what;
}

// Drops alpha so colours can go through expectNear; opacity is checked on its own.
osg::Vec3 vec3(const osg::Vec4& v)
{
    return osg::Vec3(v.r(), v.g(), v.b());
}

// Records a failure naming the path when nothing reads, but still returns the null pointer, so
// callers assert before using it.
osg::ref_ptr<osg::Node> readBack(const std::string& path)
{
    osg::ref_ptr<osg::Node> node = osgDB::readRefNodeFile(path);
    EXPECT_TRUE(node.valid()) << path;
    return node;
}

} // namespace

// All three spellings must resolve to the one reader, identified by its className.
TEST_F(FbxModule, IsTheRegistrysReaderForFbxInAnyLetterCase)
{
    for (const char* extension : {"fbx", "FBX", "Fbx"}) {
        osgDB::ReaderWriter* rw = osgDB::Registry::instance()->getReaderWriterForExtension(extension);
        ASSERT_NE(rw, nullptr) << extension;
        EXPECT_STREQ(rw->className(), "FBX reader/writer");
    }
}

// Each file stands for one way a read can fail, and each must map to its own status; only the
// whole export may yield a node.
TEST_F(FbxModule, AnswersEachKindOfFailureWithItsStatus)
{
    const std::string folder = freshFolder("statuses");
    writeFile(folder + "/empty.fbx", "");
    // A directory carrying the module's extension exists yet cannot be read as a file, so it is
    // expected as a read error, not as not found.
    std::filesystem::create_directories(folder + "/folder.fbx");
    writeFile(folder + "/text.fbx", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    writeFile(folder + "/noise.fbx", std::string(4096, '\x5a'));
    const SceneRecipe square = squareScene();
    ASSERT_EQ(exportScene(square, folder + "/whole.fbx"), "");
    const std::string whole = readFile(folder + "/whole.fbx");
    // The first half of a valid export: it starts correctly and stops in the middle of its
    // structure.
    writeFile(folder + "/truncated.fbx", whole.substr(0, whole.size() / 2));
    std::string scrambled = whole;
    // Inverts the bits of every seventh byte from offset 27 on, keeping the start and corrupting
    // the body throughout; a 1000-byte file gets 139 bytes changed.
    for (size_t i = 27; i < scrambled.size(); i += 7)
        scrambled[i] = char(~scrambled[i]);
    writeFile(folder + "/scrambled.fbx", scrambled);

    struct Case
    {
        std::string file;
        osgDB::ReaderWriter::ReadResult::ReadStatus status;
    };
    // whole.obj and whole were never written, yet they expect FILE_NOT_HANDLED, not
    // FILE_NOT_FOUND: the extension is judged before the file is looked for.
    const Case cases[] = {
        {folder + "/whole.obj", osgDB::ReaderWriter::ReadResult::FILE_NOT_HANDLED},
        {folder + "/whole", osgDB::ReaderWriter::ReadResult::FILE_NOT_HANDLED},
        {folder + "/missing.fbx", osgDB::ReaderWriter::ReadResult::FILE_NOT_FOUND},
        {folder + "/empty.fbx", osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE},
        {folder + "/folder.fbx", osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE},
        {folder + "/text.fbx", osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE},
        {folder + "/noise.fbx", osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE},
        {folder + "/truncated.fbx", osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE},
        {folder + "/scrambled.fbx", osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE},
        {folder + "/whole.fbx", osgDB::ReaderWriter::ReadResult::FILE_LOADED},
    };
    for (const Case& c : cases) {
        osgDB::ReaderWriter::ReadResult result = reader().readNode(c.file, nullptr);
        EXPECT_EQ(result.status(), c.status) << c.file << ": " << result.message();
        // Every error case must also explain itself with a non-empty message.
        if (c.status == osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE)
            EXPECT_FALSE(result.message().empty()) << c.file;
        // A node may come back only with FILE_LOADED.
        EXPECT_EQ(result.validNode(), c.status == osgDB::ReaderWriter::ReadResult::FILE_LOADED) << c.file;
    }
}

// Only the bare name is passed, so the read succeeds only if osgDB finds the file through the
// database path list in the options, with its extension in upper case.
TEST_F(FbxModule, FindsTheFileOnTheDataPathAndAnyLetterCase)
{
    const std::string folder = freshFolder("data-path");
    const SceneRecipe square = squareScene();
    ASSERT_EQ(exportScene(square, folder + "/Square.FBX"), "");

    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    options->getDatabasePathList().push_back(folder);
    osg::ref_ptr<osg::Node> node = osgDB::readRefNodeFile("Square.FBX", options.get());
    ASSERT_TRUE(node.valid());
    EXPECT_EQ(drawnGeometries(*node).size(), 1u);
}

// The stream overload reads the same bytes with no file name at hand, and must refuse a broken
// stream with ERROR_IN_READING_FILE.
TEST_F(FbxModule, ReadsAStreamAsAFile)
{
    const std::string folder = freshFolder("stream");
    const SceneRecipe square = squareScene();
    ASSERT_EQ(exportScene(square, folder + "/square.fbx"), "");

    std::istringstream in(readFile(folder + "/square.fbx"));
    osgDB::ReaderWriter::ReadResult result = reader().readNode(in, nullptr);
    ASSERT_TRUE(result.validNode()) << result.message();
    EXPECT_EQ(drawnGeometries(*result.getNode()).size(), 1u);

    // A short stream that starts like a binary FBX header but holds no document.
    std::istringstream garbage("Kaydara FBX Binary  \0\x1a\0 broken", std::ios::binary);
    EXPECT_EQ(reader().readNode(garbage, nullptr).status(), osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE);
}

// Every material channel gets a distinct value, so a channel read into the wrong slot shows as a
// mismatch; the texture is a one-colour 4x2 PNG written beside the model under the name the
// material gives.
TEST_F(FbxModule, ReadsAMeshWithItsMaterialAndTextureFile)
{
    const std::string folder = freshFolder("material");
    writeFile(folder + "/checker.png", pngBytes(osg::Vec3ub(200, 40, 40)));
    MaterialRecipe glass;
    glass.name = "glass";
    glass.diffuse = aiColor3D(0.2f, 0.4f, 0.6f);
    glass.ambient = aiColor3D(0.1f, 0.0f, 0.0f);
    glass.specular = aiColor3D(0.0f, 0.5f, 0.0f);
    glass.shininess = 40.0f;
    glass.opacity = 0.5f;
    glass.diffuseTexture = "checker.png";
    ASSERT_EQ(exportScene(squareScene(glass), folder + "/glass.fbx"), "");

    osg::ref_ptr<osg::Node> node = readBack(folder + "/glass.fbx");
    ASSERT_TRUE(node.valid());
    std::vector<DrawnGeometry> drawn = drawnGeometries(*node);
    ASSERT_EQ(drawn.size(), 1u);
    const osg::Geometry& square = *drawn[0].geometry;
    // The two triangles share their diagonal, so four vertices come back, each with one normal and
    // one texture coordinate.
    EXPECT_EQ(vertexCount(square), 4u);
    EXPECT_EQ(elementCount(square, GL_TRIANGLES, 3), 2u);
    ASSERT_NE(square.getNormalArray(), nullptr);
    EXPECT_EQ(square.getNormalArray()->getNumElements(), 4u);
    ASSERT_NE(square.getTexCoordArray(0), nullptr);
    EXPECT_EQ(square.getTexCoordArray(0)->getNumElements(), 4u);

    const osg::StateSet* state = square.getStateSet();
    ASSERT_NE(state, nullptr);
    // The state set carries the material's name.
    EXPECT_EQ(state->getName(), "glass");
    auto* material = dynamic_cast<const osg::Material*>(state->getAttribute(osg::StateAttribute::MATERIAL));
    ASSERT_NE(material, nullptr);
    const osg::Material::Face front = osg::Material::FRONT;
    expectNear(vec3(material->getDiffuse(front)), osg::Vec3(0.2f, 0.4f, 0.6f), "diffuse");
    expectNear(vec3(material->getAmbient(front)), osg::Vec3(0.1f, 0.0f, 0.0f), "ambient");
    expectNear(vec3(material->getSpecular(front)), osg::Vec3(0.0f, 0.5f, 0.0f), "specular");
    EXPECT_NEAR(material->getShininess(front), 40.0f, 1e-3);
    // Opacity arrives as the diffuse alpha, and below one it must bring a blend function and the
    // transparent bin.
    EXPECT_NEAR(material->getDiffuse(front).a(), 0.5f, 1e-4) << "opacity";
    EXPECT_NE(state->getAttribute(osg::StateAttribute::BLENDFUNC), nullptr);
    EXPECT_EQ(state->getRenderingHint(), osg::StateSet::TRANSPARENT_BIN);

    auto* texture = dynamic_cast<const osg::Texture2D*>(state->getTextureAttribute(0, osg::StateAttribute::TEXTURE));
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->getImage(), nullptr);
    EXPECT_EQ(texture->getImage()->s(), 4);
    EXPECT_EQ(texture->getImage()->t(), 2);
    // The first byte is the red channel of the first pixel, the 200 written above, showing the
    // file beside the model was the one loaded.
    EXPECT_EQ(texture->getImage()->data()[0], 200);
}

// The default recipe is opaque, one-sided and untextured, so none of the state the glass material
// brought may appear.
TEST_F(FbxModule, OpaqueMaterialsStayOutOfTheTransparentBin)
{
    const std::string folder = freshFolder("opaque");
    ASSERT_EQ(exportScene(squareScene(), folder + "/opaque.fbx"), "");

    osg::ref_ptr<osg::Node> node = readBack(folder + "/opaque.fbx");
    ASSERT_TRUE(node.valid());
    const osg::StateSet* state = drawnGeometries(*node).at(0).geometry->getStateSet();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getAttribute(osg::StateAttribute::BLENDFUNC), nullptr);
    EXPECT_EQ(state->getAttribute(osg::StateAttribute::LIGHTMODEL), nullptr);
    EXPECT_NE(state->getRenderingHint(), osg::StateSet::TRANSPARENT_BIN);
    EXPECT_EQ(state->getTextureAttribute(0, osg::StateAttribute::TEXTURE), nullptr);
}

// The export keeps each name as written; the reader must find the image beside the model, below it
// by relative path, or by bare file name when the stored path points elsewhere.
TEST_F(FbxModule, LooksForTextureFilesNextToTheModel)
{
    struct Case
    {
        std::string named;      // as the file names it
        std::string writtenAt;  // where the image is, below the model's folder; empty for nowhere
    };
    const Case cases[] = {
        {"plain.png", "plain.png"},
        {"textures/below.png", "textures/below.png"},
        {"C:\\Users\\artist\\textures\\foreign.png", "foreign.png"},
        {"/home/artist/elsewhere.png", "elsewhere.png"},
        {"nowhere.png", ""},
    };
    const std::string folder = freshFolder("texture-files");
    std::filesystem::create_directories(folder + "/textures");
    // One model file is rewritten for each case, so each read sees only that case's texture name.
    for (const Case& c : cases) {
        if (!c.writtenAt.empty())
            writeFile(folder + "/" + c.writtenAt, pngBytes(osg::Vec3ub(10, 20, 30)));
        MaterialRecipe material;
        material.diffuseTexture = c.named;
        ASSERT_EQ(exportScene(squareScene(material), folder + "/model.fbx"), "");

        osg::ref_ptr<osg::Node> node = readBack(folder + "/model.fbx");
        ASSERT_TRUE(node.valid()) << c.named;
        const osg::Geometry& square = *drawnGeometries(*node).at(0).geometry;
        // With no image found, the square must still read with both triangles.
        EXPECT_EQ(elementCount(square, GL_TRIANGLES, 3), 2u) << c.named;
        auto* texture =
            dynamic_cast<const osg::Texture2D*>(square.getStateSet()->getTextureAttribute(0, osg::StateAttribute::TEXTURE));
        if (c.writtenAt.empty()) {
            EXPECT_EQ(texture, nullptr) << c.named;
        } else {
            ASSERT_NE(texture, nullptr) << c.named;
            // The third byte is the blue channel of the first pixel, 30 in every image written
            // here.
            EXPECT_EQ(texture->getImage()->data()[2], 30) << c.named;
        }
        // Removing each image after its case keeps any case from passing on a file written for
        // another.
        if (!c.writtenAt.empty())
            std::filesystem::remove(folder + "/" + c.writtenAt);
    }
}

// Assimp's exporter pads every base64 block with '='; Assimp 5.2's reader decodes padded
// blocks wrongly and frees a buffer twice. Unpadded content (a size that is a multiple of
// three) reads well.
std::string withContentPadding(const std::string& fbx, const std::string& padding)
{
    // Group 1 keeps the opening of each Content string up to its first '=' or quote; the run of
    // '=' before the closing quote is replaced by padding. With empty padding, a block ending in
    // two '=' comes back ending in none; with "==", every block, padded before or not, ends in
    // exactly two.
    static const std::regex content("(Content: \"[^\"=]*)=*\"");
    return std::regex_replace(fbx, content, "$1" + padding + "\"");
}

// The material names the first embedded texture, "*0", and the scene embeds one PNG of a single
// colour.
SceneRecipe embeddedTextureScene()
{
    MaterialRecipe material;
    material.diffuseTexture = "*0";
    SceneRecipe recipe = squareScene(material);
    recipe.embeddedPngs = {pngBytes(osg::Vec3ub(7, 77, 177))};
    return recipe;
}

// The export is rewritten without padding so the read reaches the embedded image, which must
// arrive decoded as the 4x2 texture on the square.
TEST_F(FbxModule, DecodesAnEmbeddedTextureThroughTheRegistry)
{
    const std::string folder = freshFolder("embedded");
    ASSERT_EQ(exportScene(embeddedTextureScene(), folder + "/exported.fbx"), "");
    writeFile(folder + "/embedded.fbx", withContentPadding(readFile(folder + "/exported.fbx"), ""));

    osg::ref_ptr<osg::Node> node = readBack(folder + "/embedded.fbx");
    ASSERT_TRUE(node.valid());
    const osg::StateSet* state = drawnGeometries(*node).at(0).geometry->getStateSet();
    auto* texture = dynamic_cast<const osg::Texture2D*>(state->getTextureAttribute(0, osg::StateAttribute::TEXTURE));
    ASSERT_NE(texture, nullptr);
    const osg::Image& image = *texture->getImage();
    EXPECT_EQ(image.s(), 4);
    EXPECT_EQ(image.t(), 2);
    // The first three bytes match the colour the embedded PNG was made from, byte for byte.
    EXPECT_EQ(image.data()[0], 7);
    EXPECT_EQ(image.data()[1], 77);
    EXPECT_EQ(image.data()[2], 177);
}

// Files on which Assimp 5.2 itself dies: padded base64 (a double free), and two inputs found
// by fuzzing, one failing an assertion of its FBX converter and one recursing until the stack
// overflows. Read through the registry, as the viewer reads, they cost only their own read:
// the rendering library's reader process takes the fault, and the next file reads.
TEST_F(FbxModule, FilesOnWhichAssimpDiesCostOnlyTheirRead)
{
    const std::string folder = freshFolder("assimp-dies");
    ASSERT_EQ(exportScene(embeddedTextureScene(), folder + "/exported.fbx"), "");
    const std::string exported = readFile(folder + "/exported.fbx");
    writeFile(folder + "/padded-base64.fbx", withContentPadding(exported, "=="));
    writeFile(folder + "/unpadded.fbx", withContentPadding(exported, ""));

    for (const std::string& file : {folder + "/padded-base64.fbx", std::string(FBX_TEST_DATA "/converter-assertion.fbx"),
                                    std::string(FBX_TEST_DATA "/stack-overflow.fbx")}) {
        // Each of these inputs must come back as ERROR_IN_READING_FILE with "crashed" in its
        // message, while the test program keeps running.
        osgDB::ReaderWriter::ReadResult result = osgDB::Registry::instance()->readNode(file, nullptr);
        EXPECT_EQ(result.status(), osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE) << file;
        EXPECT_NE(result.message().find("crashed"), std::string::npos) << file << ": " << result.message();
    }
    // The same scene without padding then reads, so reading still works after the three crashed
    // reads.
    EXPECT_TRUE(readBack(folder + "/unpadded.fbx").valid());
}

// The arm, translated by (10, 20, 30), and its child hand, scaled by two, both place mesh 0, so
// the square is drawn twice through different matrices.
TEST_F(FbxModule, KeepsTheNodeHierarchyAndPlacesMeshesThroughItsTransforms)
{
    const std::string folder = freshFolder("hierarchy");
    SceneRecipe recipe;
    recipe.meshes = {texturedSquare()};
    NodeRecipe hand{"hand", aiMatrix4x4(), {0}, {}};
    aiMatrix4x4::Scaling(aiVector3D(2, 2, 2), hand.transform);
    NodeRecipe arm{"arm", aiMatrix4x4(), {0}, {hand}};
    aiMatrix4x4::Translation(aiVector3D(10, 20, 30), arm.transform);
    recipe.root.children = {arm};
    ASSERT_EQ(exportScene(recipe, folder + "/arm.fbx"), "");

    osg::ref_ptr<osg::Node> node = readBack(folder + "/arm.fbx");
    ASSERT_TRUE(node.valid());
    std::vector<DrawnGeometry> drawn = drawnGeometries(*node);
    ASSERT_EQ(drawn.size(), 2u);
    // Both placements share one geometry.
    EXPECT_EQ(drawn[0].geometry, drawn[1].geometry);

    // The file is Y up in centimetres: Y becomes Z, Z becomes -Y, and units become metres.
    auto viewer = [](float x, float y, float z) { return osg::Vec3(x, -z, y) * 0.01f; };
    // Sorting by radius puts the arm's 1 cm square (radius about 0.007 m) before the hand's 2 cm
    // one (about 0.014 m).
    std::vector<osg::BoundingBox> boxes = {worldBounds(drawn[0]), worldBounds(drawn[1])};
    std::sort(boxes.begin(), boxes.end(),
              [](const osg::BoundingBox& a, const osg::BoundingBox& b) { return a.radius() < b.radius(); });
    // The hand's scale doubles the square before the arm's translation, so it spans 10 to 12 where
    // the arm's spans 10 to 11; viewer(10, 20, 30) is (0.1, -0.3, 0.2) metres.
    expectNear(boxes[0]._min, viewer(10, 20, 30), "arm's square, first corner");
    expectNear(boxes[0]._max, viewer(11, 21, 30), "arm's square, far corner");
    expectNear(boxes[1]._min, viewer(10, 20, 30), "hand's square, first corner");
    expectNear(boxes[1]._max, viewer(12, 22, 30), "hand's square, far corner");

    // Appends each MatrixTransform's name before traversing below it, so parents come before
    // children, and arm/ before hand/ shows the hand stayed nested under the arm.
    struct Names : osg::NodeVisitor
    {
        Names()
            : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN)
        {
        }
        void apply(osg::MatrixTransform& transform) override
        {
            path += transform.getName() + "/";
            traverse(transform);
        }
        std::string path;
    } names;
    node->accept(names);
    EXPECT_NE(names.path.find("arm/"), std::string::npos) << names.path;
    EXPECT_LT(names.path.find("arm/"), names.path.find("hand/")) << names.path;
}

// Rewrites the global settings of one exported wedge for each case and checks that the read
// applies the axes and unit scale they describe.
TEST_F(FbxModule, StandsTheModelUprightAndInMetresAsItsGlobalSettingsSay)
{
    struct Case
    {
        const char* what;
        // Axes 0, 1 and 2 stand for X, Y and Z, each sign being 1 or -1; the last case gives front
        // and up the same axis and expects Y up.
        int upAxis, upSign, frontAxis, frontSign, coordAxis, coordSign;
        // Centimetres per file unit: 1, 100, 0.1 and 2.54 are centimetres, metres, millimetres and
        // inches, and each toViewer scales by this factor over 100.
        double centimetresPerUnit;
        osg::Vec3 (*toViewer)(const aiVector3D&);
    };
    const Case cases[] = {
        {"Y up, centimetres", 1, 1, 2, 1, 0, 1, 1.0,
         [](const aiVector3D& v) { return osg::Vec3(v.x, -v.z, v.y) * 0.01f; }},
        {"Z up, front -Y, centimetres", 2, 1, 1, -1, 0, 1, 1.0,
         [](const aiVector3D& v) { return osg::Vec3(v.x, v.y, v.z) * 0.01f; }},
        {"Z up, front -Y, metres", 2, 1, 1, -1, 0, 1, 100.0,
         [](const aiVector3D& v) { return osg::Vec3(v.x, v.y, v.z); }},
        {"Y down, millimetres", 1, -1, 2, -1, 0, 1, 0.1,
         [](const aiVector3D& v) { return osg::Vec3(v.x, v.z, -v.y) * 0.001f; }},
        {"X up, inches", 0, 1, 2, 1, 1, -1, 2.54,
         [](const aiVector3D& v) { return osg::Vec3(-v.y, -v.z, v.x) * 0.0254f; }},
        {"contradictory axes are read as Y up", 1, 1, 1, 1, 0, 1, 1.0,
         [](const aiVector3D& v) { return osg::Vec3(v.x, -v.z, v.y) * 0.01f; }},
    };
    const std::string folder = freshFolder("axes");
    // The wedge extends 4, 5 and 6 along X, Y and Z, so any swapped or mirrored axis changes its
    // box; under X up, inches, corner (4, 5, 6) maps to (-5, -6, 4) times 0.0254.
    MeshRecipe wedge;
    wedge.positions = {{0, 0, 0}, {4, 0, 0}, {4, 5, 6}};
    wedge.faces = {{0, 1, 2}};
    SceneRecipe recipe;
    recipe.meshes = {wedge};
    recipe.root.meshes = {0};
    ASSERT_EQ(exportScene(recipe, folder + "/wedge.fbx"), "");
    const std::string exported = readFile(folder + "/wedge.fbx");

    for (const Case& c : cases) {
        // Matches one property line, its name and type followed by two quoted fields and a number,
        // and keeps the quoted fields while writing the new number. $01 names group 1 even when
        // the value that follows starts with a digit, where $1 could be taken as a two-digit
        // group.
        auto setting = [](const std::string& name, const std::string& type, const std::string& value) {
            const std::string head = "P: \"" + name + "\", \"" + type + "\", ";
            return std::make_pair(std::regex(head + "(\"[^\"]*\", \"[^\"]*\", )[-0-9.]+"), head + "$01" + value);
        };
        std::string fbx = exported;
        for (const auto& [pattern, replacement] :
             {setting("UpAxis", "int", std::to_string(c.upAxis)), setting("UpAxisSign", "int", std::to_string(c.upSign)),
              setting("FrontAxis", "int", std::to_string(c.frontAxis)),
              setting("FrontAxisSign", "int", std::to_string(c.frontSign)),
              setting("CoordAxis", "int", std::to_string(c.coordAxis)),
              setting("CoordAxisSign", "int", std::to_string(c.coordSign)),
              setting("UnitScaleFactor", "double", std::to_string(c.centimetresPerUnit))})
            fbx = std::regex_replace(fbx, pattern, replacement);
        // Fails when no rewrite changed the text, since the reads would then see the exporter's
        // own settings.
        ASSERT_NE(fbx, exported) << c.what;
        writeFile(folder + "/settings.fbx", fbx);

        osg::ref_ptr<osg::Node> node = readBack(folder + "/settings.fbx");
        ASSERT_TRUE(node.valid()) << c.what;
        const osg::BoundingBox box = worldBounds(drawnGeometries(*node).at(0));
        osg::BoundingBox expected;
        // The expected box comes from the three recipe corners mapped one by one, just as the read
        // box comes from the read vertices.
        for (const aiVector3D& v : wedge.positions)
            expected.expandBy(c.toViewer(v));
        expectNear(box._min, expected._min, c.what);
        expectNear(box._max, expected._max, c.what);
    }
}

namespace {

// A box with its own vertices per side (24 vertices, 12 triangles), as flat-shaded boxes are.
osg::ref_ptr<osg::Geometry> flatBox(const osg::Vec4& colour)
{
    osg::ref_ptr<osg::Geometry> box = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
    osg::ref_ptr<osg::DrawElementsUShort> triangles = new osg::DrawElementsUShort(GL_TRIANGLES);
    // For each side the normal is a unit vector along one axis, and u is that axis shifted
    // cyclically (X gives Y, Y gives Z, Z gives X). For normal (-1, 0, 0), u is (0, 1, 0) and v is
    // (0, 0, -1).
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            osg::Vec3 normal;
            normal[axis] = side;
            const osg::Vec3 u(normal[2] != 0, normal[0] != 0, normal[1] != 0);
            // Since u ^ v equals the normal, the corners (-1,-1), (1,-1), (1,1), (-1,1) run
            // anticlockwise seen from outside, so every triangle faces outward.
            const osg::Vec3 v = normal ^ u;
            // Index of this side's first corner; six sides give 24 vertices, and the six indices
            // per side split each quad into two triangles, 36 indices in all.
            const unsigned first = unsigned(vertices->size());
            for (const auto& [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
                vertices->push_back(normal + u * float(a) + v * float(b));
                normals->push_back(normal);
            }
            for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u})
                triangles->push_back(GLushort(first + i));
        }
    box->setVertexArray(vertices);
    box->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
    box->addPrimitiveSet(triangles);
    osg::ref_ptr<osg::Material> material = new osg::Material;
    material->setDiffuse(osg::Material::FRONT_AND_BACK, colour);
    // One material for both faces; the round-trip test reads its front diffuse back.
    box->getOrCreateStateSet()->setAttributeAndModes(material);
    return box;
}

// A strip of four vertices: two triangles drawn from an array rather than from indices.
osg::ref_ptr<osg::Geometry> strip()
{
    // Four vertices in strip order make triangles (0,1,2) and (1,2,3); the last vertex sits at z
    // 0.5, so the strip's box has depth on every axis.
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    for (const osg::Vec3& v : {osg::Vec3(0, 0, 0), osg::Vec3(1, 0, 0), osg::Vec3(0, 1, 0), osg::Vec3(1, 1, 0.5f)})
        vertices->push_back(v);
    geometry->setVertexArray(vertices);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLE_STRIP, 0, 4));
    return geometry;
}

// TemplatePrimitiveIndexFunctor breaks every primitive set, indexed or not, into points, lines,
// triangles and quads and calls the matching operator. A four-vertex strip yields two triangles
// and flatBox's 36 indices twelve, so counts agree whether a strip comes back as a strip or as a
// triangle list.
unsigned triangleCount(const osg::Geometry& geometry)
{
    struct Counter
    {
        unsigned triangles = 0;
        void operator()(unsigned) {}
        void operator()(unsigned, unsigned) {}
        void operator()(unsigned, unsigned, unsigned) { ++triangles; }
        void operator()(unsigned, unsigned, unsigned, unsigned) { triangles += 2; }
    };
    osg::TemplatePrimitiveIndexFunctor<Counter> counter;
    for (unsigned i = 0; i < geometry.getNumPrimitiveSets(); ++i)
        geometry.getPrimitiveSet(i)->accept(counter);
    return counter.triangles;
}

} // namespace

// A moved box and an unmoved strip go out through the module and back; the read graph must hold as
// many geometries with the same vertex and triangle counts and world bounds.
TEST_F(FbxModule, WritesAGraphThatReadsBackWithItsCountsPlacesAndColours)
{
    const std::string folder = freshFolder("round-trip");
    osg::ref_ptr<osg::Group> root = new osg::Group;
    // Row vectors apply the rotation first; the box's ±1 corners map onto themselves under the
    // quarter turn, so its world box is (4, 5, 6) to (6, 7, 8).
    osg::ref_ptr<osg::MatrixTransform> moved = new osg::MatrixTransform(
        osg::Matrix::rotate(osg::PI_2, osg::Z_AXIS) * osg::Matrix::translate(5, 6, 7));
    moved->setName("moved");
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(flatBox(osg::Vec4(0.9f, 0.1f, 0.2f, 1)));
    moved->addChild(geode);
    root->addChild(moved);
    root->addChild(strip());

    const std::string path = folder + "/scene.fbx";
    osgDB::ReaderWriter::WriteResult written = reader().writeNode(*root, path, nullptr);
    ASSERT_EQ(written.status(), osgDB::ReaderWriter::WriteResult::FILE_SAVED) << written.message();

    osg::ref_ptr<osg::Node> node = readBack(path);
    ASSERT_TRUE(node.valid());
    std::vector<DrawnGeometry> before = drawnGeometries(*root);
    std::vector<DrawnGeometry> after = drawnGeometries(*node);
    ASSERT_EQ(after.size(), before.size());
    // Traversal order may differ after the round trip, so both lists are sorted by vertex count,
    // the 4-vertex strip before the 24-vertex box.
    auto byVertexCount = [](const DrawnGeometry& a, const DrawnGeometry& b) {
        return vertexCount(*a.geometry) < vertexCount(*b.geometry);
    };
    std::sort(before.begin(), before.end(), byVertexCount);
    std::sort(after.begin(), after.end(), byVertexCount);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(vertexCount(*after[i].geometry), vertexCount(*before[i].geometry)) << i;
        EXPECT_EQ(triangleCount(*after[i].geometry), triangleCount(*before[i].geometry)) << i;
        expectNear(worldBounds(after[i])._min, worldBounds(before[i])._min, "lower corner");
        expectNear(worldBounds(after[i])._max, worldBounds(before[i])._max, "upper corner");
    }
    // After sorting, the last entry is the box, the only geometry given a material.
    auto* material = dynamic_cast<const osg::Material*>(
        after.back().geometry->getStateSet()->getAttribute(osg::StateAttribute::MATERIAL));
    ASSERT_NE(material, nullptr);
    EXPECT_NEAR(material->getDiffuse(osg::Material::FRONT).r(), 0.9f, 1e-4);
    EXPECT_NEAR(material->getDiffuse(osg::Material::FRONT).g(), 0.1f, 1e-4);
}

TEST_F(FbxModule, WritesThroughTheRegistryAndReportsWhatFails)
{
    const std::string folder = freshFolder("write");
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(strip());

    // The registry must pick the module for the upper-case extension both writing and reading
    // back.
    EXPECT_TRUE(osgDB::writeNodeFile(*geode, folder + "/Upper.FBX"));
    EXPECT_TRUE(osgDB::readRefNodeFile(folder + "/Upper.FBX").valid());

    // A missing folder must come back as a write error with a message.
    osgDB::ReaderWriter::WriteResult unwritable = reader().writeNode(*geode, folder + "/no/such/folder/x.fbx", nullptr);
    EXPECT_EQ(unwritable.status(), osgDB::ReaderWriter::WriteResult::ERROR_IN_WRITING_FILE);
    EXPECT_FALSE(unwritable.message().empty());

    // Any extension but fbx is declined with FILE_NOT_HANDLED.
    EXPECT_EQ(reader().writeNode(*geode, folder + "/x.obj", nullptr).status(),
              osgDB::ReaderWriter::WriteResult::FILE_NOT_HANDLED);
}

// Faces of three, two and one index make one triangle, one line and one point, each vertex with
// its own colour.
TEST_F(FbxModule, DrawsPointsLinesAndTrianglesWithTheirVertexColours)
{
    const std::string folder = freshFolder("primitives");
    MeshRecipe mixed;
    mixed.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {3, 0, 0}, {4, 0, 0}, {6, 0, 0}};
    mixed.colours = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
    mixed.faces = {{0, 1, 2}, {3, 4}, {5}};
    SceneRecipe recipe;
    recipe.meshes = {mixed};
    recipe.root.meshes = {0};
    ASSERT_EQ(exportScene(recipe, folder + "/mixed.fbx"), "");

    osg::ref_ptr<osg::Node> node = readBack(folder + "/mixed.fbx");
    ASSERT_TRUE(node.valid());
    unsigned triangles = 0, lines = 0, points = 0;
    // Summing over every drawn geometry holds whether the mesh reads back as one geometry or one
    // per primitive kind.
    for (const DrawnGeometry& drawn : drawnGeometries(*node)) {
        const osg::Geometry& geometry = *drawn.geometry;
        triangles += elementCount(geometry, GL_TRIANGLES, 3);
        lines += elementCount(geometry, GL_LINES, 2);
        points += elementCount(geometry, GL_POINTS, 1);
        ASSERT_NE(geometry.getColorArray(), nullptr);
        // One colour per vertex, and colour mode AMBIENT_AND_DIFFUSE makes those colours stand in
        // for the material's ambient and diffuse.
        EXPECT_EQ(geometry.getColorArray()->getNumElements(), vertexCount(geometry));
        auto* material = dynamic_cast<const osg::Material*>(
            geometry.getStateSet()->getAttribute(osg::StateAttribute::MATERIAL));
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->getColorMode(), osg::Material::AMBIENT_AND_DIFFUSE);
    }
    EXPECT_EQ(triangles, 1u);
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(points, 1u);
}

namespace {

// Draws the scene once into a small off-screen buffer, looking along +Y at the point
// centre with a square orthographic view of the given half size, lighting off so that
// texture colours arrive unchanged; returns the pixels.
osg::ref_ptr<osg::Image> drawFromFront(osg::Node& scene, const osg::Vec3& centre, double halfSize)
{
    constexpr int size = 64;
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
    // Takes the display from the environment; without a display or pbuffer support
    // createGraphicsContext returns null, and so does this function.
    traits->readDISPLAY();
    traits->width = size;
    traits->height = size;
    traits->pbuffer = true;
    traits->doubleBuffer = false;
    osg::ref_ptr<osg::GraphicsContext> context = osg::GraphicsContext::createGraphicsContext(traits);
    if (!context)
        return nullptr;

    osgViewer::Viewer viewer;
    // Single-threaded, so frame() has drawn and read the colour buffer into pixels before it
    // returns.
    viewer.setThreadingModel(osgViewer::Viewer::SingleThreaded);
    osg::Camera* camera = viewer.getCamera();
    camera->setGraphicsContext(context);
    camera->setViewport(0, 0, size, size);
    camera->setClearColor(osg::Vec4(0, 0, 0, 1));
    // The view spans 2 × halfSize each way around the centre; the eye stands one unit back along
    // -Y, within the 0.1 to 10 depth range, and looks with X to the right and Z up.
    camera->setProjectionMatrixAsOrtho(-halfSize, halfSize, -halfSize, halfSize, 0.1, 10.0);
    camera->setViewMatrixAsLookAt(centre - osg::Y_AXIS, centre, osg::Z_AXIS);
    osg::ref_ptr<osg::Image> pixels = new osg::Image;
    pixels->allocateImage(size, size, 1, GL_RGB, GL_UNSIGNED_BYTE);
    // The camera copies its colour buffer into this image after drawing, as RGB bytes.
    camera->attach(osg::Camera::COLOR_BUFFER, pixels.get());

    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(&scene);
    // OVERRIDE keeps lighting off even where the read graph's state sets turn it on.
    root->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
    viewer.setSceneData(root);
    viewer.realize();
    viewer.frame();
    return pixels;
}

osg::Vec3ub pixel(const osg::Image& image, int column, int row)
{
    // Rows count from the bottom as read from the colour buffer, so row 63 is the top.
    const unsigned char* p = image.data(column, row);
    return osg::Vec3ub(p[0], p[1], p[2]);
}

} // namespace

TEST_F(FbxModule, DrawsTheSquareWithItsTextureUpright)
{
    const std::string folder = freshFolder("drawn");
    const osg::Vec3ub red(255, 0, 0), blue(0, 0, 255);
    writeFile(folder + "/halves.png", pngBytes(red, blue));
    MaterialRecipe material;
    material.diffuse = aiColor3D(1, 1, 1);
    material.diffuseTexture = "halves.png";
    SceneRecipe recipe = squareScene(material);
    // Tall rather than square, so that a square lying flat or turned shows in the picture.
    for (aiVector3D& p : recipe.meshes[0].positions)
        p.y *= 2;
    ASSERT_EQ(exportScene(recipe, folder + "/halves.fbx"), "");

    osg::ref_ptr<osg::Node> node = readBack(folder + "/halves.fbx");
    ASSERT_TRUE(node.valid());
    // In the viewer the square spans 1 cm across (X) and 2 cm upwards (Z).
    osg::ref_ptr<osg::Image> pixels = drawFromFront(*node, osg::Vec3(0.005f, 0, 0.01f), 0.011);
    ASSERT_TRUE(pixels.valid()) << "no off-screen context (is there a display?)";
    const osg::Vec3ub black(0, 0, 0);
    EXPECT_EQ(pixel(*pixels, 22, 32), red) << "left half";
    EXPECT_EQ(pixel(*pixels, 42, 32), blue) << "right half";
    EXPECT_EQ(pixel(*pixels, 2, 32), black) << "left of the square";
    EXPECT_EQ(pixel(*pixels, 61, 32), black) << "right of the square";
    EXPECT_EQ(pixel(*pixels, 22, 58), red) << "near the top of the tall square";
    EXPECT_EQ(pixel(*pixels, 22, 63), black) << "above the square";
}
