#pragma once

#include <Poly_Triangulation.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <vector>

namespace Vessik {

class TvTopoShapeVisitor;

// Hands a tessellated shape to a visitor: every face occurrence as a triangle mesh in
// world coordinates and every edge occurrence once as a polyline.
class TessellationReporter
{
public:
    explicit TessellationReporter(TvTopoShapeVisitor& visitor);

    void Report(const TopoDS_Shape& shape);

private:
    void ReportFace(const TopoDS_Face& face);
    void ReportEdge(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces);
    bool CollectPolygonOnFaces(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces);
    bool CollectPolygon3D(const TopoDS_Edge& edge);

    void CollectNormals(const TopoDS_Face& face, const Poly_Triangulation& triangulation,
                        bool flipped);
    void CollectTextureCoordinates(const Poly_Triangulation& triangulation);

    TvTopoShapeVisitor& m_visitor;
    // Kept between calls so that each face or edge does not allocate anew.
    std::vector<float> m_positions;
    std::vector<std::uint32_t> m_indices;
    std::vector<float> m_normals;
    std::vector<float> m_textureCoordinates;
};

} // namespace Vessik
