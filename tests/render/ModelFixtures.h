#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Small model files for the registry's readers, written at test time, and damaged copies of
// them made the ways that take readers down: cut short, bytes flipped, blocks zeroed, counts
// and offsets made huge; and names of a model that are no regular file.
class ModelFixtures {
public:
    explicit ModelFixtures(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return m_folder; }

    struct Model {
        std::string name; // with its extension
        std::filesystem::path path;
        bool draws;       // false: a reader takes it, but it shows nothing on its own
    };
    // The names of the whole models, one for each reader that reads models.
    static std::vector<std::string> modelNames();
    Model wholeModel(const std::string& name) const;

    struct Damage {
        std::string what;
        std::filesystem::path path;
    };
    std::vector<Damage> damagedCopies(const Model& model) const;

    // Files that take their reader down in a known way.
    std::filesystem::path md2WithFramesFarPastItsEnd() const;     // it crashes
    std::filesystem::path threeDsWithAChunkOfTwoBytes() const;    // it loops for ever
    std::filesystem::path osgtWithCountlessVertices() const;      // it asks for gigabytes
    // It reads this file, but returns triangles that index past the vertices and fewer
    // texture coordinates than vertices.
    std::filesystem::path md2WithTrianglesPastItsVertices() const;

    // A DirectX square facing the camera's home position, with a texture file if named.
    static std::string directXSquare(const std::string& textureFile = {});

    // A binary STL of this many triangles in a square, facing the camera's home position.
    std::filesystem::path manyTrianglesStl(int count) const;

    // A cube whose faces face the camera's home position.
    std::filesystem::path cubeObj() const;

    // A file with this content.
    std::filesystem::path write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path writeThroughRegistry(const std::string& name) const;
    std::filesystem::path copy(const Model& model, const std::string& what, const std::function<void(std::string&)>& damage) const;

    std::filesystem::path m_folder;
};

// The bytes of a file.
std::string readBytes(const std::filesystem::path& path);
