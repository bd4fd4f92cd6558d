#include "ModelPicture.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

int red(std::uint32_t pixel) { return (pixel >> 16) & 0xff; }
int green(std::uint32_t pixel) { return (pixel >> 8) & 0xff; }
int blue(std::uint32_t pixel) { return pixel & 0xff; }

bool isNeutral(std::uint32_t pixel)
{
    return std::abs(red(pixel) - green(pixel)) <= 6 && std::abs(green(pixel) - blue(pixel)) <= 6;
}

// The render view clears to grey level 0.1.
constexpr int BackgroundLevel = 26;
// Faces are grey 0.8 and edges grey 0.3 before lighting: lit faces stay far above the
// background, edge lines end up in darker greys than the faces, usually below the background.
constexpr int FaceLevel = 100;

bool isBackground(std::uint32_t pixel)
{
    return isNeutral(pixel) && std::abs(red(pixel) - BackgroundLevel) <= 2;
}

} // namespace

ModelPicture::ModelPicture(WindowPicture picture) : m_picture(std::move(picture))
{
    for (std::uint32_t pixel : m_picture.pixels) {
        if (isBackground(pixel))
            ++m_background;
        else if (isNeutral(pixel) && red(pixel) >= FaceLevel)
            ++m_faces;
        else if (isNeutral(pixel))
            ++m_edges;
    }
}

int ModelPicture::differingPixels(const ModelPicture& other) const
{
    int count = 0;
    const int width = std::min(m_picture.width, other.m_picture.width);
    const int height = std::min(m_picture.height, other.m_picture.height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (m_picture.at(x, y) != other.m_picture.at(x, y))
                ++count;
    return count;
}
