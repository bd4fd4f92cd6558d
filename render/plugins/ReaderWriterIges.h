#pragma once

#include <osgDB/ReaderWriter>

// Reads IGES files ("iges", and "igs" as the desktop registers them) through the
// geometry kernel into one geode of faces and edges.
class ReaderWriterIges : public osgDB::ReaderWriter
{
public:
    ReaderWriterIges();

    const char* className() const override;
    ReadResult readNode(const std::string& file, const osgDB::Options* options) const override;
    WriteResult writeNode(const osg::Node& node, const std::string& fileName,
                          const osgDB::Options* options) const override;
};
