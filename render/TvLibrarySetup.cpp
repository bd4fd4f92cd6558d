#include "render/TvLibrarySetup.h"

#include "render/TvReadGuard.h"
#include "render/TvWindowingSystemX11.h"

#include <osg/Notify>
#include <osg/Version>
#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/Registry>

#include <dlfcn.h>
#include <gnu/lib-names.h>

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

std::string folderOf(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    return osgDB::getRealPath(osgDB::getFilePath(info.dli_fname));
}

// Our own modules (fbx) beside this library, then the system's OSG plug-in folder beside
// OSG's own libraries: absolute, whatever the working folder and the environment say.
std::vector<std::string> moduleFolders()
{
    std::vector<std::string> folders;
    const std::string own = folderOf(reinterpret_cast<const void*>(&moduleFolders));
    if (!own.empty())
        folders.push_back(osgDB::concatPaths(own, "brastel-plugins"));
    const std::string system = folderOf(reinterpret_cast<const void*>(&osgGetVersion));
    if (!system.empty())
        folders.push_back(osgDB::concatPaths(system, std::string("osgPlugins-") + osgGetVersion()));
    return folders;
}

// Whether the program allocates with the C library's own malloc, not one put before it (a
// preloaded allocator, the address sanitizer's).
bool allocatesWithTheCLibrary()
{
    void* cLibrary = dlopen(LIBC_SO, RTLD_LAZY | RTLD_NOLOAD);
    const bool same = cLibrary && dlsym(RTLD_DEFAULT, "malloc") == dlsym(cLibrary, "malloc");
    if (cLibrary)
        dlclose(cLibrary);
    return same;
}

// The system loader looks each symbol of a module up through every library of the program
// before the module itself, yet most of a plug-in's symbols are its own (a wrapper library's
// thousands of class wrappers). Opened bound to itself first, a module finds those at once and
// the others (the scene graph's, the C++ runtime's) in the same libraries as before: the set-up
// then loads its modules in two thirds of the time (Mirocle --version 183 -> 126 ms). OSG's
// own opening of the module, right after, keeps it loaded once this handle is closed. Where
// another allocator stands before the C library's, a module bound to itself would free with
// the wrong one, so there OSG opens it alone.
class ModuleBoundToItself {
public:
    explicit ModuleBoundToItself(const std::string& library)
    {
        static const bool safe = allocatesWithTheCLibrary();
        const std::string path = safe ? osgDB::findLibraryFile(library) : std::string();
        if (!path.empty())
            m_handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_GLOBAL | RTLD_DEEPBIND);
    }
    ModuleBoundToItself(const ModuleBoundToItself&) = delete;
    ModuleBoundToItself& operator=(const ModuleBoundToItself&) = delete;
    ~ModuleBoundToItself()
    {
        if (m_handle)
            dlclose(m_handle);
    }

private:
    void* m_handle = nullptr;
};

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
    restrictLibraryLookup();
    for (const PluginModule& module : PluginModules)
        loadModule(module.name, module.readerOrder);
    // From here on, a read that no reader takes is refused before OSG looks for a plug-in:
    // the wrapper libraries read shaders as they load, which would bring in another one.
    installReadGuard();
    for (const char* wrapper : WrapperLibraries)
        loadModule(wrapper, {});
    m_lookup->seal();
    setReadOptions();
    installWindowingSystem();
}

TvLibrarySetup::~TvLibrarySetup()
{
    osg::GraphicsContext::getWindowingSystemInterfaces()->removeWindowingSystemInterface(m_windowingSystem.get());
    osgDB::Registry* registry = osgDB::Registry::instance();
    registry->setOptions(m_previousOptions.get());
    registry->setReadFileCallback(m_previousReadCallback.get());
    unloadModules();
    registry->setFindFileCallback(m_previousLookup.get());
    registry->setLibraryFilePathList(m_previousLibraryPaths);
}

void TvLibrarySetup::restrictLibraryLookup()
{
    osgDB::Registry* registry = osgDB::Registry::instance();
    m_previousLibraryPaths = registry->getLibraryFilePathList();
    m_previousLookup = registry->getFindFileCallback();
    const std::vector<std::string> folders = moduleFolders();
    registry->setLibraryFilePathList(osgDB::FilePathList(folders.begin(), folders.end()));
    m_lookup = new TvLibraryLookup(folders);
    registry->setFindFileCallback(m_lookup.get());
}

void TvLibrarySetup::loadModule(const char* module, const ReaderOrder& readerOrder)
{
    osgDB::Registry* registry = osgDB::Registry::instance();
    const std::string library = registry->createLibraryNameForExtension(module);
    osgDB::Registry::ReaderWriterList& readers = registry->getReaderWriterList();
    const std::size_t readersBefore = readers.size();
    const ModuleBoundToItself boundToItself(library);
    if (registry->loadLibrary(library) == osgDB::Registry::NOT_LOADED) {
        OSG_WARN << "Brastel: plug-in module " << library << " is missing; its formats are not available" << std::endl;
        return;
    }
    orderNewReaders(readers, readersBefore, readerOrder);
    m_modules.push_back({library, {readers.begin() + static_cast<std::ptrdiff_t>(readersBefore), readers.end()}});
}

void TvLibrarySetup::installReadGuard()
{
    osgDB::Registry* registry = osgDB::Registry::instance();
    m_previousReadCallback = registry->getReadFileCallback();
    registry->setReadFileCallback(new TvReadGuard);
}

// The render view reads with the registry's options. Without this one, OSG's STL and OBJ
// readers rearrange every mesh for the graphics card's vertex cache, in a time that grows with
// the square of its size (50 s for an STL of 100,000 triangles); the picture is the same.
void TvLibrarySetup::setReadOptions()
{
    osgDB::Registry* registry = osgDB::Registry::instance();
    m_previousOptions = registry->getOptions();
    registry->setOptions(new osgDB::Options("noTriStripPolygons"));
}

void TvLibrarySetup::installWindowingSystem()
{
    auto& interfaces = osg::GraphicsContext::getWindowingSystemInterfaces()->getInterfaces();
    m_windowingSystem = new TvWindowingSystemX11(osg::GraphicsContext::getWindowingSystemInterfaces()->getWindowingSystemInterface("X11"));
    // The first interface is the one OSG uses when the traits name none.
    interfaces.insert(interfaces.begin(), m_windowingSystem);
}

// Last module first, and within a module its last reader first, so that the readers leave the
// registry in the exact reverse of their order there, whether or not the system loader really
// unloads a module (some stay resident).
void TvLibrarySetup::unloadModules()
{
    osgDB::Registry* registry = osgDB::Registry::instance();
    for (auto module = m_modules.rbegin(); module != m_modules.rend(); ++module) {
        for (auto reader = module->readers.rbegin(); reader != module->readers.rend(); ++reader)
            registry->removeReaderWriter(reader->get());
        module->readers.clear();
        registry->closeLibrary(module->library);
    }
    m_modules.clear();
}
