/*
 * Checks that Vessik::FaceMeshAlgoFactory triangulates faces exactly as Open CASCADE's own
 * BRepMesh_MeshAlgoFactory does. MeshWith meshes a fresh copy of a shape with fixed deflection and
 * angle, hands the given factory to the per-face discretisation step, and collects each face's
 * nodes and triangles in explorer order. The test meshes several kinds of shape with both
 * factories and compares them face by face, so any difference in node coordinates, node order or
 * triangle indices fails.
 */
#include "kernel/FaceMeshAlgoFactory.h"
#include "tests/kernel/support/ShapeFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_Context.hxx>
#include <BRepMesh_FaceDiscret.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepMesh_MeshAlgoFactory.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// One face's triangulation as plain values; operator== compares the doubles exactly, with no
// tolerance.
struct FaceMesh
{
    std::vector<std::array<double, 3>> nodes;
    std::vector<std::array<int, 3>> triangles;

    bool operator==(const FaceMesh& other) const
    {
        return nodes == other.nodes && triangles == other.triangles;
    }
};

// Meshes a copy of the shape, as the kernel's tessellation does, choosing each face's
// algorithm with the given factory.
std::vector<FaceMesh> MeshWith(const TopoDS_Shape& shape, const Handle(IMeshTools_MeshAlgoFactory)& factory)
{
    // Meshing a copy keeps the triangulation stored by one run from being seen by the next run on
    // the same input shape.
    const TopoDS_Shape copy = BRepBuilderAPI_Copy(shape).Shape();
    BRepMesh_IncrementalMesh mesher;
    mesher.SetShape(copy);
    mesher.ChangeParameters().Deflection = 0.02;
    mesher.ChangeParameters().Angle = 0.35;
    // Faces are meshed in parallel for both factories, so the comparison covers concurrent meshing
    // too.
    mesher.ChangeParameters().InParallel = Standard_True;
    Handle(BRepMesh_Context) context = new BRepMesh_Context;
    // Only the face discretisation step is given the factory under test.
    context->SetFaceDiscret(new BRepMesh_FaceDiscret(factory));
    mesher.Perform(context);

    std::vector<FaceMesh> meshes;
    for (TopExp_Explorer faces(copy, TopAbs_FACE); faces.More(); faces.Next())
    {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation =
            BRep_Tool::Triangulation(TopoDS::Face(faces.Current()), location);
        // An entry is added even for a face with no triangulation, so both vectors keep one entry
        // per face in the same order.
        FaceMesh& mesh = meshes.emplace_back();
        if (triangulation.IsNull())
            continue;
        // Poly_Triangulation numbers nodes and triangles from 1, and the triangle indices are kept
        // 1-based as stored.
        for (int i = 1; i <= triangulation->NbNodes(); ++i)
        {
            const gp_Pnt node = triangulation->Node(i);
            mesh.nodes.push_back({node.X(), node.Y(), node.Z()});
        }
        for (int i = 1; i <= triangulation->NbTriangles(); ++i)
        {
            std::array<int, 3>& triangle = mesh.triangles.emplace_back();
            triangulation->Triangle(i).Get(triangle[0], triangle[1], triangle[2]);
        }
    }
    return meshes;
}

TopoDS_Shape CrossDrilledShaft()
{
    // A shaft of radius 10 and length 60, cut by a drill of radius 4 along X at mid-height; the
    // drill runs from x = -20 to x = 20, so it passes through both walls.
    const TopoDS_Shape shaft = BRepPrimAPI_MakeCylinder(10.0, 60.0).Shape();
    const TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-20.0, 0.0, 30.0), gp::DX()), 4.0, 40.0).Shape();
    return BRepAlgoAPI_Cut(shaft, drill).Shape();
}

// The factory only changes how planes are meshed, and not what their mesh is.
TEST(FaceMeshAlgoFactoryTest, EveryKindOfFaceMeshesToTheKernelsOwnTriangles)
{
    const struct
    {
        const char* name;
        TopoDS_Shape shape;
    } cases[] = {
        {"plane drilled with 144 holes", ShapeFixtures::DrilledPlate(12)},
        {"cylinder with a hole across it", CrossDrilledShaft()},
        {"sphere", BRepPrimAPI_MakeSphere(20.0).Shape()},
        {"cone", BRepPrimAPI_MakeCone(10.0, 2.0, 30.0).Shape()},
        {"torus", BRepPrimAPI_MakeTorus(20.0, 5.0).Shape()},
        {"fillets", ShapeFixtures::Bracket()},
    };
    for (const auto& shapeCase : cases)
    {
        SCOPED_TRACE(shapeCase.name);
        const std::vector<FaceMesh> kernels = MeshWith(shapeCase.shape, new BRepMesh_MeshAlgoFactory);
        const std::vector<FaceMesh> ours = MeshWith(shapeCase.shape, new Vessik::FaceMeshAlgoFactory);
        // Sizes must match before the loop indexes both vectors by the same face number.
        ASSERT_EQ(kernels.size(), ours.size());
        for (size_t face = 0; face < kernels.size(); ++face)
        {
            // Requiring a non-empty kernel mesh keeps a face from passing only because both
            // factories produced nothing for it.
            EXPECT_FALSE(kernels[face].triangles.empty()) << "face " << face;
            EXPECT_TRUE(kernels[face] == ours[face]) << "face " << face;
        }
    }
}

} // namespace
