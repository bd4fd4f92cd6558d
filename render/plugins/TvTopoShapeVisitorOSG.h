#pragma once

#include "kernel/TvTopoShapeVisitor.h"

#include <osg/Geode>
#include <osg/ref_ptr>

namespace Vessik {

// Turns the kernel's faces into light grey triangle geometries and its edges into dark
// grey line strips, one drawable each, all in one geode.
class TvTopoShapeVisitorOSG : public TvTopoShapeVisitor
{
public:
    TvTopoShapeVisitorOSG();
    ~TvTopoShapeVisitorOSG() override;

    void VisitFace(const std::vector<float>& positions,
                   const std::vector<std::uint32_t>& triangleIndices,
                   const std::vector<float>& normals,
                   const std::vector<float>& textureCoordinates) override;
    void VisitEdge(const std::vector<float>& polylinePoints) override;

    osg::ref_ptr<osg::Geode> m_geode;
};

} // namespace Vessik
