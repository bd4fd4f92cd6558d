/*
 * Performs a reader's opening checks in its constructor and keeps the outcome: extension first,
 * then a case-sensitive search of the data paths, then an information line; Refusal maps that
 * outcome to a read result.
 */
#include "render/plugins/ModelFileLookup.h"

#include <osg/Notify>
#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>

ModelFileLookup::ModelFileLookup(const osgDB::ReaderWriter& reader, const std::string& file,
                                 const osgDB::Options* options, const char* logPrefix)
{
    m_handled = reader.acceptsExtension(osgDB::getLowerCaseFileExtension(file));
    // An unhandled extension skips the search, so m_path stays empty and Found is false.
    if (!m_handled)
        return;
    m_path = osgDB::findDataFile(file, options, osgDB::CASE_SENSITIVE);
    // Formatting costs nothing while the information level is off.
    if (!m_path.empty() && osg::isNotifyEnabled(osg::INFO))
        osg::notify(osg::INFO) << logPrefix << m_path << ")\n";
}

osgDB::ReaderWriter::ReadResult ModelFileLookup::Refusal() const
{
    // Extension accepted but no path found gives FILE_NOT_FOUND; otherwise the extension was
    // refused.
    return m_handled ? osgDB::ReaderWriter::ReadResult::FILE_NOT_FOUND
                     : osgDB::ReaderWriter::ReadResult::FILE_NOT_HANDLED;
}
