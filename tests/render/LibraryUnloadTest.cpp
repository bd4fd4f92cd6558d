#include "RegistryReaders.h"

#include <gtest/gtest.h>

#include <osg/Notify>
#include <osgDB/Registry>

#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// This program does not link the rendering library: it loads and unloads it as the system
// loader would, watching the reader registry.

namespace {

// Notes the libraries OSG closes, and the readers left in the registry at each close.
class ClosingWatcher : public osg::NotifyHandler {
public:
    std::vector<std::string> closed;
    std::vector<std::vector<std::string>> readersAtClose;

    void notify(osg::NotifySeverity, const char* message) override
    {
        const std::string text(message);
        const std::string closing = "Closing DynamicLibrary ";
        if (text.compare(0, closing.size(), closing) != 0)
            return;
        readersAtClose.push_back(readerClasses());
        closed.push_back(text.substr(closing.size(), text.find_first_of("\r\n") - closing.size()));
    }
};

std::size_t positionOf(const std::vector<std::string>& libraries, const std::string& module)
{
    const auto found = std::find_if(libraries.begin(), libraries.end(), [&](const std::string& library) {
        return library.find("osgdb_" + module + ".so") != std::string::npos;
    });
    return static_cast<std::size_t>(found - libraries.begin());
}

// Our three readers leave first, then the dependency's in the exact reverse of their order,
// whether or not the system loader really unloads their module (some stay resident); the
// registry is left as it was before the library came.
TEST(LibraryUnload, ReadersLeaveInReverseOrderAndTheRegistryIsLeftAsItWas)
{
    osgDB::Registry* registry = osgDB::Registry::instance(); // the registry outlives the library, as in the program
    const osgDB::FilePathList libraryPaths = registry->getLibraryFilePathList();
    void* library = dlopen(BRASTEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const std::vector<std::string> registered = readerClasses();
    ASSERT_EQ(registered.size(), 22u);
    const std::vector<std::string> dependencyReaders(registered.begin(), registered.end() - 3);

    osg::ref_ptr<ClosingWatcher> watcher = new ClosingWatcher;
    osg::setNotifyHandler(watcher.get());
    osg::setNotifyLevel(osg::DEBUG_INFO);
    ASSERT_EQ(dlclose(library), 0);
    osg::setNotifyLevel(osg::NOTICE);
    osg::setNotifyHandler(new osg::StandardNotifyHandler);

    EXPECT_EQ(readerClasses(), std::vector<std::string>()) << "no reader of ours or of the table remains";
    EXPECT_EQ(registry->getReadFileCallback(), nullptr);
    EXPECT_EQ(registry->getFindFileCallback(), nullptr);
    EXPECT_EQ(registry->getLibraryFilePathList(), libraryPaths);

    ASSERT_FALSE(watcher->closed.empty());
    for (std::size_t i = 0; i < watcher->closed.size(); ++i) {
        const std::vector<std::string>& left = watcher->readersAtClose[i];
        EXPECT_TRUE(left.size() <= dependencyReaders.size() &&
                    std::equal(left.begin(), left.end(), dependencyReaders.begin()))
            << "at the close of " << watcher->closed[i] << " the readers left are not the first of the table";
    }
    const std::vector<std::string> loadOrder = {"3ds", "freetype", "png", "jpeg", "rgb", "openflight", "dds",
                                                "ive", "bmp", "obj", "osg", "stl", "dxf", "fbx", "x", "md2", "mdl"};
    for (std::size_t i = 1; i < loadOrder.size(); ++i) {
        EXPECT_LT(positionOf(watcher->closed, loadOrder[i]), positionOf(watcher->closed, loadOrder[i - 1]))
            << loadOrder[i] << " closes before " << loadOrder[i - 1];
    }
    EXPECT_LT(positionOf(watcher->closed, "deprecated_osg"), positionOf(watcher->closed, "mdl"))
        << "the wrapper libraries close before the plug-ins";
}

} // namespace
