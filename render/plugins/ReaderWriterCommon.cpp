#include "render/plugins/ReaderWriterCommon.h"

#include "render/plugins/TvTopoShapeVisitorOSG.h"

namespace ReaderWriterCommon {

osgDB::ReaderWriter::ReadResult ReadWithKernel(const std::string& path, KernelRead read)
{
    Vessik::TvTopoShapeVisitorOSG visitor;
    if (!(visitor.*read)(path.c_str()))
        return osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE;
    return osgDB::ReaderWriter::ReadResult(visitor.m_geode.get());
}

osgDB::ReaderWriter::WriteResult RefuseWrite(const std::string& fileName)
{
    return fileName.empty() ? osgDB::ReaderWriter::WriteResult::FILE_NOT_HANDLED
                            : osgDB::ReaderWriter::WriteResult::ERROR_IN_WRITING_FILE;
}

} // namespace ReaderWriterCommon
