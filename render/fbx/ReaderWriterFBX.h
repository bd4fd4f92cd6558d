/*
 * Declares the FBX plugin: both readNode overloads share the static readContent, which needs no
 * plugin state, and writeNode saves a graph as FBX.
 */
#pragma once

#include <osgDB/ReaderWriter>

// Reads and writes FBX scenes through Assimp, in the registry's "fbx" slot.
class ReaderWriterFBX : public osgDB::ReaderWriter
{
public:
    ReaderWriterFBX();

    const char* className() const override { return "FBX reader/writer"; }

    ReadResult readNode(const std::string& fileName, const Options* options) const override;
    ReadResult readNode(std::istream& in, const Options* options) const override;
    WriteResult writeNode(const osg::Node& node, const std::string& fileName,
                          const Options* options) const override;

private:
    static ReadResult readContent(const std::string& content, const Options* options);
};
