// Feeds arbitrary bytes to the FBX import and the conversion to OSG, in this process, so that
// what crashes or hangs shows here rather than being caught by the reader's safety process.
#include "render/fbx/FbxLoader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FbxLoader::loadHere(std::string(reinterpret_cast<const char*>(data), size), nullptr);
    return 0;
}
