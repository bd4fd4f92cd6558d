#pragma once

#include <IMeshTools_MeshAlgoFactory.hxx>

namespace Vessik {

// Chooses how each face is triangulated: as Open CASCADE's own factory does for every kind of
// surface, with one change for planes (see the source) that leaves their triangles as they were.
class FaceMeshAlgoFactory : public IMeshTools_MeshAlgoFactory
{
public:
    FaceMeshAlgoFactory();

    Handle(IMeshTools_MeshAlgo) GetAlgo(const GeomAbs_SurfaceType surfaceType,
                                        const IMeshTools_Parameters& parameters) const override;

    DEFINE_STANDARD_RTTI_INLINE(FaceMeshAlgoFactory, IMeshTools_MeshAlgoFactory)

private:
    Handle(IMeshTools_MeshAlgoFactory) m_kernelFactory;
};

} // namespace Vessik
