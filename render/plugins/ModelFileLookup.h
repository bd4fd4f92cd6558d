#pragma once

#include <osgDB/Options>
#include <osgDB/ReaderWriter>

#include <string>

// The first steps every reader of ours takes: check the extension, find the file on the
// data paths and write the information line with the path found.
class ModelFileLookup
{
public:
    ModelFileLookup(const osgDB::ReaderWriter& reader, const std::string& file,
                    const osgDB::Options* options, const char* logPrefix);

    bool Found() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    // What to answer when the file is not ours or not there.
    osgDB::ReaderWriter::ReadResult Refusal() const;

private:
    bool m_handled = false;
    std::string m_path;
};
