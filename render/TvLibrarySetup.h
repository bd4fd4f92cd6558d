#pragma once

#include <osg/GraphicsContext>
#include <osg/ref_ptr>

#include <array>
#include <string>
#include <vector>

// What the library sets up while it loads, before any other of its statics: OSG's reader
// plug-ins in a fixed order, the node kits' wrapper libraries, and the windowing system with
// our graphics window for hosted windows. Unloading undoes it in reverse.
class TvLibrarySetup {
public:
    TvLibrarySetup();
    TvLibrarySetup(const TvLibrarySetup&) = delete;
    TvLibrarySetup& operator=(const TvLibrarySetup&) = delete;
    ~TvLibrarySetup();

    // Extensions naming a module's readers in the order they must stand in the registry.
    using ReaderOrder = std::array<const char*, 2>;

private:
    void loadModule(const char* module, const ReaderOrder& readerOrder);
    void unloadReadersBeyond(std::size_t count);
    void installWindowingSystem();

    std::vector<std::string> m_loadedLibraries;
    osg::ref_ptr<osg::GraphicsContext::WindowingSystemInterface> m_windowingSystem;
};
