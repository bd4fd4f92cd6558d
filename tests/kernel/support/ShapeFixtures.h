#pragma once

#include <TopoDS_Shape.hxx>

#include <string>

// Shapes built with Open CASCADE for tests, and the sample part shipped to users.
class ShapeFixtures
{
public:
    static TopoDS_Shape Box(double dx, double dy, double dz);
    static TopoDS_Shape Cylinder(double radius, double height);
    // The same solid placed twice, side by side, as one compound.
    static TopoDS_Shape TwoPlacedInstances(const TopoDS_Shape& solid, double offsetX);
    // An angle bracket 80 x 50 x 60 mm: a base plate and an upright, 8 mm thick, joined
    // by a 6 mm fillet, with two bolt holes in the base and one large hole in the upright.
    static TopoDS_Shape Bracket();
    // A grid of n x n separate blocks, 10 x 10 x 6 mm, every edge rounded, each drilled
    // through: 27 faces a block, so n = 7 gives over 1300 faces and a file of a few MB.
    static TopoDS_Shape BlockGrid(int n);
    // A plate 10n x 10n x 5 mm drilled through on a grid of n x n holes of 6 mm: two planar
    // faces with n * n holes each.
    static TopoDS_Shape DrilledPlate(int n);
    static TopoDS_Shape Vertex(double x, double y, double z);
    // The shape scaled about the origin, its geometry rebuilt at the new size.
    static TopoDS_Shape Scaled(const TopoDS_Shape& shape, double factor);
    // The same with each axis scaled on its own (a general transformation of the geometry).
    static TopoDS_Shape ScaledAlongAxes(const TopoDS_Shape& shape, double factor);
    // A 100 mm box and, beside it, a flat face between a 10 mm line and an arc that bulges
    // 1e-6 mm from it: too thin for Open CASCADE's mesher, which leaves it unmeshed.
    static TopoDS_Shape BoxAndSliverFace();

    // Both return false when Open CASCADE cannot write the file.
    static bool WriteStep(const TopoDS_Shape& shape, const std::string& path);
    static bool WriteIges(const TopoDS_Shape& shape, const std::string& path);
};
