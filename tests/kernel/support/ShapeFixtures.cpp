/*
 * Builds Open CASCADE shapes for tests and writes them out as STEP or IGES. Most builders start
 * from a primitive maker, then apply fillets and boolean cuts one after another, each step working
 * on the shape the previous step returned. The bracket, the block grid and the drilled plate make
 * their holes by cutting away cylinders that start 1 mm outside one face and end 1 mm beyond the
 * other. Compounds group shapes without fusing them. The two writers take any shape and a path and
 * report success as a bool.
 */
#include "tests/kernel/support/ShapeFixtures.h"

#include <APIHeaderSection_MakeHeader.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <STEPControl_Writer.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Pln.hxx>

namespace {

// Bracket sizes in mm; the plate and the upright share kThickness, so their inner corner lies on
// the line y = z = kThickness.
constexpr double kLength = 80.0;    // along x
constexpr double kDepth = 50.0;     // base plate, along y
constexpr double kHeight = 60.0;    // upright, along z
constexpr double kThickness = 8.0;
constexpr double kFilletRadius = 6.0;

// True when both ends of the edge's 3D curve lie on y = z = kThickness within 1e-6. In the bracket
// that is only the concave edge from (0, 8, 8) to (80, 8, 8). An edge without a 3D curve returns
// false.
bool IsInnerCornerEdge(const TopoDS_Edge& edge)
{
    const auto atCorner = [](const gp_Pnt& p) {
        return std::abs(p.Y() - kThickness) < 1e-6 && std::abs(p.Z() - kThickness) < 1e-6;
    };
    double first = 0.0, last = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    return !curve.IsNull() && atCorner(curve->Value(first)) && atCorner(curve->Value(last));
}

// Subtracts a cylinder of the given radius that starts at the axis origin and runs `depth` along
// the axis direction; callers make it long enough to pass right through the solid.
TopoDS_Shape DrillHole(const TopoDS_Shape& part, const gp_Ax2& axis, double radius,
                       double depth)
{
    return BRepAlgoAPI_Cut(part, BRepPrimAPI_MakeCylinder(axis, radius, depth).Shape()).Shape();
}

} // namespace

TopoDS_Shape ShapeFixtures::Box(double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(dx, dy, dz).Shape();
}

TopoDS_Shape ShapeFixtures::Cylinder(double radius, double height)
{
    return BRepPrimAPI_MakeCylinder(radius, height).Shape();
}

// Both entries share the one underlying shape; the second differs only by a location moved offsetX
// along x, so no geometry is copied.
TopoDS_Shape ShapeFixtures::TwoPlacedInstances(const TopoDS_Shape& solid, double offsetX)
{
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(offsetX, 0.0, 0.0));
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    builder.Add(compound, solid);
    builder.Add(compound, solid.Moved(TopLoc_Location(shift)));
    return compound;
}

TopoDS_Shape ShapeFixtures::Bracket()
{
    // L-shaped profile in the y-z plane, pushed along x.
    BRepBuilderAPI_MakePolygon profile;
    // Corners: (0,0,0), (0,50,0), (0,50,8), (0,8,8), the inner corner, then (0,8,60) and (0,0,60);
    // Close joins the last back to the first.
    profile.Add(gp_Pnt(0, 0, 0));
    profile.Add(gp_Pnt(0, kDepth, 0));
    profile.Add(gp_Pnt(0, kDepth, kThickness));
    profile.Add(gp_Pnt(0, kThickness, kThickness));
    profile.Add(gp_Pnt(0, kThickness, kHeight));
    profile.Add(gp_Pnt(0, 0, kHeight));
    profile.Close();
    const TopoDS_Face section = BRepBuilderAPI_MakeFace(profile.Wire()).Face();
    // Sweeping the L face 80 mm along +x gives the solid bracket.
    TopoDS_Shape part = BRepPrimAPI_MakePrism(section, gp_Vec(kLength, 0, 0)).Shape();

    // The explorer runs over the unfilleted part; only the inner corner edge matches, so that edge
    // alone gets the 6 mm round.
    BRepFilletAPI_MakeFillet fillet(part);
    for (TopExp_Explorer edges(part, TopAbs_EDGE); edges.More(); edges.Next())
        if (IsInnerCornerEdge(TopoDS::Edge(edges.Current())))
            fillet.Add(kFilletRadius, TopoDS::Edge(edges.Current()));
    part = fillet.Shape();

    // (50 + 8) / 2 + 4 = 33 mm in y, on the base between the upright and the front edge; the two
    // holes sit at x = 20 and x = 60, radius 4.5.
    const double boltY = (kDepth + kThickness) / 2.0 + 4.0;
    for (const double x : {kLength / 4.0, 3.0 * kLength / 4.0})
        part = DrillHole(part, gp_Ax2(gp_Pnt(x, boltY, -1.0), gp::DZ()), 4.5, kThickness + 2.0);
    // The large hole runs along +y through the upright, from y = -1 to 9, centred at x = 40 and 38
    // mm up, radius 10.
    part = DrillHole(part, gp_Ax2(gp_Pnt(kLength / 2.0, -1.0, 38.0), gp::DY()), 10.0,
                     kThickness + 2.0);
    return part;
}

// Blocks are 10 mm wide on a 12 mm pitch, so neighbours keep a 2 mm gap and stay separate solids;
// n <= 0 gives an empty compound.
TopoDS_Shape ShapeFixtures::BlockGrid(int n)
{
    TopoDS_Compound grid;
    BRep_Builder builder;
    builder.MakeCompound(grid);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            const gp_Pnt corner(12.0 * i, 12.0 * j, 0.0);
            const TopoDS_Shape block = BRepPrimAPI_MakeBox(corner, 10.0, 10.0, 6.0).Shape();
            BRepFilletAPI_MakeFillet rounded(block);
            // Every edge of the block gets a 1 mm round, which is what raises the face count per
            // block.
            for (TopExp_Explorer edges(block, TopAbs_EDGE); edges.More(); edges.Next())
                rounded.Add(1.0, TopoDS::Edge(edges.Current()));
            // The hole is centred on the block, radius 2.5, from z = -1 to 7 through the 6 mm
            // height.
            const gp_Ax2 axis(gp_Pnt(corner.X() + 5.0, corner.Y() + 5.0, -1.0), gp::DZ());
            builder.Add(grid, DrillHole(rounded.Shape(), axis, 2.5, 8.0));
        }
    return grid;
}

// All n * n holes are cut in one boolean with a list of tools, not one cut per hole. Centres at
// 10i + 5 with radius 3 leave 4 mm between holes and 2 mm to each edge; each cylinder runs from z
// = -1 to 6 through the 5 mm plate.
TopoDS_Shape ShapeFixtures::DrilledPlate(int n)
{
    TopTools_ListOfShape plate;
    plate.Append(BRepPrimAPI_MakeBox(10.0 * n, 10.0 * n, 5.0).Shape());
    TopTools_ListOfShape drills;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            drills.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10.0 * i + 5.0, 10.0 * j + 5.0, -1.0), gp::DZ()),
                                                   3.0, 7.0).Shape());
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(plate);
    cut.SetTools(drills);
    cut.Build();
    return cut.Shape();
}

TopoDS_Shape ShapeFixtures::Vertex(double x, double y, double z)
{
    return BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Shape();
}

TopoDS_Shape ShapeFixtures::Scaled(const TopoDS_Shape& shape, double factor)
{
    gp_Trsf scale;
    scale.SetScale(gp::Origin(), factor);
    // The true flag copies the geometry, so the result has its own scaled geometry and not just
    // the input with a location attached.
    return BRepBuilderAPI_Transform(shape, scale, true).Shape();
}

TopoDS_Shape ShapeFixtures::ScaledAlongAxes(const TopoDS_Shape& shape, double factor)
{
    gp_GTrsf scale;
    // gp_GTrsf starts as identity; setting the three diagonal entries to factor gives the same
    // scale as Scaled, but it goes through BRepBuilderAPI_GTransform's general transformation.
    for (int axis = 1; axis <= 3; ++axis)
        scale.SetValue(axis, axis, factor);
    return BRepBuilderAPI_GTransform(shape, scale, true).Shape();
}

TopoDS_Shape ShapeFixtures::BoxAndSliverFace()
{
    const gp_Pnt start(0, 0, 0), end(10, 0, 0);
    const TopoDS_Edge line = BRepBuilderAPI_MakeEdge(start, end);
    // The arc goes from end through (5, 1e-6, 0) back to start, so it bows 1e-6 mm off the line,
    // and the two edges together close the wire.
    const TopoDS_Edge arc = BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(end, gp_Pnt(5, 1e-6, 0), start).Value());
    // gp_Pln() is the XY plane through the origin, which holds both edges; true makes the face the
    // inside of the wire.
    const TopoDS_Face sliver = BRepBuilderAPI_MakeFace(gp_Pln(), BRepBuilderAPI_MakeWire(line, arc), true);
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    builder.Add(compound, sliver);
    // The box starts at y = 20, well clear of the sliver at y ≈ 0, so the two do not touch.
    builder.Add(compound, BRepPrimAPI_MakeBox(gp_Pnt(0, 20, 0), 100, 100, 100).Shape());
    return compound;
}

bool ShapeFixtures::WriteStep(const TopoDS_Shape& shape, const std::string& path)
{
    STEPControl_Writer writer;
    // STEPControl_AsIs writes the shape as its own topology type; if the transfer fails, the
    // function returns before anything is written.
    if (writer.Transfer(shape, STEPControl_AsIs) != IFSelect_RetDone)
        return false;
    // A fixed time stamp keeps the shipped sample byte for byte the same on every run.
    APIHeaderSection_MakeHeader header(writer.Model());
    header.SetTimeStamp(new TCollection_HAsciiString("2026-01-01T00:00:00"));
    return writer.Write(path.c_str()) == IFSelect_RetDone;
}

bool ShapeFixtures::WriteIges(const TopoDS_Shape& shape, const std::string& path)
{
    // Init sets up IGES writing and runs again on each call.
    IGESControl_Controller::Init();
    // Written as a solid (B-rep mode), so that faces share their edges as in the STEP files.
    IGESControl_Writer writer("MM", 1);
    if (!writer.AddShape(shape))
        return false;
    // ComputeModel turns the added shapes into the IGES model; it must come after AddShape and
    // before Write.
    writer.ComputeModel();
    return writer.Write(path.c_str());
}
