#include "kernel/ShapeTessellator.h"

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <Bnd_Box.hxx>
#include <IMeshTools_Parameters.hxx>

#include <cmath>

namespace Vessik {

ShapeTessellator::ShapeTessellator(double linearDeflectionRatio, double angularDeflection)
    : m_linearDeflectionRatio(linearDeflectionRatio), m_angularDeflection(angularDeflection)
{
}

bool ShapeTessellator::Tessellate(const TopoDS_Shape& shape) const
{
    Bnd_Box bounds;
    BRepBndLib::Add(shape, bounds, false);
    if (bounds.IsVoid())
        return true; // only points: nothing to mesh
    if (bounds.IsOpenXmin() || bounds.IsOpenXmax() || bounds.IsOpenYmin() ||
        bounds.IsOpenYmax() || bounds.IsOpenZmin() || bounds.IsOpenZmax())
        return false;
    const double diagonal = std::sqrt(bounds.SquareExtent());
    if (!std::isfinite(diagonal) || diagonal <= 0.0)
        return false;

    IMeshTools_Parameters parameters;
    parameters.Deflection = m_linearDeflectionRatio * diagonal;
    parameters.Angle = m_angularDeflection;
    parameters.Relative = Standard_False;
    parameters.InParallel = Standard_True;
    BRepMesh_IncrementalMesh mesher(shape, parameters);
    return true;
}

} // namespace Vessik
