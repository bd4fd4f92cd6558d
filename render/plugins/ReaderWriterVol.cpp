/*
 * Registers a reader for "vol" files that finds the file like the other readers and then reports
 * success with no node, so nothing is drawn; writing is refused like the others.
 */
#include "render/plugins/ReaderWriterVol.h"

#include "render/plugins/ModelFileLookup.h"
#include "render/plugins/ReaderWriterCommon.h"

#include <osgDB/Registry>

ReaderWriterVol::ReaderWriterVol()
{
    supportsExtension("vol", "netgen vol format");
}

const char* ReaderWriterVol::className() const
{
    return "Vol Reader";
}

osgDB::ReaderWriter::ReadResult ReaderWriterVol::readNode(const std::string& file,
                                                         const osgDB::Options* options) const
{
    // The lookup still runs so a missing file reports FILE_NOT_FOUND rather than success.
    const ModelFileLookup lookup(*this, file, options, "ReaderWriterVol::readNode(");
    if (!lookup.Found())
        return lookup.Refusal();
    // The volume mesh itself is not shown: taken, but without a node.
    return ReadResult::FILE_LOADED;
}

osgDB::ReaderWriter::WriteResult ReaderWriterVol::writeNode(const osg::Node&,
                                                           const std::string& fileName,
                                                           const osgDB::Options*) const
{
    // Refused through the same rule as the STEP and IGES writers.
    return ReaderWriterCommon::RefuseWrite(fileName);
}

// Registers one instance under "vol" when the library loads.
REGISTER_OSGPLUGIN(vol, ReaderWriterVol)
