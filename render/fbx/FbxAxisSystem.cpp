/*
 * Reads the axis and unit settings that Assimp copies from an FBX file's global settings into the
 * scene metadata, and builds the matrix into the viewer's frame from them. of() keeps the defaults
 * for absent or non-numeric keys and falls back to exported() when the result is no usable frame;
 * toViewer() builds a rotation with uniform scale, and fromViewer() inverts it.
 */
#include "render/fbx/FbxAxisSystem.h"

#include <assimp/scene.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Linear search over the parallel key and value arrays: the first exact key match wins, and a
// scene without metadata yields null.
const aiMetadataEntry* findEntry(const aiMetadata* metadata, const char* key)
{
    if (!metadata || !metadata->mKeys || !metadata->mValues)
        return nullptr;
    for (unsigned i = 0; i < metadata->mNumProperties; ++i)
        if (std::strcmp(metadata->mKeys[i].C_Str(), key) == 0)
            return &metadata->mValues[i];
    return nullptr;
}

// Files and Assimp versions differ in the number types they use for these settings.
std::optional<double> numberEntry(const aiMetadata* metadata, const char* key)
{
    const aiMetadataEntry* entry = findEntry(metadata, key);
    if (!entry || !entry->mData)
        return std::nullopt;
    switch (entry->mType) {
    case AI_BOOL: return *static_cast<const bool*>(entry->mData) ? 1.0 : 0.0;
    case AI_INT32: return *static_cast<const int32_t*>(entry->mData);
    case AI_UINT64: return double(*static_cast<const uint64_t*>(entry->mData));
    case AI_FLOAT: return *static_cast<const float*>(entry->mData);
    case AI_DOUBLE: return *static_cast<const double*>(entry->mData);
    default: return std::nullopt;
    }
}

// Truncates toward zero; an absent or non-numeric entry leaves the default in place.
void readInto(int& value, const aiMetadata* metadata, const char* key)
{
    if (std::optional<double> number = numberEntry(metadata, key))
        value = int(*number);
}

osg::Vec3d unitVector(int axis, int sign)
{
    osg::Vec3d v;
    // Only the sign's direction counts: any negative value gives -1, zero or positive gives +1.
    v[axis] = sign < 0 ? -1.0 : 1.0;
    return v;
}

} // namespace

FbxAxisSystem FbxAxisSystem::of(const aiScene& scene)
{
    FbxAxisSystem axes;
    const aiMetadata* metadata = scene.mMetaData;
    readInto(axes.upAxis_, metadata, "UpAxis");
    readInto(axes.upSign_, metadata, "UpAxisSign");
    readInto(axes.frontAxis_, metadata, "FrontAxis");
    readInto(axes.frontSign_, metadata, "FrontAxisSign");
    readInto(axes.coordAxis_, metadata, "CoordAxis");
    readInto(axes.coordSign_, metadata, "CoordAxisSign");
    if (std::optional<double> unit = numberEntry(metadata, "UnitScaleFactor"))
        axes.centimetresPerUnit_ = *unit;
    // One bad axis or unit discards every declared value, unit included, rather than mixing
    // declared and default ones.
    return axes.isValid() ? axes : exported();
}

FbxAxisSystem FbxAxisSystem::exported()
{
    return FbxAxisSystem();
}

bool FbxAxisSystem::isValid() const
{
    auto inRange = [](int axis) { return axis >= 0 && axis <= 2; };
    // The axes must be a permutation of 0, 1 and 2; with two equal, one row of toViewer() stays
    // zero and fromViewer() could not invert it.
    return inRange(upAxis_) && inRange(frontAxis_) && inRange(coordAxis_) && upAxis_ != frontAxis_ &&
           upAxis_ != coordAxis_ && frontAxis_ != coordAxis_ && std::isfinite(centimetresPerUnit_) &&
           centimetresPerUnit_ > 0.0;
}

osg::Matrixd FbxAxisSystem::toViewer() const
{
    // The file's right axis becomes +X, its up axis +Z, and its front axis, which points
    // towards the viewer, -Y. OSG matrices act on row vectors, so each row is the image of
    // one file axis.
    osg::Vec3d images[3];
    images[coordAxis_] = unitVector(0, coordSign_);
    images[upAxis_] = unitVector(2, upSign_);
    images[frontAxis_] = unitVector(1, -frontSign_);
    // With exported(): rows (0.01,0,0), (0,0,0.01), (0,-0.01,0), so a point 100 units up Y lands 1
    // m up Z.
    const double metres = centimetresPerUnit_ / 100.0;
    osg::Matrixd m;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m(row, column) = images[row][column] * metres;
    return m;
}

osg::Matrixd FbxAxisSystem::fromViewer() const
{
    return osg::Matrixd::inverse(toViewer());
}
