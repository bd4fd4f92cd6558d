/*
 * Checks how the visitor turns face and edge callbacks into drawables in its public geode.
 * VisitFace adds one light-grey triangle geometry with per-vertex normals and texture coordinates.
 * VisitEdge adds one dark-grey line strip with a state set holding a width-two line. Inputs are
 * flat float sequences, three floats per position or normal and two per texture coordinate, plus
 * triangle indices. The tests check that trailing partial entries are dropped, and that short
 * per-vertex arrays and out-of-range index lists are left out. The last tests check that no arrays
 * or state are shared between drawables, and that the geode's lifetime follows whoever holds a
 * reference to it.
 */
#include "render/plugins/TvTopoShapeVisitorOSG.h"

#include <osg/Geometry>
#include <osg/LineWidth>
#include <osg/PrimitiveSet>

#include <gtest/gtest.h>

namespace {

using Floats = std::vector<float>;
using Indices = std::vector<std::uint32_t>;

osg::Geometry* LastGeometry(const Vessik::TvTopoShapeVisitorOSG& visitor)
{
    // Reads the visitor's public m_geode directly. It gives null for an empty geode, so callers
    // can assert before using the result.
    const unsigned count = visitor.m_geode->getNumDrawables();
    return count == 0 ? nullptr : visitor.m_geode->getDrawable(count - 1)->asGeometry();
}

std::size_t Size(const osg::Array* array)
{
    // A missing array counts as zero elements, so an absent normal array compares equal to an
    // expected count of 0.
    return array == nullptr ? 0 : array->getNumElements();
}

const osg::DrawElementsUInt* Triangles(const osg::Geometry& geometry)
{
    // Null when the first primitive set is of another kind than DrawElementsUInt.
    return dynamic_cast<const osg::DrawElementsUInt*>(geometry.getPrimitiveSet(0));
}

TEST(TvTopoShapeVisitorOSGTest, StartsWithAnEmptyGeodeOfItsOwn)
{
    Vessik::TvTopoShapeVisitorOSG first;
    Vessik::TvTopoShapeVisitorOSG second;
    ASSERT_TRUE(first.m_geode.valid());
    EXPECT_EQ(first.m_geode->getNumDrawables(), 0u);
    first.VisitEdge({0, 0, 0, 1, 1, 1});
    // Each visitor makes its own geode, so the edge added to first leaves second empty.
    EXPECT_NE(first.m_geode, second.m_geode);
    EXPECT_EQ(second.m_geode->getNumDrawables(), 0u);
}

TEST(TvTopoShapeVisitorOSGTest, FaceBecomesLightGreyTrianglesWithPerVertexArrays)
{
    Vessik::TvTopoShapeVisitorOSG visitor;
    // Twelve position floats give four vertices: vertex 3 is floats 9..11, that is (1, 1, 0).
    // Eight texture floats give four pairs: pair 1 is floats 2 and 3, that is (1, 0). The six
    // indices make two triangles.
    visitor.VisitFace({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3},
                      {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 0, 1, 0, 0, 1, 1, 1});
    const osg::Geometry* face = LastGeometry(visitor);
    ASSERT_NE(face, nullptr);

    const auto* vertices = dynamic_cast<const osg::Vec3Array*>(face->getVertexArray());
    ASSERT_NE(vertices, nullptr);
    ASSERT_EQ(vertices->size(), 4u);
    EXPECT_EQ((*vertices)[3], osg::Vec3(1, 1, 0));
    EXPECT_EQ(Size(face->getNormalArray()), 4u);
    EXPECT_EQ(face->getNormalArray()->getBinding(), osg::Array::BIND_PER_VERTEX);
    const auto* texCoords = dynamic_cast<const osg::Vec2Array*>(face->getTexCoordArray(0));
    ASSERT_NE(texCoords, nullptr);
    EXPECT_EQ((*texCoords)[1], osg::Vec2(1, 0));

    const auto* colours = dynamic_cast<const osg::Vec4Array*>(face->getColorArray());
    ASSERT_NE(colours, nullptr);
    ASSERT_EQ(colours->size(), 1u);
    // One colour bound overall. Its alpha is 0 rather than 1.
    EXPECT_EQ((*colours)[0], osg::Vec4(0.8f, 0.8f, 0.8f, 0.0f)) << "alpha is 0, not 1";
    EXPECT_EQ(colours->getBinding(), osg::Array::BIND_OVERALL);

    ASSERT_EQ(face->getNumPrimitiveSets(), 1u);
    const osg::DrawElementsUInt* triangles = Triangles(*face);
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->getMode(), GLenum(GL_TRIANGLES));
    EXPECT_EQ(std::vector<GLuint>(triangles->begin(), triangles->end()),
              (std::vector<GLuint>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(face->getStateSet(), nullptr) << "faces take their state from the scene";
}

TEST(TvTopoShapeVisitorOSGTest, EdgeBecomesDarkGreyLineStripOfWidthTwo)
{
    Vessik::TvTopoShapeVisitorOSG visitor;
    // Nine floats make three points, so the strip should start at 0 and cover 3 vertices.
    visitor.VisitEdge({0, 0, 0, 1, 0, 0, 1, 1, 0});
    const osg::Geometry* edge = LastGeometry(visitor);
    ASSERT_NE(edge, nullptr);

    EXPECT_EQ(Size(edge->getVertexArray()), 3u);
    EXPECT_EQ(edge->getNormalArray(), nullptr);
    EXPECT_EQ(edge->getTexCoordArray(0), nullptr);
    const auto* colours = dynamic_cast<const osg::Vec4Array*>(edge->getColorArray());
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ((*colours)[0], osg::Vec4(0.3f, 0.3f, 0.3f, 0.0f));
    EXPECT_EQ(colours->getBinding(), osg::Array::BIND_OVERALL);

    const auto* strip = dynamic_cast<const osg::DrawArrays*>(edge->getPrimitiveSet(0));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getMode(), GLenum(GL_LINE_STRIP));
    EXPECT_EQ(strip->getFirst(), 0);
    EXPECT_EQ(strip->getCount(), 3);

    const osg::StateSet* state = edge->getStateSet();
    ASSERT_NE(state, nullptr);
    const auto* width =
        dynamic_cast<const osg::LineWidth*>(state->getAttribute(osg::StateAttribute::LINEWIDTH));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->getWidth(), 2.0f);
    // The line width is the only attribute, and no modes are set, so lighting is left to the
    // scene.
    EXPECT_EQ(state->getAttributeList().size(), 1u);
    EXPECT_EQ(state->getModeList().size(), 0u) << "lighting is left to the scene";
}

// Sequences whose lengths do not divide evenly keep their whole entries only.
TEST(TvTopoShapeVisitorOSGTest, RemaindersAreDropped)
{
    struct Case
    {
        const char* name;
        Floats positions;
        Indices indices;
        Floats normals;
        Floats texCoords;
        std::size_t vertices, normalCount, texCount, indexCount;
    };
    // For example, 10 position floats give 3 vertices with the tenth dropped. 11 normal floats
    // give 3 normals and 7 texture floats give 3 pairs. An index list of 5 is kept whole, even
    // though 5 is not a multiple of 3.
    const std::vector<Case> cases = {
        {"all empty", {}, {}, {}, {}, 0, 0, 0, 0},
        {"one position value left over", {0, 0, 0, 1, 0, 0, 0, 1, 0, 9}, {0, 1, 2},
         {0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 0, 1, 0, 0, 1}, 3, 3, 3, 3},
        {"two normal values and one texture value left over", {0, 0, 0, 1, 0, 0, 0, 1, 0},
         {0, 1, 2}, {0, 0, 1, 0, 0, 1, 0, 0, 1, 7, 7}, {0, 0, 1, 0, 0, 1, 5}, 3, 3, 3, 3},
        {"indices beyond whole triangles kept", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 0, 1},
         {0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 0, 1, 0, 0, 1}, 3, 3, 3, 5},
    };
    for (const Case& c : cases)
    {
        Vessik::TvTopoShapeVisitorOSG visitor;
        visitor.VisitFace(c.positions, c.indices, c.normals, c.texCoords);
        ASSERT_EQ(visitor.m_geode->getNumDrawables(), 1u) << c.name;
        const osg::Geometry* face = LastGeometry(visitor);
        EXPECT_EQ(Size(face->getVertexArray()), c.vertices) << c.name;
        EXPECT_EQ(Size(face->getNormalArray()), c.normalCount) << c.name;
        EXPECT_EQ(Size(face->getTexCoordArray(0)), c.texCount) << c.name;
        EXPECT_EQ(Triangles(*face)->size(), c.indexCount) << c.name;
    }
}

// Arrays bound per vertex but shorter than the vertex array, or indices past the last
// vertex, would be read out of bounds when drawn: such parts of a face are left out.
TEST(TvTopoShapeVisitorOSGTest, InconsistentFaceNeverReferencesMissingData)
{
    const Floats triangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const Floats normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const Floats texCoords = {0, 0, 1, 0, 0, 1};
    struct Case
    {
        const char* name;
        Indices indices;
        Floats normals;
        Floats texCoords;
        bool hasNormals, hasTexCoords;
        std::size_t indexCount;
    };
    // With only 3 vertices, index 3 drops the whole index list, not just one triangle. Three
    // normal floats make one normal for three vertices, and two texture floats make one pair, so
    // each of those arrays is dropped. Twelve normal floats make four normals, which is enough for
    // three vertices.
    const std::vector<Case> cases = {
        {"index past the last vertex", {0, 1, 3}, normals, texCoords, true, true, 0},
        {"too few normals", {0, 1, 2}, {0, 0, 1}, texCoords, false, true, 3},
        {"no normals", {0, 1, 2}, {}, texCoords, false, true, 3},
        {"too few texture coordinates", {0, 1, 2}, normals, {0, 0}, true, false, 3},
        {"extra normals are harmless", {0, 1, 2}, Floats(12, 0.5f), texCoords, true, true, 3},
    };
    for (const Case& c : cases)
    {
        Vessik::TvTopoShapeVisitorOSG visitor;
        visitor.VisitFace(triangle, c.indices, c.normals, c.texCoords);
        ASSERT_EQ(visitor.m_geode->getNumDrawables(), 1u) << c.name;
        const osg::Geometry* face = LastGeometry(visitor);
        EXPECT_EQ(Size(face->getVertexArray()), 3u) << c.name;
        EXPECT_EQ(face->getNormalArray() != nullptr, c.hasNormals) << c.name;
        EXPECT_EQ(face->getTexCoordArray(0) != nullptr, c.hasTexCoords) << c.name;
        EXPECT_EQ(Triangles(*face)->size(), c.indexCount) << c.name;
        // Every index that remains must be below the vertex count.
        for (GLuint index : *Triangles(*face))
            EXPECT_LT(index, Size(face->getVertexArray())) << c.name;
    }
}

TEST(TvTopoShapeVisitorOSGTest, ShortEdgesStillAddAGeometryThatDrawsNothing)
{
    // Lists of 0, 3 and 4 floats give strip counts of 0, 1 and 1, since 4 / 3 truncates to 1. A
    // geometry with its state set is still added each time.
    for (const Floats& points : {Floats{}, Floats{1, 2, 3}, Floats{1, 2, 3, 4}})
    {
        Vessik::TvTopoShapeVisitorOSG visitor;
        visitor.VisitEdge(points);
        const osg::Geometry* edge = LastGeometry(visitor);
        ASSERT_NE(edge, nullptr);
        const auto* strip = dynamic_cast<const osg::DrawArrays*>(edge->getPrimitiveSet(0));
        EXPECT_EQ(strip->getCount(), GLsizei(points.size() / 3));
        EXPECT_NE(edge->getStateSet(), nullptr);
    }
}

// Every callback appends its own drawable, in order; repeated input is drawn twice and
// nothing is shared between geometries.
TEST(TvTopoShapeVisitorOSGTest, EachCallbackAppendsAnUnsharedDrawable)
{
    Vessik::TvTopoShapeVisitorOSG visitor;
    const Floats triangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const Floats normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    visitor.VisitFace(triangle, {0, 1, 2}, normals, {0, 0, 1, 0, 0, 1});
    visitor.VisitEdge({0, 0, 0, 1, 0, 0});
    visitor.VisitFace(triangle, {0, 1, 2}, normals, {0, 0, 1, 0, 0, 1});
    visitor.VisitEdge({0, 0, 0, 1, 0, 0});
    // Four drawables in call order: face, edge, face, edge.
    ASSERT_EQ(visitor.m_geode->getNumDrawables(), 4u);

    const osg::Geometry* faces[] = {visitor.m_geode->getDrawable(0)->asGeometry(),
                                    visitor.m_geode->getDrawable(2)->asGeometry()};
    const osg::Geometry* edges[] = {visitor.m_geode->getDrawable(1)->asGeometry(),
                                    visitor.m_geode->getDrawable(3)->asGeometry()};
    EXPECT_NE(faces[0]->getNormalArray(), nullptr);
    EXPECT_EQ(edges[0]->getNormalArray(), nullptr);
    // Identical inputs still yield distinct vertex arrays, colour arrays, primitive sets, state
    // sets and line width attributes.
    EXPECT_NE(faces[0]->getVertexArray(), faces[1]->getVertexArray());
    EXPECT_NE(faces[0]->getColorArray(), faces[1]->getColorArray());
    EXPECT_NE(faces[0]->getPrimitiveSet(0), faces[1]->getPrimitiveSet(0));
    EXPECT_NE(edges[0]->getStateSet(), edges[1]->getStateSet());
    EXPECT_NE(edges[0]->getStateSet()->getAttribute(osg::StateAttribute::LINEWIDTH),
              edges[1]->getStateSet()->getAttribute(osg::StateAttribute::LINEWIDTH));
}

TEST(TvTopoShapeVisitorOSGTest, GeodeOutlivesTheVisitorOnlyWhereSomeoneHoldsIt)
{
    osg::observer_ptr<osg::Geode> dropped;
    osg::ref_ptr<osg::Geode> kept;
    {
        Vessik::TvTopoShapeVisitorOSG first;
        first.VisitEdge({0, 0, 0, 1, 0, 0});
        // An observer_ptr holds no reference, so this geode dies with first. The ref_ptr in kept
        // keeps second's geode alive with its one drawable.
        dropped = first.m_geode.get();
        Vessik::TvTopoShapeVisitorOSG second;
        second.VisitEdge({0, 0, 0, 1, 0, 0});
        kept = second.m_geode;
    }
    EXPECT_FALSE(dropped.valid());
    ASSERT_TRUE(kept.valid());
    EXPECT_EQ(kept->getNumDrawables(), 1u);
}

} // namespace
