#pragma once

#include <osg/NodeVisitor>

// Makes a graph that a reader returned safe to draw. OpenGL follows every index and reads
// every per-vertex entry it is told to, so a primitive set that reaches past the vertices, or
// an array shorter than its binding needs, would make a frame read outside the graph's
// memory; readers of damaged MD2 and STL files return such graphs. What is inconsistent is
// cut to its consistent part where that is plain (a run of vertices past the end, triangles
// among which some index past it), and left out otherwise; consistent geometry is left
// exactly as it is.
class TvGraphCheck : public osg::NodeVisitor {
public:
    // Returns how many primitive sets and arrays were cut or left out.
    static unsigned makeDrawable(osg::Node& node);

    void apply(osg::Geometry& geometry) override;

private:
    TvGraphCheck();

    void checkPrimitiveSets(osg::Geometry& geometry, unsigned vertexCount);
    void checkArrays(osg::Geometry& geometry, unsigned vertexCount);

    unsigned m_repairs = 0;
};
