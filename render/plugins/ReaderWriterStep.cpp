/*
 * Registers the STEP reader for "step" and "stp". readNode finds the file through ModelFileLookup,
 * then hands the path to the shared kernel reader with the STEP entry point; writeNode always
 * refuses.
 */
#include "render/plugins/ReaderWriterStep.h"

#include "render/plugins/ModelFileLookup.h"
#include "render/plugins/ReaderWriterCommon.h"

#include <osgDB/Registry>

ReaderWriterStep::ReaderWriterStep()
{
    supportsExtension("step", "step format");
    // The desktop registers ".stp" files too; without it they would open as empty windows.
    supportsExtension("stp", "step format");
}

const char* ReaderWriterStep::className() const
{
    return "step Reader";
}

osgDB::ReaderWriter::ReadResult ReaderWriterStep::readNode(const std::string& file,
                                                          const osgDB::Options* options) const
{
    // The log prefix names this reader so the information line shows which plugin found the path.
    const ModelFileLookup lookup(*this, file, options, "ReaderWriterStep::readNode(");
    // Refusal returns FILE_NOT_HANDLED for other extensions and FILE_NOT_FOUND for a missing file.
    if (!lookup.Found())
        return lookup.Refusal();
    // Same shared reader as IGES; only the member pointer differs.
    return ReaderWriterCommon::ReadWithKernel(lookup.Path(), &Vessik::TvTopoShapeVisitor::ReadStep);
}

osgDB::ReaderWriter::WriteResult ReaderWriterStep::writeNode(const osg::Node&,
                                                           const std::string& fileName,
                                                           const osgDB::Options*) const
{
    // The node and options are unused; an empty name means not handled, any other a write error.
    return ReaderWriterCommon::RefuseWrite(fileName);
}

// Registers one instance under "step" when the library loads.
REGISTER_OSGPLUGIN(step, ReaderWriterStep)
