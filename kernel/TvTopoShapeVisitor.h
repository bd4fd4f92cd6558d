#pragma once

#include "kernel/CormundExport.h"

#include <cstdint>
#include <vector>

namespace Vessik {

// Reads a STEP or IGES file, tessellates it and reports the result piece by piece:
// one VisitFace call per face occurrence and one VisitEdge call per edge occurrence,
// all on the calling thread, one at a time, before ReadStep or ReadIges returns.
// Reads started on several threads take turns.
class CORMUND_EXPORT TvTopoShapeVisitor
{
public:
    TvTopoShapeVisitor();
    virtual ~TvTopoShapeVisitor();

    TvTopoShapeVisitor(const TvTopoShapeVisitor&) = delete;
    TvTopoShapeVisitor& operator=(const TvTopoShapeVisitor&) = delete;

    // One face: x, y, z per vertex; three vertex numbers (from 0) per triangle, wound
    // counter-clockwise seen from outside; x, y, z of a unit normal per vertex; s, t per vertex.
    virtual void VisitFace(const std::vector<float>& positions,
                           const std::vector<std::uint32_t>& triangleIndices,
                           const std::vector<float>& normals,
                           const std::vector<float>& textureCoordinates);

    // One edge: x, y, z of each point of its open polyline, in order.
    virtual void VisitEdge(const std::vector<float>& polylinePoints);

    // True when the file was read and everything to show has been reported (nothing, for a
    // model of points or one smaller than the kernel's precision); false when it is
    // missing, unreadable, damaged or holds no shape. Never throws.
    bool ReadStep(const char* fileName);
    bool ReadIges(const char* fileName);
};

} // namespace Vessik
