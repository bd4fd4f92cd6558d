/*
 * Plugs FBX into OSG's registry. Both readNode overloads load the whole input into a string and
 * pass it to readContent, which imports it with FbxSceneImporter and builds the graph with
 * OsgSceneBuilder. Before that, the file overload checks the extension, finds the file on the data
 * paths and puts the file's folder at the front of a copy of the options. writeNode goes the other
 * way: AssimpSceneBuilder visits the graph, and the scene it yields is moved into the exported
 * axis system and written by Assimp's exporter.
 */
#include "render/fbx/ReaderWriterFBX.h"

#include "render/fbx/AssimpSceneBuilder.h"
#include "render/fbx/FbxAxisSystem.h"
#include "render/fbx/FbxSceneImporter.h"
#include "render/fbx/OsgSceneBuilder.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>
#include <osg/Notify>
#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/Registry>
#include <osgDB/fstream>

#include <exception>
#include <memory>

namespace {

// Reads at most one byte past the importer's limit, so an endless stream ends the read too.
bool readAll(std::istream& in, std::string& content)
{
    content.clear();
    char buffer[1 << 16];
    // The last partial chunk makes read fail but leaves gcount above zero, so it is still
    // appended; the loop ends when a read returns nothing.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        content.append(buffer, size_t(in.gcount()));
        // Stops as soon as the limit is passed and returns success with the oversized content.
        if (content.size() > FbxSceneImporter::MaxContentSize)
            return true;
    }
    // End of file sets failbit, not badbit, so only a real read error gives false.
    return !in.bad();
}

} // namespace

ReaderWriterFBX::ReaderWriterFBX()
{
    supportsExtension("fbx", "FBX scene (Assimp)");
}

osgDB::ReaderWriter::ReadResult ReaderWriterFBX::readNode(const std::string& fileName,
                                                           const Options* options) const
{
    // FILE_NOT_HANDLED lets the registry try other plugins for the name.
    if (!acceptsExtension(osgDB::getLowerCaseFileExtension(fileName)))
        return ReadResult::FILE_NOT_HANDLED;
    const std::string path = osgDB::findDataFile(fileName, options);
    if (path.empty())
        return ReadResult::FILE_NOT_FOUND;
    OSG_INFO << "ReaderWriterFBX::readNode(" << path << ")" << std::endl;

    osgDB::ifstream in(path.c_str(), std::ios::in | std::ios::binary);
    std::string content;
    // An open failure or a read error both give an error result naming the path.
    if (!in || !readAll(in, content))
        return ReadResult("cannot read " + path);

    // Textures that the file names are looked for next to it.
    osg::ref_ptr<Options> local = options ? static_cast<Options*>(options->clone(osg::CopyOp::SHALLOW_COPY))
                                          : new Options;
    // push_front makes the file's own folder the first place searched; the shallow clone keeps the
    // caller's options unchanged.
    local->getDatabasePathList().push_front(osgDB::getFilePath(path));
    return readContent(content, local.get());
}

osgDB::ReaderWriter::ReadResult ReaderWriterFBX::readNode(std::istream& in, const Options* options) const
{
    std::string content;
    if (!readAll(in, content))
        return ReadResult("cannot read the stream");
    // A stream has no folder, so the caller's options go through as they are.
    return readContent(content, options);
}

osgDB::ReaderWriter::ReadResult ReaderWriterFBX::readContent(const std::string& content, const Options* options)
{
    // The scene is used only while importer is alive, so the graph is finished within this
    // function.
    FbxSceneImporter importer;
    const aiScene* scene = importer.import(content);
    if (!scene)
        return ReadResult("FBX import failed: " + importer.error());
    // ReadResult takes its own reference to the node, so it outlives the temporary ref_ptr from
    // build.
    return ReadResult(OsgSceneBuilder(*scene, options).build().get(), ReadResult::FILE_LOADED);
}

osgDB::ReaderWriter::WriteResult ReaderWriterFBX::writeNode(const osg::Node& node, const std::string& fileName,
                                                             const Options*) const
{
    if (!acceptsExtension(osgDB::getLowerCaseFileExtension(fileName)))
        return WriteResult::FILE_NOT_HANDLED;

    // The visitor only reads the graph, but OSG's visitors take nodes as modifiable.
    AssimpSceneBuilder builder;
    const_cast<osg::Node&>(node).accept(builder);
    // The matrix passed here turns viewer axes into the exported axis system.
    std::unique_ptr<aiScene> scene = builder.takeScene(FbxAxisSystem::exported().fromViewer());

    Assimp::Exporter exporter;
    aiReturn written = aiReturn_FAILURE;
    // An exception from the exporter becomes a write error with its message.
    try {
        // ASCII: Assimp 5.2's own reader refuses the binary files its exporter writes
        // ("block offset is out of range").
        written = exporter.Export(scene.get(), "fbxa", fileName);
    } catch (const std::exception& e) {
        return WriteResult("FBX export failed: " + std::string(e.what()));
    }
    // A success code alone is not trusted; the file must also exist afterwards.
    if (written != aiReturn_SUCCESS || !osgDB::fileExists(fileName))
        return WriteResult("FBX export failed: " + std::string(exporter.GetErrorString()));
    return WriteResult::FILE_SAVED;
}

// Registers one instance under "fbx" when the plugin library loads.
REGISTER_OSGPLUGIN(fbx, ReaderWriterFBX)
