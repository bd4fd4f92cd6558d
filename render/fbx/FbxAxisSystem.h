#pragma once

#include <osg/Matrixd>

struct aiScene;

// The axes and unit that an FBX file declares in its global settings, and the matrices that
// carry its coordinates into the viewer's (Z up, looking along +Y, metres) and back.
class FbxAxisSystem
{
public:
    // What the file declares, as Assimp reports it; FBX's defaults where it declares nothing.
    static FbxAxisSystem of(const aiScene& scene);
    // What Assimp's FBX exporter writes: Y up, Z towards the viewer, centimetres.
    static FbxAxisSystem exported();

    osg::Matrixd toViewer() const;
    osg::Matrixd fromViewer() const;

private:
    FbxAxisSystem() = default;
    bool isValid() const;

    int upAxis_ = 1;
    int upSign_ = 1;
    int frontAxis_ = 2;
    int frontSign_ = 1;
    int coordAxis_ = 0;
    int coordSign_ = 1;
    double centimetresPerUnit_ = 1.0;
};
