/*
 * Checks what loading the rendering library leaves behind in OSG's global state. The tests cover
 * the exact readers in the registry and their order, which readers accept a name with no
 * extension, and that each expected extension has a reader. They also check that reads with no
 * matching reader are refused without mapping any new osgdb_ module, and that the library exports
 * only TvRenderView symbols and TvReadAhead::Start. Last, they check that the node-kit wrapper
 * libraries and their serializers are present, and that the default windowing system builds the
 * library's own graphics window for a hosted X11 window.
 */
#include "RegistryReaders.h"
#include "TestWindow.h"

#include "render/TvRenderView.h"

#include <gtest/gtest.h>

#include <osg/GraphicsContext>
#include <osgDB/ObjectWrapper>
#include <osgDB/Registry>
#include <osgViewer/api/X11/GraphicsWindowX11>


#include <cstdio>
#include <fstream>
#include <set>
#include <memory>
#include <string>
#include <vector>

// The test program links the rendering library, so its load-time set-up has run before any
// test starts.

namespace {

TEST(LibrarySetup, RegistryHoldsTheReadersInTheirOrder)
{
    // Keeps the library linked even though nothing else of it is called.
    std::unique_ptr<TvRenderView> view(TvRenderView::Create());

    const std::vector<std::string> expected = {
        "ReaderWriter3DS", "ReaderWriterFreeType", "ReaderWriterPNG", "ReaderWriterJPEG", "ReaderWriterRGB",
        "FLTReaderWriter", "ReaderWriterATTR", "ReaderWriterDDS", "ReaderWriterIVE", "ReaderWriterBMP",
        "ReaderWriterOBJ", "OSGReaderWriter", "ReaderWriterOSG2", "ReaderWriterSTL", "ReaderWriterdxf",
        "ReaderWriterFBX", "ReaderWriterDirectX", "ReaderWriterMD2", "mdl::ReaderWriterMDL",
        "ReaderWriterIges", "ReaderWriterStep", "ReaderWriterVol",
    };
    // The whole vector is compared, so a reader that is added, missing or moved fails the test.
    EXPECT_EQ(readerClasses(), expected);
}

TEST(LibrarySetup, NameWithoutExtensionGoesToOpenFlightBeforeMdl)
{
    std::vector<std::string> takers;
    // Readers are visited in registry order, so the expected list also fixes OpenFlight ahead of
    // MDL.
    for (const auto& reader : osgDB::Registry::instance()->getReaderWriterList()) {
        if (reader->acceptsExtension(""))
            takers.push_back(className(typeid(*reader)));
    }
    EXPECT_EQ(takers, (std::vector<std::string>{"FLTReaderWriter", "mdl::ReaderWriterMDL"}));
}

TEST(LibrarySetup, EveryExtensionOfTheReadersIsTaken)
{
    osgDB::Registry* registry = osgDB::Registry::instance();
    for (const char* extension : {"3ds", "ttf", "png", "jpg", "rgb", "flt", "attr", "dds", "ive", "bmp", "obj",
                                  "osg", "osgt", "osgb", "osgx", "stl", "sta", "dxf", "x", "md2", "mdl"}) {
        // Only that some reader takes the extension is checked, not which one.
        EXPECT_NE(registry->getReaderWriterForExtension(extension), nullptr) << extension;
    }
}

// Reads this process's mappings from /proc/self/maps and keeps the file name of each osgdb_
// module; the set folds together the several mappings of one file and returns the names sorted.
std::vector<std::string> mappedPlugIns()
{
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> modules;
    for (std::string line; std::getline(maps, line);) {
        if (line.find("/osgdb_") != std::string::npos)
            modules.insert(line.substr(line.find_last_of('/') + 1));
    }
    return {modules.begin(), modules.end()};
}

// Whatever kind of file is asked for, an extension that no reader of the registry takes is
// refused at once: no plug-in of that name is looked for, and the registry stays as it was.
TEST(LibrarySetup, ReadsThatNoReaderTakesLoadNoPlugIn)
{
    osgDB::Registry* registry = osgDB::Registry::instance();
    const std::vector<std::string> readers = readerClasses();
    const std::vector<std::string> plugIns = mappedPlugIns();
    const osgDB::ReaderWriter::ReadResult::ReadStatus notHandled = osgDB::ReaderWriter::ReadResult::FILE_NOT_HANDLED;

    EXPECT_EQ(registry->readNode("model.lua", nullptr).status(), notHandled);
    EXPECT_EQ(registry->readImage("texture.tga", nullptr).status(), notHandled);
    EXPECT_EQ(registry->readImage("texture.gif", nullptr).status(), notHandled);
    EXPECT_EQ(registry->readShader("shaders/light.vert", nullptr).status(), notHandled);
    EXPECT_EQ(registry->readObject("fonts/sans.otf", nullptr).status(), notHandled);
    EXPECT_EQ(registry->readHeightField("terrain.dem", nullptr).status(), notHandled);
    EXPECT_EQ(registry->readScript("script.py", nullptr).status(), notHandled);
    EXPECT_EQ(registry->openArchive("models.zip", osgDB::ReaderWriter::READ, 4096, nullptr).status(), notHandled);
    // Even with .obj, an extension a reader takes, a URL read is expected back as not handled.
    EXPECT_EQ(registry->readNode("http://example.invalid/model.obj", nullptr).status(), notHandled);

    // Comparing with the lists taken before the reads shows whether any reader was registered or
    // any plug-in module was mapped by them.
    EXPECT_EQ(readerClasses(), readers);
    EXPECT_EQ(mappedPlugIns(), plugIns);
}

TEST(LibrarySetup, LibraryExportsTheRenderViewAndTheReadAheadAlone)
{
    // nm -D lists dynamic symbols, -C demangles them and --defined-only leaves out imports, so
    // each line is a symbol the library defines; pclose closes the pipe when symbols goes.
    std::unique_ptr<FILE, decltype(&pclose)> symbols(popen("nm -DC --defined-only " BRASTEL_LIBRARY, "r"), &pclose);
    ASSERT_TRUE(symbols);
    std::vector<std::string> exported;
    char line[4096];
    while (fgets(line, sizeof line, symbols.get()))
        exported.emplace_back(line);
    // An empty list would pass the loop below without checking anything, so it fails here instead.
    EXPECT_FALSE(exported.empty());
    for (const std::string& symbol : exported)
        EXPECT_TRUE(symbol.find("TvRenderView") != std::string::npos ||
                    symbol.find("TvReadAhead::Start(char const*)") != std::string::npos)
            << symbol;
}

TEST(LibrarySetup, WrapperLibrariesOfTheNodeKitsAreLoaded)
{
    osgDB::Registry* registry = osgDB::Registry::instance();
    for (const char* kit : {"osg", "osgfx", "osgparticle", "osgshadow", "osgsim", "osgterrain", "osgtext",
                            "osgviewer", "osgvolume", "osgwidget"}) {
        // createLibraryNameForExtension builds the plug-in file name for deprecated_<kit>;
        // getLibrary returns it only if the registry already holds that library.
        const std::string library = registry->createLibraryNameForExtension(std::string("deprecated_") + kit);
        EXPECT_NE(registry->getLibrary(library), nullptr) << library;
    }
    // The serializers register their wrappers by class name as they load.
    const auto& wrappers = registry->getObjectWrapperManager()->getWrapperMap();
    for (const char* wrapped : {"osg::Group", "osgParticle::ParticleSystem", "osgText::Text", "osgTerrain::Terrain",
                                "osgAnimation::Bone", "osgFX::Outline", "osgShadow::ShadowedScene",
                                "osgManipulator::TranslateAxisDragger", "osgSim::LightPointNode", "osgVolume::Volume"}) {
        EXPECT_EQ(wrappers.count(wrapped), 1u) << wrapped;
    }
}

TEST(LibrarySetup, HostedWindowsGetOurGraphicsWindowThroughTheDefaultWindowingSystem)
{
    osg::GraphicsContext::WindowingSystemInterface* system = osg::GraphicsContext::getWindowingSystemInterface();
    ASSERT_NE(system, nullptr);
    // The default interface must also be the one registered under "X11", so a request that names
    // X11 reaches the same windowing system.
    EXPECT_EQ(className(typeid(*system)), "TvWindowingSystemX11");
    EXPECT_EQ(osg::GraphicsContext::getWindowingSystemInterface("X11"), system);

    TestWindow window({160, 120, 0, false});
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
    traits->readDISPLAY();
    traits->width = 160;
    traits->height = 120;
    // inheritedWindowData passes the existing X11 window to OSG, so the context is built on that
    // window and does not create one of its own.
    traits->inheritedWindowData = new osgViewer::GraphicsWindowX11::WindowData(window.window());
    osg::ref_ptr<osg::GraphicsContext> context = osg::GraphicsContext::createGraphicsContext(traits);

    ASSERT_TRUE(context.valid());
    EXPECT_STREQ(context->className(), "TvGraphicsWindowX11");
    EXPECT_TRUE(context->realize());
    EXPECT_TRUE(context->makeCurrent());
    context->releaseContext();
    // Realizing the context and making it current must not map the hosted window.
    EXPECT_FALSE(window.isMapped());
    context->close();
}

} // namespace
