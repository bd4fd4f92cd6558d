#include "render/TvLibrarySetup.h"

#include "render/TvWindowingSystemX11.h"

#include <osg/Notify>
#include <osgDB/FileNameUtils>
#include <osgDB/Registry>

#include <dlfcn.h>

#include <algorithm>

namespace {

// The tables are constant data: the set-up runs before any other static of the library is built.
struct PluginModule {
    const char* name;
    // Extensions of the module's readers in the order they must stand in the registry, for
    // modules that bring more than one reader.
    TvLibrarySetup::ReaderOrder readerOrder;
};

// The registry asks its readers in this order; a name without extension goes to OpenFlight
// before mdl. The fbx module is ours and lives in brastel-plugins beside the library.
const PluginModule PluginModules[] = {
    {"3ds", {}}, {"freetype", {}}, {"png", {}}, {"jpeg", {}}, {"rgb", {}},
    {"openflight", {"flt", "attr"}},
    {"dds", {}}, {"ive", {}}, {"bmp", {}}, {"obj", {}},
    {"osg", {"osg", "osgt"}},
    {"stl", {}}, {"dxf", {}}, {"fbx", {}}, {"x", {}}, {"md2", {}}, {"mdl", {}},
};

// Wrappers let the scene formats "osg", "osgt", "osgb" and "osgx" name the node kits' classes.
const char* const WrapperLibraries[] = {
    "deprecated_osg", "deprecated_osgfx", "deprecated_osgparticle", "deprecated_osgshadow",
    "deprecated_osgsim", "deprecated_osgterrain", "deprecated_osgtext", "deprecated_osgviewer",
    "deprecated_osgvolume", "deprecated_osgwidget",
    "serializers_osg", "serializers_osgparticle", "serializers_osgtext", "serializers_osgterrain",
    "serializers_osganimation", "serializers_osgfx", "serializers_osgshadow",
    "serializers_osgmanipulator", "serializers_osgsim", "serializers_osgvolume",
};

std::string ownPluginFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ownPluginFolder), &info) || !info.dli_fname)
        return {};
    return osgDB::concatPaths(osgDB::getFilePath(info.dli_fname), "brastel-plugins");
}

// Moves the readers that one module added into the given order of their extensions.
void orderNewReaders(osgDB::Registry::ReaderWriterList& readers, std::size_t firstNew,
                     const TvLibrarySetup::ReaderOrder& readerOrder)
{
    auto next = readers.begin() + static_cast<std::ptrdiff_t>(firstNew);
    for (const char* extension : readerOrder) {
        if (!extension)
            break;
        auto found = std::find_if(next, readers.end(), [&](const osg::ref_ptr<osgDB::ReaderWriter>& reader) {
            return reader->acceptsExtension(extension);
        });
        if (found != readers.end())
            next = std::rotate(next, found, found + 1);
    }
}

// Static objects of this library with default priority (its readers) run after this one.
TvLibrarySetup s_librarySetup __attribute__((init_priority(101)));

} // namespace

TvLibrarySetup::TvLibrarySetup()
{
    osgDB::Registry* registry = osgDB::Registry::instance();
    const std::string ownPlugins = ownPluginFolder();
    if (!ownPlugins.empty())
        registry->getLibraryFilePathList().push_front(ownPlugins);

    for (const PluginModule& module : PluginModules)
        loadModule(module.name, module.readerOrder);
    const std::size_t pluginReaders = registry->getReaderWriterList().size();
    for (const char* wrapper : WrapperLibraries)
        loadModule(wrapper, {});
    unloadReadersBeyond(pluginReaders);
    installWindowingSystem();
}

TvLibrarySetup::~TvLibrarySetup()
{
    osg::GraphicsContext::getWindowingSystemInterfaces()->removeWindowingSystemInterface(m_windowingSystem.get());
    // Unloading a module takes its readers out of the registry: mdl first, 3ds last.
    osgDB::Registry* registry = osgDB::Registry::instance();
    for (auto library = m_loadedLibraries.rbegin(); library != m_loadedLibraries.rend(); ++library)
        registry->closeLibrary(*library);
}

void TvLibrarySetup::loadModule(const char* module, const ReaderOrder& readerOrder)
{
    osgDB::Registry* registry = osgDB::Registry::instance();
    const std::string library = registry->createLibraryNameForExtension(module);
    osgDB::Registry::ReaderWriterList& readers = registry->getReaderWriterList();
    const std::size_t readersBefore = readers.size();
    if (registry->loadLibrary(library) == osgDB::Registry::NOT_LOADED) {
        OSG_WARN << "Brastel: plug-in module " << library << " is missing; its formats are not available" << std::endl;
        return;
    }
    m_loadedLibraries.push_back(library);
    orderNewReaders(readers, readersBefore, readerOrder);
}

// Wrapper libraries may read files while they load (osgText reads its shaders), which makes OSG
// load further plug-ins. Those leave again so that the registry holds our readers alone; OSG
// loads them anew, behind every reader of ours, when a file of theirs is read.
void TvLibrarySetup::unloadReadersBeyond(std::size_t count)
{
    osgDB::Registry* registry = osgDB::Registry::instance();
    osgDB::Registry::ReaderWriterList& readers = registry->getReaderWriterList();
    while (readers.size() > count) {
        const osgDB::ReaderWriter::FormatDescriptionMap extensions = readers.back()->supportedExtensions();
        registry->removeReaderWriter(readers.back().get());
        for (const auto& extension : extensions) {
            if (registry->closeLibrary(registry->createLibraryNameForExtension(extension.first)))
                break;
        }
    }
}

void TvLibrarySetup::installWindowingSystem()
{
    auto& interfaces = osg::GraphicsContext::getWindowingSystemInterfaces()->getInterfaces();
    m_windowingSystem = new TvWindowingSystemX11(osg::GraphicsContext::getWindowingSystemInterfaces()->getWindowingSystemInterface("X11"));
    // The first interface is the one OSG uses when the traits name none.
    interfaces.insert(interfaces.begin(), m_windowingSystem);
}
