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

// Notes the libraries OSG closes, and which readers were left when the first one closed.
class ClosingWatcher : public osg::NotifyHandler {
public:
    std::vector<std::string> closed;
    std::vector<std::string> readersAtFirstClose;

    void notify(osg::NotifySeverity, const char* message) override
    {
        const std::string text(message);
        const std::string closing = "Closing DynamicLibrary ";
        if (text.compare(0, closing.size(), closing) != 0)
            return;
        if (closed.empty())
            readersAtFirstClose = readerClasses();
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

TEST(LibraryUnload, SystemReadersLeaveFirstThenThePlugInsInReverseOrder)
{
    osgDB::Registry::instance(); // the registry outlives the library, as in the program
    void* library = dlopen(BRASTEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    ASSERT_FALSE(readerClasses().empty());

    osg::ref_ptr<ClosingWatcher> watcher = new ClosingWatcher;
    osg::setNotifyHandler(watcher.get());
    osg::setNotifyLevel(osg::DEBUG_INFO);
    ASSERT_EQ(dlclose(library), 0);
    osg::setNotifyLevel(osg::NOTICE);
    osg::setNotifyHandler(new osg::StandardNotifyHandler);

    // Modules the system loader keeps resident keep their readers; no reader may outlive its code.
    for (const auto& reader : osgDB::Registry::instance()->getReaderWriterList()) {
        Dl_info info{};
        EXPECT_NE(dladdr(*reinterpret_cast<void* const*>(reader.get()), &info), 0) << className(typeid(*reader));
    }
    for (const char* own : {"ReaderWriterIges", "ReaderWriterStep", "ReaderWriterVol"}) {
        EXPECT_EQ(std::count(watcher->readersAtFirstClose.begin(), watcher->readersAtFirstClose.end(), own), 0) << own;
    }
    EXPECT_EQ(watcher->readersAtFirstClose.size(), 19u - (positionOf(watcher->closed, "fbx") == watcher->closed.size()));

    const std::vector<std::string> loadOrder = {"3ds", "freetype", "png", "jpeg", "rgb", "openflight", "dds",
                                                "ive", "bmp", "obj", "osg", "stl", "dxf", "x", "md2", "mdl"};
    for (std::size_t i = 1; i < loadOrder.size(); ++i) {
        EXPECT_LT(positionOf(watcher->closed, loadOrder[i]), positionOf(watcher->closed, loadOrder[i - 1]))
            << loadOrder[i] << " closes before " << loadOrder[i - 1];
    }
    EXPECT_LT(positionOf(watcher->closed, "deprecated_osg"), positionOf(watcher->closed, "mdl"))
        << "the wrapper libraries close before the plug-ins";
}

} // namespace
