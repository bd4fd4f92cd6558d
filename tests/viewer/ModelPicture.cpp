#include "ModelPicture.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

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

double ModelPicture::edgeBackgroundShare() const
{
    const int width = m_picture.width;
    const int height = m_picture.height;
    if (width < 2 || height < 2)
        return 0;
    int background = 0;
    for (int x = 0; x < width; ++x)
        background += isBackground(m_picture.at(x, 0)) + isBackground(m_picture.at(x, height - 1));
    for (int y = 1; y < height - 1; ++y)
        background += isBackground(m_picture.at(0, y)) + isBackground(m_picture.at(width - 1, y));
    return double(background) / (2 * width + 2 * (height - 2));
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

namespace {

// The first and last index whose count is at least a quarter of the largest: where a block
// lies, leaving out scattered pixels of the same colour around it.
std::pair<int, int> denseSpan(const std::vector<int>& counts)
{
    const int largest = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    int first = -1, last = -1;
    for (int i = 0; largest > 0 && i < static_cast<int>(counts.size()); ++i)
        if (counts[i] * 4 >= largest) {
            if (first < 0)
                first = i;
            last = i;
        }
    return {first, last};
}

} // namespace

ModelPicture ModelPicture::backgroundPart() const
{
    std::vector<int> perColumn(m_picture.width), perRow(m_picture.height);
    for (int y = 0; y < m_picture.height; ++y)
        for (int x = 0; x < m_picture.width; ++x)
            if (isBackground(m_picture.at(x, y))) {
                ++perColumn[x];
                ++perRow[y];
            }
    const auto [left, right] = denseSpan(perColumn);
    const auto [top, bottom] = denseSpan(perRow);
    WindowPicture part;
    if (left < 0 || top < 0)
        return ModelPicture(part);
    part.width = right - left + 1;
    part.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            part.pixels.push_back(m_picture.at(x, y));
    return ModelPicture(std::move(part));
}
