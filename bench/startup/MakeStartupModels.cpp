// Writes the model files that the start-up benchmark opens, made here with Open CASCADE and
// Assimp rather than downloaded:
//
//   make-startup-models FOLDER
//
//   plate.step   a drilled plate of some 300 faces: a part of everyday size
//   plate.iges   the same part as IGES
//   block.step   a drilled block of 1,200 faces that takes Open CASCADE seconds to read and mesh
//   knot.stl     a knotted tube of 100,000 triangles (binary STL)
//   knot.fbx     the same mesh as FBX
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Circle.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Writer.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct DrilledPlate {
    int columns;
    int rows;
    double thickness;
    // Rounded holes mesh into many more triangles than chamfered ones.
    bool roundedHoles;
};

constexpr double HolePitch = 12.0;
constexpr double HoleRadius = 3.5;
constexpr double FilletRadius = 1.0;
constexpr double ChamferLength = 0.6;

// A plate drilled through on a grid, each hole chamfered at the bottom and rounded or chamfered
// at the top: three faces a hole besides the plate's own six.
TopoDS_Shape MakeDrilledPlate(const DrilledPlate& plate)
{
    const double width = plate.columns * HolePitch;
    const double depth = plate.rows * HolePitch;
    TopoDS_Shape part = BRepPrimAPI_MakeBox(width, depth, plate.thickness).Shape();
    TopTools_ListOfShape drills;
    for (int column = 0; column < plate.columns; ++column)
        for (int row = 0; row < plate.rows; ++row) {
            const gp_Pnt base((column + 0.5) * HolePitch, (row + 0.5) * HolePitch, -1.0);
            drills.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(base, gp::DZ()), HoleRadius, plate.thickness + 2.0).Shape());
        }
    BRepAlgoAPI_Cut cut;
    TopTools_ListOfShape arguments;
    arguments.Append(part);
    cut.SetArguments(arguments);
    cut.SetTools(drills);
    cut.Build();
    part = cut.Shape();

    const auto holeEdgesAt = [&part](double z, auto&& use) {
        for (TopExp_Explorer edges(part, TopAbs_EDGE); edges.More(); edges.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(edges.Current());
            double first = 0.0, last = 0.0;
            const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
            if (!curve.IsNull() && curve->IsKind(STANDARD_TYPE(Geom_Circle))
                && std::abs(curve->Value(first).Z() - z) < 1e-6)
                use(edge);
        }
    };
    if (plate.roundedHoles) {
        BRepFilletAPI_MakeFillet fillet(part);
        holeEdgesAt(plate.thickness, [&](const TopoDS_Edge& edge) { fillet.Add(FilletRadius, edge); });
        part = fillet.Shape();
    }
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdges;
    TopExp::MapShapesAndAncestors(part, TopAbs_EDGE, TopAbs_FACE, facesOfEdges);
    BRepFilletAPI_MakeChamfer chamfer(part);
    const auto chamferEdge = [&](const TopoDS_Edge& edge) {
        chamfer.Add(ChamferLength, ChamferLength, edge, TopoDS::Face(facesOfEdges.FindFromKey(edge).First()));
    };
    holeEdgesAt(0.0, chamferEdge);
    if (!plate.roundedHoles)
        holeEdgesAt(plate.thickness, chamferEdge);
    return chamfer.Shape();
}

bool WriteStep(const TopoDS_Shape& shape, const std::string& path)
{
    STEPControl_Writer writer;
    return writer.Transfer(shape, STEPControl_AsIs) == IFSelect_RetDone && writer.Write(path.c_str()) == IFSelect_RetDone;
}

bool WriteIges(const TopoDS_Shape& shape, const std::string& path)
{
    IGESControl_Controller::Init();
    IGESControl_Writer writer("MM", 1);
    return writer.AddShape(shape) && (writer.ComputeModel(), writer.Write(path.c_str()));
}

// A tube of the given radius along a (2,3) torus knot: ringCount rings of sideCount vertices,
// two triangles between neighbours.
std::unique_ptr<aiScene> MakeKnotTube(unsigned ringCount, unsigned sideCount)
{
    const auto knot = [](double t) {
        const double r = 2.0 + std::cos(3.0 * t);
        return aiVector3D(float(r * std::cos(2.0 * t)), float(r * std::sin(2.0 * t)), float(-std::sin(3.0 * t)));
    };
    constexpr double TubeRadius = 0.35;
    constexpr double Turn = 2.0 * M_PI;
    auto* mesh = new aiMesh;
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = ringCount * sideCount;
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    mesh->mNormals = new aiVector3D[mesh->mNumVertices];
    for (unsigned ring = 0; ring < ringCount; ++ring) {
        const double t = Turn * ring / ringCount;
        const aiVector3D centre = knot(t);
        aiVector3D tangent = knot(t + 1e-4) - centre;
        tangent.Normalize();
        // A side vector that is never parallel to the tangent: the knot never runs along z.
        aiVector3D side = tangent ^ aiVector3D(0, 0, 1);
        side.Normalize();
        const aiVector3D up = side ^ tangent;
        for (unsigned s = 0; s < sideCount; ++s) {
            const double a = Turn * s / sideCount;
            const aiVector3D normal = side * float(std::cos(a)) + up * float(std::sin(a));
            mesh->mNormals[ring * sideCount + s] = normal;
            mesh->mVertices[ring * sideCount + s] = centre + normal * float(TubeRadius);
        }
    }
    mesh->mNumFaces = 2 * ringCount * sideCount;
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    unsigned face = 0;
    for (unsigned ring = 0; ring < ringCount; ++ring)
        for (unsigned s = 0; s < sideCount; ++s) {
            const unsigned next = (ring + 1) % ringCount, around = (s + 1) % sideCount;
            const unsigned a = ring * sideCount + s, b = ring * sideCount + around;
            const unsigned c = next * sideCount + s, d = next * sideCount + around;
            for (const std::array<unsigned, 3>& corners : {std::array<unsigned, 3>{a, c, b}, std::array<unsigned, 3>{b, c, d}}) {
                aiFace& triangle = mesh->mFaces[face++];
                triangle.mNumIndices = 3;
                triangle.mIndices = new unsigned[3]{corners[0], corners[1], corners[2]};
            }
        }
    auto scene = std::make_unique<aiScene>();
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh*[1]{mesh};
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial*[1]{new aiMaterial};
    scene->mRootNode = new aiNode("knot");
    scene->mRootNode->mNumMeshes = 1;
    scene->mRootNode->mMeshes = new unsigned[1]{0};
    return scene;
}

bool Export(const aiScene& scene, const char* format, const std::string& path)
{
    Assimp::Exporter exporter;
    if (exporter.Export(&scene, format, path) == aiReturn_SUCCESS)
        return true;
    std::fprintf(stderr, "%s: %s\n", path.c_str(), exporter.GetErrorString());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // Open CASCADE's transfer statistics would fill the terminal.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const auto in = [&folder](const char* name) { return (folder / name).string(); };

    const TopoDS_Shape plate = MakeDrilledPlate({10, 10, 6.0, true});
    const std::unique_ptr<aiScene> knot = MakeKnotTube(1000, 50);
    const bool written = WriteStep(plate, in("plate.step")) && WriteIges(plate, in("plate.iges"))
                         && WriteStep(MakeDrilledPlate({20, 20, 10.0, false}), in("block.step"))
                         && Export(*knot, "stlb", in("knot.stl")) && Export(*knot, "fbxa", in("knot.fbx"));
    if (!written) {
        std::fprintf(stderr, "cannot write the models into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
