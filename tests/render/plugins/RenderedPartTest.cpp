// Draws the sample part read through the registry and looks at the pixels.
#include <osg/Image>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>
#include <osgViewer/Viewer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

// A 256 by 256 image is 65536 pixels, so the coverage check further down needs more than 6553 lit
// pixels.
constexpr int kSize = 256;

// Renders one frame offscreen into an RGBA image. It returns null when no pbuffer context can be
// made, and the caller then fails with a hint about the display.
osg::ref_ptr<osg::Image> Draw(osg::Node* scene)
{
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
    traits->readDISPLAY();
    traits->setUndefinedScreenDetailsToDefaultScreen();
    traits->width = kSize;
    traits->height = kSize;
    traits->pbuffer = true;
    traits->doubleBuffer = false;
    osg::ref_ptr<osg::GraphicsContext> context =
        osg::GraphicsContext::createGraphicsContext(traits.get());
    if (!context)
        return nullptr;

    osgViewer::Viewer viewer;
    viewer.setThreadingModel(osgViewer::Viewer::SingleThreaded);
    osg::Camera* camera = viewer.getCamera();
    camera->setGraphicsContext(context.get());
    camera->setViewport(0, 0, kSize, kSize);
    camera->setClearColor(osg::Vec4(0, 0, 0, 1));
    // With doubleBuffer off there is only the front buffer, so it is both drawn to and read back
    // from.
    camera->setDrawBuffer(GL_FRONT);
    camera->setReadBuffer(GL_FRONT);
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(kSize, kSize, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    camera->attach(osg::Camera::COLOR_BUFFER, image.get());
    viewer.setSceneData(scene);

    // Looking into the bracket's angle, from above and the side.
    const osg::BoundingSphere bound = scene->getBound();
    // The offset (1.2, 2.0, 1.4) has length about 2.72. Scaled by 1.8 radii, this puts the eye
    // about 4.9 radii from the centre. The whole bounding sphere then lies between the fixed near
    // plane at 0.1 radii and the far plane at 10 radii.
    const osg::Vec3 eye = bound.center() + osg::Vec3(1.2f, 2.0f, 1.4f) * (1.8f * bound.radius());
    camera->setViewMatrixAsLookAt(eye, bound.center(), osg::Vec3(0, 0, 1));
    camera->setProjectionMatrixAsPerspective(30.0, 1.0, 0.1 * bound.radius(), 10 * bound.radius());
    // Fixed near and far planes keep OSG from recomputing them from the scene.
    camera->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    viewer.realize();
    viewer.frame();
    return image;
}

TEST(RenderedPartTest, SamplePartShowsGreyFacesOutlinedByDarkerEdges)
{
    osg::ref_ptr<osg::Node> part = osgDB::readNodeFile(TV_SAMPLE_BRACKET);
    ASSERT_TRUE(part.valid());
    osg::ref_ptr<osg::Image> image = Draw(part.get());
    ASSERT_TRUE(image.valid()) << "no graphics context: is an X display set?";
    if (const char* dump = std::getenv("TV_DUMP_IMAGES"))
        osgDB::writeImageFile(*image, std::string(dump) + "/bracket.png");

    std::map<int, int> greyLevels; // level -> pixel count
    int coloured = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const unsigned char* p = image->data(x, y);
            // Pure black is the clear colour, so those pixels are background and are skipped.
            if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                continue;
            // A pixel counts as coloured when its channels spread by more than 2 levels.
            if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 2)
                ++coloured;
            // Only the red channel keys the grey level, since grey pixels have near-equal
            // channels.
            ++greyLevels[p[0]];
        }
    int covered = 0;
    for (const auto& [level, count] : greyLevels)
        covered += count;
    EXPECT_GT(covered, kSize * kSize / 10) << "the part fills a good part of the view";
    EXPECT_EQ(coloured, 0) << "faces and edges are neutral grey";
    ASSERT_FALSE(greyLevels.empty());
    EXPECT_GT(greyLevels.rbegin()->first, 120) << "lit faces are light grey";
    // Edges are drawn at 0.3 grey against 0.8 for faces: some pixels are far darker
    // than the brightest faces.
    int dark = 0;
    for (const auto& [level, count] : greyLevels)
        if (level < greyLevels.rbegin()->first * 0.5)
            dark += count;
    EXPECT_GT(dark, 200);
}

} // namespace
