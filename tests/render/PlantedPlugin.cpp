// A module as an attacker would plant it where OSG might look for plug-ins: when anything
// loads it, it leaves a file named after itself in the working folder.
#include <dlfcn.h>

#include <fstream>
#include <string>

namespace {

__attribute__((constructor)) void leaveMarker()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&leaveMarker), &info) || !info.dli_fname)
        return;
    const std::string path = info.dli_fname;
    std::ofstream(path.substr(path.find_last_of('/') + 1) + "-ran") << "loaded\n";
}

} // namespace
