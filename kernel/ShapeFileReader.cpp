#include "kernel/ShapeFileReader.h"

#include <IGESControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <XSControl_Reader.hxx>

#include <sys/stat.h>

namespace Vessik {

namespace {

// The exchange readers open whatever path they are given; a directory or a device
// would be parsed as an endless or empty stream, so only regular files go on.
bool IsRegularFile(const char* fileName)
{
    struct stat status {};
    return fileName != nullptr && *fileName != '\0' && ::stat(fileName, &status) == 0 &&
           S_ISREG(status.st_mode);
}

} // namespace

TopoDS_Shape ShapeFileReader::ReadStep(const char* fileName)
{
    STEPControl_Reader reader;
    return TransferAllRoots(reader, fileName);
}

TopoDS_Shape ShapeFileReader::ReadIges(const char* fileName)
{
    IGESControl_Reader reader;
    return TransferAllRoots(reader, fileName);
}

TopoDS_Shape ShapeFileReader::TransferAllRoots(XSControl_Reader& reader, const char* fileName)
{
    if (!IsRegularFile(fileName) || reader.ReadFile(fileName) != IFSelect_RetDone)
        return {};
    if (reader.TransferRoots() == 0 || reader.NbShapes() == 0)
        return {};
    return reader.OneShape();
}

} // namespace Vessik
