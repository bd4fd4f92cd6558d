#include "kernel/FaceMeshAlgoFactory.h"

#include <BRepMesh_DefaultRangeSplitter.hxx>
#include <BRepMesh_DelaunayBaseMeshAlgo.hxx>
#include <BRepMesh_DelaunayNodeInsertionMeshAlgo.hxx>
#include <BRepMesh_MeshAlgoFactory.hxx>

#include <utility>

namespace Vessik {

namespace {

// The kernel's algorithm for planes, searching the triangles' circumcircles on the
// triangulator's default grid instead of one sized from the node count (2^log10(n) cells a
// side). With the finer grid, each circle of a plane with hundreds of holes lands in many
// cells, and the grid keeps every cell entry it ever made until the face is done: a block of
// 400 drilled holes meshed in 2.1 s with a 400 MB peak, and in 0.8 s and 170 MB on the default
// grid. The grid only speeds up the search, so the triangles are the same.
class PlaneMeshAlgo
    : public BRepMesh_DelaunayNodeInsertionMeshAlgo<BRepMesh_DefaultRangeSplitter, BRepMesh_DelaunayBaseMeshAlgo>
{
protected:
    std::pair<Standard_Integer, Standard_Integer> getCellsCount(const Standard_Integer) override
    {
        return {-1, -1};
    }
};

} // namespace

FaceMeshAlgoFactory::FaceMeshAlgoFactory()
    : m_kernelFactory(new BRepMesh_MeshAlgoFactory)
{
}

Handle(IMeshTools_MeshAlgo) FaceMeshAlgoFactory::GetAlgo(const GeomAbs_SurfaceType surfaceType,
                                                         const IMeshTools_Parameters& parameters) const
{
    if (surfaceType == GeomAbs_Plane)
        return new PlaneMeshAlgo;
    return m_kernelFactory->GetAlgo(surfaceType, parameters);
}

} // namespace Vessik
