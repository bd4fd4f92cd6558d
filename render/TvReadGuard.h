#pragma once

#include "render/TvReaderProcess.h"

#include <osgDB/Callbacks>

#include <sys/types.h>

#include <cstdint>
#include <memory>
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

    // Starts reading a model now, in a reader process, for the next model read to take: that
    // read takes the result when it names the same folder entry, the file unchanged since, with
    // the same options, and at least half of the read's time is left; any other read ends the
    // process and reads for itself. A result nobody takes ends with its time limit.
    void readNodeAhead(const std::string& fileName, const osgDB::Options* options);

    // A model file as a read found it.
    struct FileState {
        std::string entry; // the real path of its folder and its own name
        dev_t device = 0;
        ino_t inode = 0;
        std::uintmax_t size = 0;
        std::int64_t modifiedSeconds = 0;
        std::int64_t modifiedNanoseconds = 0;
        const osgDB::Options* options = nullptr;

        bool operator==(const FileState& other) const;
    };

protected:
    ~TvReadGuard() override;

private:
    struct ReadAhead {
        FileState file;
        osg::ref_ptr<const osgDB::Options> options; // its address stays its own meanwhile
        std::unique_ptr<TvReaderProcess> process;
    };

    std::unique_ptr<ReadAhead> m_readAhead;
};
