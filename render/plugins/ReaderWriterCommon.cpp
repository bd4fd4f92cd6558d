/*
 * Shared bodies for the kernel-backed readers: one reads a file through a chosen kernel method
 * into a geode, the other answers every write request with a refusal.
 */
#include "render/plugins/ReaderWriterCommon.h"

#include "render/plugins/TvNotifyMessageSink.h"
#include "render/plugins/TvTopoShapeVisitorOSG.h"

namespace ReaderWriterCommon {

osgDB::ReaderWriter::ReadResult ReadWithKernel(const std::string& path, KernelRead read)
{
    // Built at the first read and gone when the library unloads.
    static TvNotifyMessageSink kernelMessages;
    Vessik::TvTopoShapeVisitorOSG visitor;
    // Calls the given member, ReadStep or ReadIges, on this visitor.
    if (!(visitor.*read)(path.c_str()))
        return osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE;
    // The filled geode goes out in the result; the visitor itself ends here.
    return osgDB::ReaderWriter::ReadResult(visitor.m_geode.get());
}

osgDB::ReaderWriter::WriteResult RefuseWrite(const std::string& fileName)
{
    // An empty name gives FILE_NOT_HANDLED; any named file gives ERROR_IN_WRITING_FILE.
    return fileName.empty() ? osgDB::ReaderWriter::WriteResult::FILE_NOT_HANDLED
                            : osgDB::ReaderWriter::WriteResult::ERROR_IN_WRITING_FILE;
}

} // namespace ReaderWriterCommon
