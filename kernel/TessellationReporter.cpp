/*
 * Turns the triangulations and polylines that meshing left on a shape into flat float and index
 * arrays and hands them to a TvTopoShapeVisitor, every face first and then every edge. The four
 * member buffers are reused across calls: for a face, positions and indices are filled, then
 * normals and texture coordinates derived from them, before VisitFace; for an edge, only positions
 * are refilled before VisitEdge. An edge takes its polyline from the first adjacent face whose
 * triangulation carries one, and otherwise from the edge's own 3D polygon.
 */
#include "kernel/TessellationReporter.h"

#include "kernel/TvTopoShapeVisitor.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Polygon3D.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <utility>

namespace Vessik {

namespace {

// Below this length a surface's cross product of derivatives gives no direction
// (apex of a cone, pole of a sphere); the facets around the vertex decide instead.
constexpr double kSingularNormalLength = 1e-12;

// Indices are zero-based into xyz triples, so index 2 reads positions[6..8]; the result follows
// the winding a, b, c by the right-hand rule.
gp_Vec FacetNormal(const std::vector<float>& positions, std::uint32_t a, std::uint32_t b,
                   std::uint32_t c)
{
    const auto point = [&positions](std::uint32_t index) {
        return gp_Pnt(positions[3 * index], positions[3 * index + 1], positions[3 * index + 2]);
    };
    const gp_Pnt pa = point(a);
    // Not normalised: larger facets weigh more in the vertex average.
    return gp_Vec(pa, point(b)).Crossed(gp_Vec(pa, point(c)));
}

void AddPoint(const gp_Pnt& point, std::vector<float>& target)
{
    target.insert(target.end(), {float(point.X()), float(point.Y()), float(point.Z())});
}

} // namespace

TessellationReporter::TessellationReporter(TvTopoShapeVisitor& visitor) : m_visitor(visitor) {}

void TessellationReporter::Report(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next())
        ReportFace(TopoDS::Face(faces.Current()));

    // Keys are edges with their full placement, so an edge shared by two faces of one
    // solid comes once, while the same edge in two placed instances comes twice.
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    // Maps each edge to the faces that contain it; keys are numbered 1..Extent in the order they
    // were first met.
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int i = 1; i <= edgeFaces.Extent(); ++i)
        ReportEdge(TopoDS::Edge(edgeFaces.FindKey(i)), edgeFaces(i));
}

void TessellationReporter::ReportFace(const TopoDS_Face& face)
{
    TopLoc_Location location;
    const Handle(Poly_Triangulation)& triangulation = BRep_Tool::Triangulation(face, location);
    // A face without triangles reports nothing at all, not even an empty face.
    if (triangulation.IsNull() || triangulation->NbTriangles() == 0)
        return;
    // Triangulation nodes are in the face's local frame; the location carries this occurrence's
    // placement into model space.
    const gp_Trsf& placement = location.Transformation();
    // A mirroring placement turns the winding over just as a reversed face does.
    const bool flipped = (face.Orientation() == TopAbs_REVERSED) != placement.IsNegative();

    const int nodeCount = triangulation->NbNodes();
    m_positions.clear();
    for (int i = 1; i <= nodeCount; ++i)
        AddPoint(triangulation->Node(i).Transformed(placement), m_positions);

    m_indices.clear();
    for (int t = 1; t <= triangulation->NbTriangles(); ++t)
    {
        int a = 0, b = 0, c = 0;
        triangulation->Triangle(t).Get(a, b, c);
        // Triangles that name a node outside 1..nodeCount are dropped, while every node is still
        // kept, so indices keep matching positions.
        if (a < 1 || b < 1 || c < 1 || a > nodeCount || b > nodeCount || c > nodeCount)
            continue;
        // Swapping the last two corners reverses the winding: (1, 2, 3) becomes (1, 3, 2).
        if (flipped)
            std::swap(b, c);
        // Open CASCADE numbers nodes from 1; the visitor gets zero-based indices.
        m_indices.insert(m_indices.end(), {std::uint32_t(a - 1), std::uint32_t(b - 1),
                                           std::uint32_t(c - 1)});
    }

    // Both collectors read m_positions and m_indices, so they must run after those are filled.
    CollectNormals(face, *triangulation, flipped);
    CollectTextureCoordinates(*triangulation);
    m_visitor.VisitFace(m_positions, m_indices, m_normals, m_textureCoordinates);
}

void TessellationReporter::CollectNormals(const TopoDS_Face& face,
                                          const Poly_Triangulation& triangulation,
                                          bool flipped)
{
    const std::size_t nodeCount = m_positions.size() / 3;
    std::vector<gp_Vec> normals(nodeCount, gp_Vec(0.0, 0.0, 0.0));
    // Without UV nodes the surface cannot be evaluated at the nodes, so every normal comes from
    // the facets.
    bool needFacetNormals = !triangulation.HasUVNodes();
    if (!needFacetNormals)
    {
        // The face's surface, evaluated in this occurrence's placement, gives exact normals.
        BRepAdaptor_Surface surface(face, Standard_False);
        for (std::size_t i = 0; i < nodeCount; ++i)
        {
            const gp_Pnt2d uv = triangulation.UVNode(int(i) + 1);
            gp_Pnt point;
            gp_Vec du, dv;
            surface.D1(uv.X(), uv.Y(), point, du, dv);
            const gp_Vec normal = du.Crossed(dv);
            // A singular point leaves its normal zero and switches on the facet pass, which fills
            // only the nodes still zero; exact normals elsewhere are kept.
            if (normal.Magnitude() > kSingularNormalLength)
                normals[i] = (flipped ? -normal : normal).Normalized();
            else
                needFacetNormals = true;
        }
    }
    if (needFacetNormals)
    {
        std::vector<gp_Vec> facetSums(nodeCount, gp_Vec(0.0, 0.0, 0.0));
        // The t + 2 bound skips any trailing incomplete triple.
        for (std::size_t t = 0; t + 2 < m_indices.size(); t += 3)
        {
            const gp_Vec facet =
                FacetNormal(m_positions, m_indices[t], m_indices[t + 1], m_indices[t + 2]);
            for (std::size_t k = 0; k < 3; ++k)
                facetSums[m_indices[t + k]] += facet;
        }
        // A node used by no triangle, or only by zero-area ones, keeps a zero normal.
        for (std::size_t i = 0; i < nodeCount; ++i)
            if (normals[i].SquareMagnitude() == 0.0 &&
                facetSums[i].Magnitude() > kSingularNormalLength)
                normals[i] = facetSums[i].Normalized();
    }

    m_normals.clear();
    for (const gp_Vec& normal : normals)
        AddPoint(gp_Pnt(normal.XYZ()), m_normals);
}

void TessellationReporter::CollectTextureCoordinates(const Poly_Triangulation& triangulation)
{
    const int nodeCount = triangulation.NbNodes();
    // Zeros first, so a face without UV nodes still gets two coordinates per node.
    m_textureCoordinates.assign(std::size_t(nodeCount) * 2, 0.0f);
    if (!triangulation.HasUVNodes())
        return;
    // Texture space spans the face's meshed parameter range once, whatever the surface's
    // own scale.
    double uMin = 1e300, uMax = -1e300, vMin = 1e300, vMax = -1e300;
    for (int i = 1; i <= nodeCount; ++i)
    {
        const gp_Pnt2d uv = triangulation.UVNode(i);
        uMin = std::min(uMin, uv.X());
        uMax = std::max(uMax, uv.X());
        vMin = std::min(vMin, uv.Y());
        vMax = std::max(vMax, uv.Y());
    }
    // Example: u ranging over [2, 6] maps u = 3 to (3 - 2) / 4 = 0.25; a zero span maps every node
    // to 0.
    const double uSpan = uMax - uMin;
    const double vSpan = vMax - vMin;
    for (int i = 1; i <= nodeCount; ++i)
    {
        const gp_Pnt2d uv = triangulation.UVNode(i);
        m_textureCoordinates[2 * (i - 1)] = uSpan > 0.0 ? float((uv.X() - uMin) / uSpan) : 0.0f;
        m_textureCoordinates[2 * (i - 1) + 1] =
            vSpan > 0.0 ? float((uv.Y() - vMin) / vSpan) : 0.0f;
    }
}

void TessellationReporter::ReportEdge(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces)
{
    if (BRep_Tool::Degenerated(edge))
        return; // a collapsed edge, such as a cone's apex, has no line to draw
    // The buffer still holds the previous face's or edge's points until cleared here.
    m_positions.clear();
    // The || short-circuits, so the edge's own 3D polygon is used only when no adjacent face gives
    // a polygon.
    if (CollectPolygonOnFaces(edge, faces) || CollectPolygon3D(edge))
        m_visitor.VisitEdge(m_positions);
}

bool TessellationReporter::CollectPolygonOnFaces(const TopoDS_Edge& edge,
                                                 const TopTools_ListOfShape& faces)
{
    for (const TopoDS_Shape& face : faces)
    {
        TopLoc_Location location;
        const Handle(Poly_Triangulation)& triangulation =
            BRep_Tool::Triangulation(TopoDS::Face(face), location);
        if (triangulation.IsNull())
            continue;
        const Handle(Poly_PolygonOnTriangulation)& polygon =
            BRep_Tool::PolygonOnTriangulation(edge, triangulation, location);
        if (polygon.IsNull())
            continue;
        const gp_Trsf& placement = location.Transformation();
        for (int i = 1; i <= polygon->NbNodes(); ++i)
        {
            const int node = polygon->Node(i);
            // Node numbers outside the triangulation are skipped rather than read.
            if (node >= 1 && node <= triangulation->NbNodes())
                AddPoint(triangulation->Node(node).Transformed(placement), m_positions);
        }
        // The first face with a polygon decides, even when none of its nodes was in range and
        // nothing was added.
        return true;
    }
    return false;
}

bool TessellationReporter::CollectPolygon3D(const TopoDS_Edge& edge)
{
    TopLoc_Location location;
    const Handle(Poly_Polygon3D)& polygon = BRep_Tool::Polygon3D(edge, location);
    if (polygon.IsNull())
        return false;
    // The edge's location places the stored polygon nodes in model space, as the face location
    // does for triangulation nodes.
    const gp_Trsf& placement = location.Transformation();
    const TColgp_Array1OfPnt& nodes = polygon->Nodes();
    for (int i = nodes.Lower(); i <= nodes.Upper(); ++i)
        AddPoint(nodes(i).Transformed(placement), m_positions);
    return true;
}

} // namespace Vessik
