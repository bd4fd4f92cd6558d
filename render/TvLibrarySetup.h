#pragma once

#include "render/TvLibraryLookup.h"

#include <osg/GraphicsContext>
#include <osg/ref_ptr>
#include <osgDB/Callbacks>
#include <osgDB/ReaderWriter>

#include <array>
#include <string>
#include <vector>

// What the library sets up while it loads, before any other of its statics: OSG's reader
// plug-ins in a fixed order, the node kits' wrapper libraries, the guard in front of every
// read, and the windowing system with our graphics window for hosted windows. From then on no
// library loads: the registry holds its readers and no other. Unloading undoes it in reverse.
class TvLibrarySetup {
public:
    TvLibrarySetup();
    TvLibrarySetup(const TvLibrarySetup&) = delete;
    TvLibrarySetup& operator=(const TvLibrarySetup&) = delete;
    ~TvLibrarySetup();

    // Extensions naming a module's readers in the order they must stand in the registry.
    using ReaderOrder = std::array<const char*, 2>;

private:
    // A loaded module with the readers it added, in their registry order.
    struct LoadedModule {
        std::string library;
        std::vector<osg::ref_ptr<osgDB::ReaderWriter>> readers;
    };

    void restrictLibraryLookup();
    void loadModule(const char* module, const ReaderOrder& readerOrder);
    void installReadGuard();
    void setReadOptions();
    void installWindowingSystem();
    void unloadModules();

    osgDB::FilePathList m_previousLibraryPaths;
    osg::ref_ptr<osgDB::FindFileCallback> m_previousLookup;
    osg::ref_ptr<TvLibraryLookup> m_lookup;
    std::vector<LoadedModule> m_modules;
    osg::ref_ptr<osgDB::ReadFileCallback> m_previousReadCallback;
    osg::ref_ptr<osgDB::Options> m_previousOptions;
    osg::ref_ptr<osg::GraphicsContext::WindowingSystemInterface> m_windowingSystem;
};
