/*
 * Builds small model files in one folder for reader tests, along with damaged copies of them.
 * Whole models are either byte strings built by hand (MD2, an MDL header, STL, DirectX, and the
 * file at TV_SAMPLE_BRACKET) or a cube scene passed to whichever osgDB writer takes the name's
 * extension. damagedCopies reads a model back and writes one copy per byte-level change, named
 * after the change and then the model, so the extension and its reader stay the same. It then adds
 * names that are not regular files. The fault files patch single count, offset or length fields of
 * such models, and a file of the same name is overwritten each time.
 */
#include "ModelFixtures.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osgDB/WriteFile>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The largest value a signed 32-bit field holds, so it reads as positive whether the reader treats
// the field as signed or unsigned.
constexpr std::uint32_t Huge = 0x7fffffff;

// Writes in host byte order over four existing bytes; if the field would run past the end, the
// bytes are left unchanged, so an offset beyond a short file does nothing.
void putInt(std::string& bytes, std::size_t offset, std::uint32_t value)
{
    if (offset + 4 <= bytes.size())
        std::memcpy(&bytes[offset], &value, 4);
}

void appendInt(std::string& bytes, std::uint32_t value)
{
    bytes.append(reinterpret_cast<const char*>(&value), 4);
}

void appendShort(std::string& bytes, std::uint16_t value)
{
    bytes.append(reinterpret_cast<const char*>(&value), 2);
}

void appendFloat(std::string& bytes, float value)
{
    bytes.append(reinterpret_cast<const char*>(&value), 4);
}

// A cube of edge 2 round the origin, one triangle pair per face, with face normals.
osg::ref_ptr<osg::Node> cube()
{
    // Corner i has x negative when bit 0 of i is clear, and so on for the other corners; each face
    // lists four corners wound counter-clockwise seen from outside.
    const osg::Vec3 corners[] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
    for (const auto& face : faces) {
        // The cross product of two edges points outward. For the first face, (0,2,0) ^ (2,2,0) =
        // (0,0,-4), which normalises to (0,0,-1).
        const osg::Vec3 normal = (corners[face[1]] - corners[face[0]]) ^ (corners[face[2]] - corners[face[0]]);
        // Splits the quad 0-1-2-3 into triangles 0-1-2 and 0-2-3, so the six faces give 36
        // vertices, the count osgtWithCountlessVertices looks for.
        for (int corner : {0, 1, 2, 0, 2, 3}) {
            vertices->push_back(corners[face[corner]]);
            normals->push_back(normal / normal.length());
        }
    }
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices);
    geometry->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
    osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array(1, new osg::Vec4(0.8f, 0.8f, 0.8f, 1.0f));
    geometry->setColorArray(colours, osg::Array::BIND_OVERALL);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, GLsizei(vertices->size())));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry);
    return geode;
}

// A Quake 2 model: one frame whose first triangle stands upright, facing the camera; the
// triangles given index the three vertices as they are.
std::string md2Model(std::uint32_t texCoords, const std::vector<std::uint16_t>& triangleIndices)
{
    constexpr std::uint32_t Header = 68, Vertices = 3;
    // A frame is 40 bytes (six floats and a 16-byte name) plus 4 bytes per vertex, here 52.
    constexpr std::uint32_t FrameSize = 40 + 4 * Vertices;
    const auto triangles = std::uint32_t(triangleIndices.size() / 3);
    // Sections follow each other in file order. For md2Model(3, {0, 1, 2}): ofsSt 68, ofsTris 80,
    // ofsFrames 92, ofsGl 144, ofsEnd 148, which is also the file's length.
    const std::uint32_t ofsSt = Header, ofsTris = ofsSt + 4 * texCoords, ofsFrames = ofsTris + 12 * triangles,
                        ofsGl = ofsFrames + FrameSize, ofsEnd = ofsGl + 4;
    std::string bytes = "IDP2";
    // The magic and sixteen ints make the 68-byte header. Vertices lands at byte 24, triangles at
    // 32 and ofsFrames at 56, the offsets that CountOffsets and md2WithFramesFarPastItsEnd
    // overwrite.
    for (std::uint32_t value : {8u, 8u, 8u, FrameSize, 0u, Vertices, texCoords, triangles, 1u, 1u, Header, ofsSt,
                                ofsTris, ofsFrames, ofsGl, ofsEnd})
        appendInt(bytes, value);
    // Coordinates (0,0), (8,0), (0,8), ... for i = 0, 1, 2.
    for (std::uint32_t i = 0; i < texCoords; ++i) {
        appendShort(bytes, std::uint16_t(8 * (i % 2)));
        appendShort(bytes, std::uint16_t(8 * (i / 2)));
    }
    // The triangle count is size / 3. Each triangle stores the same three indices as vertex and as
    // texture-coordinate indices, so an index past the vertices is also past the texture
    // coordinates.
    for (std::size_t t = 0; t < triangleIndices.size(); t += 3) {
        for (int repeat = 0; repeat < 2; ++repeat) // vertices, then texture coordinates
            for (std::size_t k = 0; k < 3; ++k)
                appendShort(bytes, triangleIndices[t + k]);
    }
    for (float value : {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f})
        appendFloat(bytes, value);
    // The name is padded with zeros to exactly 16 bytes.
    bytes.append("stand01\0\0\0\0\0\0\0\0\0", 16);
    // x, y, z as bytes (the reader stands y up), then a normal index.
    for (unsigned char value : {0, 0, 0, 0, 200, 0, 0, 0, 0, 200, 0, 0})
        bytes.push_back(char(value));
    // Four bytes at ofsGl, so the file ends at ofsEnd.
    appendInt(bytes, 0);
    return bytes;
}

// A Source engine model header with nothing in it: the reader takes it and finds no mesh.
std::string mdlHeader()
{
    // All zeros except the magic and one int at byte 4; the offsets 212 and 232 patched by
    // CountOffsets fall inside these 408 bytes.
    std::string bytes(408, '\0');
    std::memcpy(&bytes[0], "IDST", 4);
    putInt(bytes, 4, 48);
    return bytes;
}

const char* const AsciiStl = "solid t\nfacet normal 0 -1 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 0 1\n"
                             "endloop\nendfacet\nendsolid t\n";

// Triangles facing the camera's home position, in rows of `perRow`.
std::string binaryStl(int triangles = 1, int perRow = 1)
{
    // 80-byte header, then a 4-byte count and 50 bytes per triangle (twelve floats and a 2-byte
    // attribute). One triangle gives 134 bytes.
    std::string bytes(80, ' ');
    appendInt(bytes, triangles);
    for (int i = 0; i < triangles; ++i) {
        // Triangle i sits in column i % perRow and row i / perRow; legs of length 1 on a 1.5 pitch
        // leave gaps of 0.5.
        const float x = 1.5f * float(i % perRow);
        const float z = 1.5f * float(i / perRow);
        for (float value : {0.0f, -1.0f, 0.0f, x, 0.0f, z, x + 1.0f, 0.0f, z, x, 0.0f, z + 1.0f})
            appendFloat(bytes, value);
        appendShort(bytes, 0);
    }
    return bytes;
}

// Where a format keeps counts and offsets that its reader trusts.
const std::map<std::string, std::vector<std::size_t>> CountOffsets = {
    {".md2", {24, 32, 56}},  // vertices, triangles; frame offset
    {".mdl", {212, 232}},    // texture paths, body parts
    {".3ds", {2, 8}},        // the main chunk's length, the first sub-chunk's
    {".stl", {80}},          // a binary file's triangle count
};

} // namespace

ModelFixtures::ModelFixtures(fs::path folder)
    : m_folder(std::move(folder))
{
    fs::create_directories(m_folder);
}

fs::path ModelFixtures::write(const std::string& name, const std::string& content) const
{
    const fs::path path = m_folder / name;
    // Binary mode, and truncates any earlier file of the name.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

fs::path ModelFixtures::md2WithFramesFarPastItsEnd() const
{
    std::string bytes = md2Model(3, {0, 1, 2});
    putInt(bytes, 56, Huge);
    return write("frames-far-past-the-end.md2", bytes);
}

fs::path ModelFixtures::threeDsWithAChunkOfTwoBytes() const
{
    std::string bytes = readBytes(writeThroughRegistry("cube.3ds"));
    // The master scale chunk: its id (0x0100) and its true length of 10 bytes.
    const std::size_t chunk = bytes.find(std::string("\x00\x01\x0a\x00\x00\x00", 6));
    if (chunk == std::string::npos)
        throw std::runtime_error("the 3ds writer wrote no master scale chunk");
    // The length field follows the two-byte id. A length of 2 is less than the six bytes the id
    // and length themselves take.
    putInt(bytes, chunk + 2, 2);
    return write("chunk-of-two-bytes.3ds", bytes);
}

fs::path ModelFixtures::osgtWithCountlessVertices() const
{
    std::string text = readBytes(writeThroughRegistry("cube.osgt"));
    const std::string vertices = "vector 36 {";
    const std::size_t count = text.find(vertices);
    if (count == std::string::npos)
        throw std::runtime_error("the osgt writer wrote no vertex vector of the cube");
    // Only the first match is replaced, with a count of 2147483647.
    text.replace(count, vertices.size(), "vector " + std::to_string(Huge) + " {");
    return write("countless-vertices.osgt", text);
}

fs::path ModelFixtures::md2WithTrianglesPastItsVertices() const
{
    // One texture coordinate and two triangles, the second indexing vertex and texture coordinate
    // 3000 against 3 vertices and 1 coordinate.
    return write("triangles-past-the-vertices.md2", md2Model(1, {0, 1, 2, 0, 1, 3000}));
}

std::string ModelFixtures::directXSquare(const std::string& textureFile)
{
    // DirectX files are left-handed with y up, their faces wound clockwise; the reader turns
    // them z up and culls back faces. Its parser reads one item a line.
    return "xof 0302txt 0064\n"
           "Mesh square {\n"
           " 4;\n -1.0;-1.0;0.0;,\n 1.0;-1.0;0.0;,\n 1.0;1.0;0.0;,\n -1.0;1.0;0.0;;\n"
           " 2;\n 3;0,2,1;,\n 3;0,3,2;;\n"
           " MeshMaterialList {\n  1;\n  2;\n  0,\n  0;;\n"
           "  Material {\n   0.8;0.8;0.8;1.0;;\n   0.0;\n   0.0;0.0;0.0;;\n   0.3;0.3;0.3;;\n" +
           (textureFile.empty() ? std::string() : "   TextureFilename {\n    \"" + textureFile + "\";\n   }\n") +
           "  }\n }\n"
           "}\n";
}

fs::path ModelFixtures::manyTrianglesStl(int count) const
{
    // A near-square grid: for 2000 triangles, 45 per row, giving 44 full rows and one of 20.
    const int perRow = int(std::ceil(std::sqrt(double(count))));
    return write("triangles-" + std::to_string(count) + ".stl", binaryStl(count, perRow));
}

fs::path ModelFixtures::cubeObj() const
{
    return writeThroughRegistry("cube.obj");
}

fs::path ModelFixtures::writeThroughRegistry(const std::string& name) const
{
    const fs::path path = m_folder / name;
    // The writer is chosen by the path's extension; a name that no writer takes throws rather than
    // returning a missing file.
    if (!osgDB::writeNodeFile(*cube(), path.string()))
        throw std::runtime_error("no writer wrote " + path.string());
    return path;
}

std::vector<std::string> ModelFixtures::modelNames()
{
    return {"cube.obj",   "cube.3ds",     "cube.flt",  "cube.ive",   "cube.osgt",  "cube.osgb",   "cube.dxf",
            "cube.fbx",   "square.x",     "triangle.md2", "ascii.stl", "binary.stl", "empty.mdl", "bracket.step"};
}

ModelFixtures::Model ModelFixtures::wholeModel(const std::string& name) const
{
    // Names not in this map go through the registry's writers; each lambda builds the content
    // afresh at each call.
    const std::map<std::string, std::function<std::string()>> handMade = {
        {"square.x", [] { return directXSquare(); }},
        {"triangle.md2", [] { return md2Model(3, {0, 1, 2}); }},
        {"ascii.stl", [] { return std::string(AsciiStl); }},
        {"binary.stl", [] { return binaryStl(); }},
        {"empty.mdl", mdlHeader},
        {"bracket.step", [] { return readBytes(TV_SAMPLE_BRACKET); }},
    };
    const auto content = handMade.find(name);
    if (content == handMade.end())
        return {name, writeThroughRegistry(name), true};
    // The MDL header holds no mesh, so only it is marked as not drawing.
    return {name, write(name, content->second()), name != "empty.mdl"};
}

fs::path ModelFixtures::copy(const Model& model, const std::string& what,
                             const std::function<void(std::string&)>& damage) const
{
    std::string bytes = readBytes(model.path);
    damage(bytes);
    // Non-alphanumerics become '-', and the model's name comes last: "cut in half" with cube.obj
    // gives cut-in-half-cube.obj, which keeps its reader.
    std::string name = what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '-';
    return write(name + "-" + model.name, bytes);
}

std::vector<ModelFixtures::Damage> ModelFixtures::damagedCopies(const Model& model) const
{
    std::vector<Damage> damaged;
    const auto add = [&](const std::string& what, const std::function<void(std::string&)>& damage) {
        damaged.push_back({what, copy(model, what, damage)});
    };
    // cube.obj gets these four changes and up to three further names; an MD2 also gets the three
    // huge-value copies, ten in all.
    add("cut in half", [](std::string& bytes) { bytes.resize(bytes.size() / 2); });
    add("cut after 20 bytes", [](std::string& bytes) { bytes.resize(std::min<std::size_t>(bytes.size(), 20)); });
    add("every 7th byte flipped", [](std::string& bytes) {
        // Starting at byte 4 leaves a four-byte magic such as "IDP2" intact, so the file still
        // reaches its reader; then bytes 11, 18, ... are inverted.
        for (std::size_t i = 4; i < bytes.size(); i += 7)
            bytes[i] = char(~bytes[i]);
    });
    add("second quarter zeroed", [](std::string& bytes) {
        // For 148 bytes, bytes 37 to 72 become zero.
        std::fill(bytes.begin() + std::ptrdiff_t(bytes.size() / 4), bytes.begin() + std::ptrdiff_t(bytes.size() / 2), '\0');
    });
    // Keyed by the path's extension, so ascii.stl also gets its byte 80 patched when it is long
    // enough.
    const auto counts = CountOffsets.find(model.path.extension().string());
    if (counts != CountOffsets.end()) {
        for (std::size_t offset : counts->second)
            add("huge value at byte " + std::to_string(offset), [offset](std::string& bytes) { putInt(bytes, offset, Huge); });
    }

    const fs::path fifo = m_folder / ("fifo-" + model.name);
    // Removed first because mkfifo and create_symlink fail on an existing name; remove does
    // nothing when the name is absent.
    fs::remove(fifo);
    // A FIFO is added only when one could be made.
    if (::mkfifo(fifo.c_str(), 0600) == 0)
        damaged.push_back({"a FIFO", fifo});
    const fs::path zero = m_folder / ("zero-" + model.name);
    fs::remove(zero);
    // Reading through this link yields zeros without end.
    fs::create_symlink("/dev/zero", zero);
    damaged.push_back({"/dev/zero linked", zero});
    const fs::path folder = m_folder / ("folder-" + model.name);
    // Does nothing if the folder already exists.
    fs::create_directories(folder);
    damaged.push_back({"a folder", folder});
    return damaged;
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}
