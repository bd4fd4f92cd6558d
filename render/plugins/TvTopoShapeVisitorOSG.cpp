#include "render/plugins/TvTopoShapeVisitorOSG.h"

#include <osg/Geometry>
#include <osg/LineWidth>
#include <osg/PrimitiveSet>
#include <osg/StateSet>

#include <algorithm>

namespace Vessik {

namespace {

// Alpha stays 0: nothing here enables blending, so the value is never looked at.
const osg::Vec4 kFaceColour(0.8f, 0.8f, 0.8f, 0.0f);
const osg::Vec4 kEdgeColour(0.3f, 0.3f, 0.3f, 0.0f);
const float kEdgeLineWidth = 2.0f;

osg::ref_ptr<osg::Vec3Array> MakeVec3Array(const std::vector<float>& values)
{
    osg::ref_ptr<osg::Vec3Array> array = new osg::Vec3Array(values.size() / 3);
    for (std::size_t i = 0; i < array->size(); ++i)
        (*array)[i].set(values[3 * i], values[3 * i + 1], values[3 * i + 2]);
    return array;
}

osg::ref_ptr<osg::Vec2Array> MakeVec2Array(const std::vector<float>& values)
{
    osg::ref_ptr<osg::Vec2Array> array = new osg::Vec2Array(values.size() / 2);
    for (std::size_t i = 0; i < array->size(); ++i)
        (*array)[i].set(values[2 * i], values[2 * i + 1]);
    return array;
}

osg::ref_ptr<osg::Vec4Array> MakeColourArray(const osg::Vec4& colour)
{
    return new osg::Vec4Array(1, &colour);
}

bool IndicesFit(const std::vector<std::uint32_t>& indices, std::size_t vertexCount)
{
    return std::all_of(indices.begin(), indices.end(),
                       [vertexCount](std::uint32_t index) { return index < vertexCount; });
}

} // namespace

TvTopoShapeVisitorOSG::TvTopoShapeVisitorOSG() : m_geode(new osg::Geode) {}

TvTopoShapeVisitorOSG::~TvTopoShapeVisitorOSG()
{
    m_geode = nullptr;
}

void TvTopoShapeVisitorOSG::VisitFace(const std::vector<float>& positions,
                                      const std::vector<std::uint32_t>& triangleIndices,
                                      const std::vector<float>& normals,
                                      const std::vector<float>& textureCoordinates)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> vertices = MakeVec3Array(positions);
    osg::ref_ptr<osg::Vec3Array> normalArray = MakeVec3Array(normals);
    osg::ref_ptr<osg::Vec2Array> texCoords = MakeVec2Array(textureCoordinates);

    geometry->setColorArray(MakeColourArray(kFaceColour), osg::Array::BIND_OVERALL);
    geometry->setVertexArray(vertices);
    // Per-vertex arrays shorter than the vertex array would be read past their end when
    // drawn, so a face that does not supply one for every vertex goes without it.
    if (normalArray->size() >= vertices->size())
        geometry->setNormalArray(normalArray, osg::Array::BIND_PER_VERTEX);
    if (texCoords->size() >= vertices->size())
        geometry->setTexCoordArray(0, texCoords);
    // An index past the last vertex would be read out of bounds; such a face keeps its
    // arrays but draws no triangles.
    osg::ref_ptr<osg::DrawElementsUInt> triangles = new osg::DrawElementsUInt(GL_TRIANGLES);
    if (IndicesFit(triangleIndices, vertices->size()))
        triangles->assign(triangleIndices.begin(), triangleIndices.end());
    geometry->addPrimitiveSet(triangles);

    m_geode->addDrawable(geometry);
}

void TvTopoShapeVisitorOSG::VisitEdge(const std::vector<float>& polylinePoints)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> vertices = MakeVec3Array(polylinePoints);
    geometry->setVertexArray(vertices);
    geometry->setColorArray(MakeColourArray(kEdgeColour), osg::Array::BIND_OVERALL);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_LINE_STRIP, 0, GLsizei(vertices->size())));
    geometry->getOrCreateStateSet()->setAttributeAndModes(new osg::LineWidth(kEdgeLineWidth),
                                                          osg::StateAttribute::ON);

    m_geode->addDrawable(geometry);
}

} // namespace Vessik
