#include "kernel/ShapeTessellator.h"

#include "kernel/FaceMeshAlgoFactory.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepMesh_Context.hxx>
#include <BRepMesh_FaceDiscret.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Polygon3D.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <cmath>

namespace Vessik {

namespace {

bool IsOpen(const Bnd_Box& bounds)
{
    return bounds.IsOpenXmin() || bounds.IsOpenXmax() || bounds.IsOpenYmin() ||
           bounds.IsOpenYmax() || bounds.IsOpenZmin() || bounds.IsOpenZmax();
}

// The bounds of what can be drawn. A face without any wire (what shape healing leaves of a
// face whose edges were all below the precision) spans its whole, maybe infinite, surface
// and has no outline to mesh, so it does not count.
Bnd_Box DrawableBounds(const TopoDS_Shape& shape)
{
    Bnd_Box bounds;
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next())
        if (TopExp_Explorer(faces.Current(), TopAbs_WIRE).More())
            BRepBndLib::Add(faces.Current(), bounds, false);
    for (TopExp_Explorer edges(shape, TopAbs_EDGE, TopAbs_FACE); edges.More(); edges.Next())
        BRepBndLib::Add(edges.Current(), bounds, false);
    for (TopExp_Explorer vertices(shape, TopAbs_VERTEX, TopAbs_EDGE); vertices.More(); vertices.Next())
        BRepBndLib::Add(vertices.Current(), bounds, false);
    return bounds;
}

bool IsMeshed(const TopoDS_Face& face)
{
    TopLoc_Location location;
    return !BRep_Tool::Triangulation(face, location).IsNull();
}

// A polyline along the edge's own curve, kept in the edge's shared geometry as the mesher
// keeps those of free edges, so that every placed instance of the edge finds it.
void GivePolyline(const TopoDS_Edge& edge, double linearDeflection, double angularDeflection)
{
    TopLoc_Location location;
    if (BRep_Tool::Degenerated(edge) || !BRep_Tool::Polygon3D(edge, location).IsNull() ||
        !BRep_Tool::IsGeometric(edge))
        return;
    const TopoDS_Edge unplaced = TopoDS::Edge(edge.Located(TopLoc_Location()));
    try
    {
        const BRepAdaptor_Curve curve(unplaced);
        const GCPnts_TangentialDeflection division(curve, angularDeflection, linearDeflection);
        const int count = division.NbPoints();
        if (count < 2)
            return;
        TColgp_Array1OfPnt nodes(1, count);
        TColStd_Array1OfReal parameters(1, count);
        for (int i = 1; i <= count; ++i)
        {
            nodes(i) = division.Value(i);
            parameters(i) = division.Parameter(i);
        }
        BRep_Builder().UpdateEdge(unplaced, new Poly_Polygon3D(nodes, parameters));
    }
    catch (const Standard_Failure&)
    {
        // A curve that cannot be divided leaves that one edge out, not the whole model.
    }
}

} // namespace

ShapeTessellator::ShapeTessellator(double linearDeflectionRatio, double angularDeflection)
    : m_linearDeflectionRatio(linearDeflectionRatio), m_angularDeflection(angularDeflection)
{
}

ShapeTessellator::Outcome ShapeTessellator::Tessellate(const TopoDS_Shape& shape) const
{
    const Bnd_Box bounds = DrawableBounds(shape);
    if (bounds.IsVoid())
        return Outcome::NothingToMesh;
    if (IsOpen(bounds))
        return Outcome::Unbounded;
    const double diagonal = std::sqrt(bounds.SquareExtent());
    if (!std::isfinite(diagonal))
        return Outcome::Unbounded;
    const double linearDeflection = m_linearDeflectionRatio * diagonal;
    // The mesher refuses tolerances below the precision; a point-sized model has nothing to show.
    if (linearDeflection < Precision::Confusion())
        return Outcome::NothingToMesh;

    IMeshTools_Parameters parameters;
    parameters.Deflection = linearDeflection;
    parameters.Angle = m_angularDeflection;
    parameters.Relative = Standard_False;
    parameters.InParallel = Standard_True;
    BRepMesh_IncrementalMesh mesher;
    mesher.SetShape(shape);
    mesher.ChangeParameters() = parameters;
    Handle(BRepMesh_Context) context = new BRepMesh_Context;
    context->SetFaceDiscret(new BRepMesh_FaceDiscret(new FaceMeshAlgoFactory));
    mesher.Perform(context);
    DivideEdgesOfUnmeshedFaces(shape, linearDeflection);
    return Outcome::Meshed;
}

// The mesher gives a face's edges their polylines on the face's mesh; a face it could not
// mesh (a sliver, a broken outline) would lose its outline too, unless a meshed neighbour
// shares it.
void ShapeTessellator::DivideEdgesOfUnmeshedFaces(const TopoDS_Shape& shape,
                                                  double linearDeflection) const
{
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next())
    {
        if (IsMeshed(TopoDS::Face(faces.Current())))
            continue;
        for (TopExp_Explorer edges(faces.Current(), TopAbs_EDGE); edges.More(); edges.Next())
            GivePolyline(TopoDS::Edge(edges.Current()), linearDeflection, m_angularDeflection);
    }
}

} // namespace Vessik
