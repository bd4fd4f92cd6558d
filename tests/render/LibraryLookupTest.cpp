#include "RegistryReaders.h"

#include <gtest/gtest.h>

#include <osgDB/ReadFile>
#include <osgDB/Registry>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// This program loads the rendering library itself, in a working folder where an attacker has
// planted plug-ins; CTest runs it with OSG_LIBRARY_PATH naming folders relative to it.

namespace fs = std::filesystem;

namespace {

fs::path osgLibraryFolder()
{
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&osgDB::Registry::instance), &info);
    return fs::path(info.dli_fname).parent_path();
}

TEST(LibraryLookup, PlugInsComeOnlyFromTheLibrarysFoldersWhateverTheEnvironmentAndWorkingFolder)
{
    const fs::path folder = fs::path(::testing::TempDir()) / ("library-lookup-" + std::to_string(::getpid()));
    const fs::path planted = folder / "osgPlugins-3.6.5";
    fs::create_directories(planted);
    for (const char* module : {"osgdb_3ds.so", "osgdb_zzz.so", "osgdb_step.so"})
        fs::copy_file(PLANTED_PLUGIN, planted / module);
    for (const char* model : {"model.zzz", "model.step", "model.3ds"})
        std::ofstream(folder / model) << "not a model\n";
    const fs::path previousFolder = fs::current_path();
    fs::current_path(folder);
    osgDB::Registry* registry = osgDB::Registry::instance();
    void* library = dlopen(BRASTEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_EQ(registry->getLibraryFilePathList(),
              (osgDB::FilePathList{fs::canonical(fs::path(BRASTEL_LIBRARY).parent_path() / "brastel-plugins"),
                                   fs::canonical(osgLibraryFolder() / "osgPlugins-3.6.5")}));
    EXPECT_EQ(readerClasses().size(), 22u);

    // A name no reader takes, one our own reader fails on and one the 3ds reader fails on:
    // OSG would then look for a plug-in of the extension.
    for (const char* model : {"model.zzz", "model.step", "model.3ds"})
        EXPECT_EQ(osgDB::readNodeFile(model), nullptr) << model;
    for (const char* module : {"osgdb_3ds.so", "osgdb_zzz.so", "osgdb_step.so"})
        EXPECT_FALSE(fs::exists(folder / (std::string(module) + "-ran"))) << module << " was loaded";
    EXPECT_EQ(readerClasses().size(), 22u);

    dlclose(library);
    fs::current_path(previousFolder);
    fs::remove_all(folder);
}

} // namespace
