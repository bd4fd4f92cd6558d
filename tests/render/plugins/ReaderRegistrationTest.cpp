// Loads the readers as a library of their own after some of OpenSceneGraph's plug-ins,
// as the rendering library does, and unloads it again.
#include <osgDB/Registry>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

// Collects each reader's class name in registry order, so the checks below compare order as well
// as membership.
std::vector<std::string> ReaderClassNames()
{
    std::vector<std::string> names;
    for (const auto& reader : osgDB::Registry::instance()->getReaderWriterList())
        names.push_back(reader->className());
    return names;
}

TEST(ReaderRegistrationTest, ReadersFollowEveryLoadedPluginAndLeaveFirstOnUnload)
{
    osgDB::Registry* registry = osgDB::Registry::instance();
    for (const char* extension : {"stl", "obj"})
        ASSERT_EQ(registry->loadLibrary(registry->createLibraryNameForExtension(extension)),
                  osgDB::Registry::LOADED)
            << extension;
    const std::vector<std::string> before = ReaderClassNames();
    // The count of two holds only if nothing but the two plug-ins just loaded had put a reader in
    // the registry before this point.
    ASSERT_EQ(before.size(), 2u);

    // RTLD_NOW resolves every symbol at load. The check below expects loading alone to append the
    // module's three readers after the plug-ins' readers.
    void* library = ::dlopen(TV_READERS_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), {"iges Reader", "step Reader", "Vol Reader"});
    EXPECT_EQ(ReaderClassNames(), expected);

    ASSERT_EQ(::dlclose(library), 0);
    // After dlclose, the list is expected to equal the one taken before the module was loaded.
    EXPECT_EQ(ReaderClassNames(), before) << "the dependency's readers stay registered";
}

} // namespace
