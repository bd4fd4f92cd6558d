/*
 * Registers the IGES reader for both extensions. readNode lets ModelFileLookup check the extension
 * and find the file, then reads it through the kernel's IGES entry into a geode; writing is always
 * refused.
 */
#include "render/plugins/ReaderWriterIges.h"

#include "render/plugins/ModelFileLookup.h"
#include "render/plugins/ReaderWriterCommon.h"

#include <osgDB/Registry>

ReaderWriterIges::ReaderWriterIges()
{
    supportsExtension("iges", "IGES format");
    // The desktop registers ".igs" files too; without it they would open as empty windows.
    supportsExtension("igs", "IGES format");
}

const char* ReaderWriterIges::className() const
{
    return "iges Reader";
}

osgDB::ReaderWriter::ReadResult ReaderWriterIges::readNode(const std::string& file,
                                                          const osgDB::Options* options) const
{
    // The prefix ends in an opening parenthesis that the lookup's log line closes after the path.
    const ModelFileLookup lookup(*this, file, options, "ReaderWriterIges::readNode(");
    // Not found covers both a foreign extension and a missing file; Refusal tells them apart.
    if (!lookup.Found())
        return lookup.Refusal();
    // The member pointer picks the kernel's IGES parser inside the shared reader.
    return ReaderWriterCommon::ReadWithKernel(lookup.Path(), &Vessik::TvTopoShapeVisitor::ReadIges);
}

// The node and options are ignored; only the name decides the refusal.
osgDB::ReaderWriter::WriteResult ReaderWriterIges::writeNode(const osg::Node&,
                                                           const std::string& fileName,
                                                           const osgDB::Options*) const
{
    return ReaderWriterCommon::RefuseWrite(fileName);
}

// Registers one instance under "iges" when the library loads.
REGISTER_OSGPLUGIN(iges, ReaderWriterIges)
