#pragma once

#include <osgDB/Callbacks>

#include <string>

// Stands in front of every read through the reader registry. It refuses, before any reader
// sees them, names that carry a scheme ("http://...": nothing is fetched), names whose
// extension no registered reader takes (OSG would look for a plug-in to load), and paths that
// are not regular files (a FIFO or a device would block or never end). Models are then read
// in a reader process of their own; everything else a model needs (its textures, say) is
// read there too, through this same guard.
class TvReadGuard : public osgDB::ReadFileCallback {
public:
    using ReadResult = osgDB::ReaderWriter::ReadResult;

    ReadResult openArchive(const std::string& fileName, osgDB::ReaderWriter::ArchiveStatus status,
                           unsigned int indexBlockSizeHint, const osgDB::Options* options) override;
    ReadResult readObject(const std::string& fileName, const osgDB::Options* options) override;
    ReadResult readImage(const std::string& fileName, const osgDB::Options* options) override;
    ReadResult readHeightField(const std::string& fileName, const osgDB::Options* options) override;
    ReadResult readNode(const std::string& fileName, const osgDB::Options* options) override;
    ReadResult readShader(const std::string& fileName, const osgDB::Options* options) override;
    ReadResult readScript(const std::string& fileName, const osgDB::Options* options) override;
};
