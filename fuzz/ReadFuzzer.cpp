// Feeds arbitrary bytes to the geometry kernel's STEP and IGES readers and to the STEP and
// IGES reader plug-ins. Input that looks like STEP goes to the STEP side, the rest to IGES;
// odd-sized input goes through the plug-in's readNode, even-sized straight to the kernel.
#include "kernel/TvTopoShapeVisitor.h"
#include "render/plugins/ReaderWriterIges.h"
#include "render/plugins/ReaderWriterStep.h"
#include "render/plugins/TvTopoShapeVisitorOSG.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>

#include <osg/Notify>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

std::string g_directory;

std::string WriteInput(const std::uint8_t* data, std::size_t size, const char* extension)
{
    const std::string path = g_directory + "/input." + extension;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path;
}

bool LooksLikeStep(const std::uint8_t* data, std::size_t size)
{
    return std::string_view(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 64))
               .find("ISO-10303") != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    osg::setNotifyLevel(osg::FATAL);
    char pattern[] = "/tmp/tv-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        std::abort();
    g_directory = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bool step = LooksLikeStep(data, size);
    const std::string path = WriteInput(data, size, step ? "step" : "iges");
    if (size % 2 == 1)
    {
        osg::ref_ptr<osgDB::ReaderWriter> reader;
        if (step)
            reader = new ReaderWriterStep;
        else
            reader = new ReaderWriterIges;
        reader->readNode(path, nullptr);
    }
    else
    {
        Vessik::TvTopoShapeVisitorOSG visitor;
        if (step)
            visitor.ReadStep(path.c_str());
        else
            visitor.ReadIges(path.c_str());
    }
    return 0;
}
