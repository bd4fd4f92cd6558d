#include "render/TvReadAhead.h"

#include "render/TvReadGuard.h"

#include <osgDB/Registry>

void TvReadAhead::Start(const char* fileName)
{
    osgDB::Registry* registry = osgDB::Registry::instance();
    // The render view reads with the registry's options; without the library's guard in front
    // of the registry there is no reader process to start.
    if (auto* guard = dynamic_cast<TvReadGuard*>(registry->getReadFileCallback()); guard && fileName)
        guard->readNodeAhead(fileName, registry->getOptions());
}
