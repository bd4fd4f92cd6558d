#pragma once

#include <TopoDS_Shape.hxx>

namespace Vessik {

// Meshes every face and free edge of a shape in place, in parallel, with tolerances
// scaled to the shape's size so that a watch part and a ship hull look alike on screen.
class ShapeTessellator
{
public:
    // Chordal deviation allowed, as a fraction of the bounding box diagonal: 0.1 % keeps
    // holes and fillets round at full-window size, while finer values multiply the triangle
    // count and time without a visible change (the bench's deflection table shows both).
    static constexpr double kDefaultLinearDeflectionRatio = 0.001;
    // Largest angle between the normals of neighbouring facets, in radians (20 degrees):
    // small curved features on large parts stay smooth, where the linear value alone would
    // give them only a few facets.
    static constexpr double kDefaultAngularDeflection = 0.35;

    explicit ShapeTessellator(double linearDeflectionRatio = kDefaultLinearDeflectionRatio,
                              double angularDeflection = kDefaultAngularDeflection);

    // False when the shape has no finite size to scale the tolerances to.
    bool Tessellate(const TopoDS_Shape& shape) const;

private:
    double m_linearDeflectionRatio;
    double m_angularDeflection;
};

} // namespace Vessik
