#pragma once

#include <osgDB/ReaderWriter>

// Reads STEP files ("step", and "stp" as the desktop registers them) through the
// geometry kernel into one geode of faces and edges.
class ReaderWriterStep : public osgDB::ReaderWriter
{
public:
    ReaderWriterStep();

    const char* className() const override;
    ReadResult readNode(const std::string& file, const osgDB::Options* options) const override;
    WriteResult writeNode(const osg::Node& node, const std::string& fileName,
                          const osgDB::Options* options) const override;
};
