// Load time and peak memory of a large FBX file: through the fbx module (the registry's
// reader) against Assimp's import alone, each measured in a child process of its own so that
// one run's peak does not hide the other's. The module is loaded without the rendering
// library, so it imports in the measuring process itself; render_view_bench measures what the
// rendering library's reader process adds. Memory is given twice: the peak of the loading
// process and the peak of the largest process of the run.
#include "render/fbx/FbxSceneImporter.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A height field of (n+1)^2 vertices and 2n^2 triangles with texture coordinates, under a
// few nodes, written by Assimp's ASCII FBX exporter.
std::string writeGrid(unsigned n, const std::string& path)
{
    auto scene = std::make_unique<aiScene>();
    auto* mesh = new aiMesh;
    const unsigned side = n + 1;
    mesh->mNumVertices = side * side;
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    mesh->mTextureCoords[0] = new aiVector3D[mesh->mNumVertices];
    mesh->mNumUVComponents[0] = 2;
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x) {
            const float h = float((x * 7 + y * 13) % 17) * 0.05f;
            mesh->mVertices[y * side + x] = aiVector3D(float(x), h, float(y));
            mesh->mTextureCoords[0][y * side + x] = aiVector3D(float(x) / n, float(y) / n, 0);
        }
    mesh->mNumFaces = 2 * n * n;
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    unsigned f = 0;
    for (unsigned y = 0; y < n; ++y)
        for (unsigned x = 0; x < n; ++x) {
            const unsigned a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            for (const auto& corners : {std::vector<unsigned>{a, c, b}, std::vector<unsigned>{b, c, d}}) {
                aiFace& face = mesh->mFaces[f++];
                face.mNumIndices = 3;
                face.mIndices = new unsigned[3]{corners[0], corners[1], corners[2]};
            }
        }
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh*[1]{mesh};
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial*[1]{new aiMaterial};
    scene->mRootNode = new aiNode("root");
    auto* child = new aiNode("terrain");
    child->mParent = scene->mRootNode;
    child->mNumMeshes = 1;
    child->mMeshes = new unsigned[1]{0};
    scene->mRootNode->mNumChildren = 1;
    scene->mRootNode->mChildren = new aiNode*[1]{child};
    Assimp::Exporter exporter;
    if (exporter.Export(scene.get(), "fbxa", path) != aiReturn_SUCCESS)
        return exporter.GetErrorString();
    return {};
}

struct Measure
{
    double seconds = 0;
    long ownPeakKiB = 0;
    long largestPeakKiB = 0;
    bool ok = false;
};

struct ChildReport
{
    double seconds;
    long ownPeakKiB;
    bool ok;
};

// Runs the work in a child and reports its wall time and its peak resident memory.
Measure measureInChild(const std::function<bool()>& work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const auto start = std::chrono::steady_clock::now();
        ChildReport report{};
        report.ok = work();
        report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage own{};
        getrusage(RUSAGE_SELF, &own);
        report.ownPeakKiB = own.ru_maxrss;
        [[maybe_unused]] const ssize_t written = write(fds[1], &report, sizeof report);
        _exit(0);
    }
    close(fds[1]);
    ChildReport report{};
    const bool answered = read(fds[0], &report, sizeof report) == sizeof report;
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Measure m;
    m.seconds = report.seconds;
    m.ownPeakKiB = report.ownPeakKiB;
    // The child's figure covers the processes it waited for as well.
    m.largestPeakKiB = usage.ru_maxrss;
    m.ok = answered && report.ok && WIFEXITED(status);
    return m;
}

std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

Measure median(std::vector<Measure> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
    Measure m = runs[runs.size() / 2];
    for (const Measure& r : runs)
        m.ok = m.ok && r.ok;
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    const unsigned n = argc > 1 ? unsigned(std::strtoul(argv[1], nullptr, 10)) : 400;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::string path = (std::filesystem::temp_directory_path() / "fbx-bench-grid.fbx").string();
    const std::string error = writeGrid(n, path);
    if (!error.empty()) {
        std::fprintf(stderr, "could not write %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    osgDB::Registry::instance()->getLibraryFilePathList().push_front(FBX_PLUGIN_FOLDER);

    std::vector<Measure> assimpRuns, readerRuns;
    for (int i = 0; i < repeats; ++i) {
        assimpRuns.push_back(measureInChild([&path] {
            FbxSceneImporter importer;
            return importer.import(contentOf(path)) != nullptr;
        }));
        readerRuns.push_back(measureInChild([&path] { return osgDB::readRefNodeFile(path).valid(); }));
    }
    const Measure assimp = median(assimpRuns);
    const Measure reader = median(readerRuns);

    std::printf("file: %s, %.1f MB, %u triangles\n", path.c_str(), double(std::filesystem::file_size(path)) / 1e6,
                2 * n * n);
    std::printf("%-22s %9s %18s %22s\n", "", "time (s)", "own peak RSS (MB)", "largest peak RSS (MB)");
    for (const auto& [name, m] : {std::pair{"Assimp import alone", assimp}, std::pair{"fbx reader (osgDB)", reader}})
        std::printf("%-22s %9.3f %18.1f %22.1f %s\n", name, m.seconds, m.ownPeakKiB / 1024.0, m.largestPeakKiB / 1024.0,
                    m.ok ? "" : "FAILED");
    std::printf("ratio reader/Assimp: time %.2f, own peak memory %.2f, largest peak memory %.2f\n",
                reader.seconds / assimp.seconds, double(reader.ownPeakKiB) / double(assimp.ownPeakKiB),
                double(reader.largestPeakKiB) / double(assimp.largestPeakKiB));
    std::filesystem::remove(path);
    return assimp.ok && reader.ok ? 0 : 1;
}
