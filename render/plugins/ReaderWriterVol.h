#pragma once

#include <osgDB/ReaderWriter>

// Knows Netgen volume files ("vol") but shows nothing of them: it answers "loaded"
// without a node, so the registry yields no scene.
class ReaderWriterVol : public osgDB::ReaderWriter
{
public:
    ReaderWriterVol();

    const char* className() const override;
    ReadResult readNode(const std::string& file, const osgDB::Options* options) const override;
    WriteResult writeNode(const osg::Node& node, const std::string& fileName,
                          const osgDB::Options* options) const override;
};
