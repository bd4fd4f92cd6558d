// Feeds arbitrary bytes to the FBX reader's stream read: Assimp's import and the conversion
// to OSG, in this process, so that what crashes or hangs shows here rather than being caught by
// the rendering library's reader process.
#include "render/fbx/ReaderWriterFBX.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    osg::ref_ptr<ReaderWriterFBX> reader = new ReaderWriterFBX;
    reader->readNode(in, nullptr);
    return 0;
}
