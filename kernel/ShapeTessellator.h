#pragma once

#include <TopoDS_Shape.hxx>

namespace Vessik {

// Meshes every face and free edge of a shape in place, in parallel, with tolerances
// scaled to the shape's size so that a watch part and a ship hull look alike on screen.
class ShapeTessellator
{
public:
    // Tolerances, chosen on real parts with the read bench and by looking at the pictures:
    // - linear: chordal deviation of 0.1 % of the bounding-box diagonal, about one pixel when
    //   the part fills a 1000-pixel window. At 0.5 % silhouettes of bosses and holes turn
    //   visibly polygonal; at 0.02 % nothing changes on screen while the triangle count grows
    //   three to five times (20 630 against 6 436 on a 1.8 MB STEP assembly).
    // - angular: 20 degrees between neighbouring facets, so that a small hole in a large
    //   part still gets at least 18 sides where the linear value alone would give it a few;
    //   0.5 rad leaves such holes faceted, 0.2 rad doubles the triangles for no visible gain.
    static constexpr double kDefaultLinearDeflectionRatio = 0.001;
    static constexpr double kDefaultAngularDeflection = 0.35;

    enum class Outcome
    {
        Meshed,
        // Only points, or a shape so small that its tolerance falls below the kernel's
        // precision: there is nothing to draw, which is not a failure.
        NothingToMesh,
        // No finite size to scale the tolerances to.
        Unbounded,
    };

    explicit ShapeTessellator(double linearDeflectionRatio = kDefaultLinearDeflectionRatio,
                              double angularDeflection = kDefaultAngularDeflection);

    Outcome Tessellate(const TopoDS_Shape& shape) const;

private:
    void DivideEdgesOfUnmeshedFaces(const TopoDS_Shape& shape, double linearDeflection) const;

    double m_linearDeflectionRatio;
    double m_angularDeflection;
};

} // namespace Vessik
