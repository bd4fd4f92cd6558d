// Times STEP and IGES reading: Open CASCADE reading and meshing alone against the whole
// road through the reader registry and the shape visitor, and the mesh tolerances against
// finer and coarser ones. Every measurement runs in a child process of its own, so that
// each starts from the same state and its peak memory is its own.
//
//   read-bench [--runs N] [FILE.step|FILE.iges ...]   (default: the shipped sample part)
#include "bench/MedianOf.h"
#include "kernel/ShapeFileReader.h"
#include "kernel/ShapeTessellator.h"
#include "kernel/TessellationReporter.h"
#include "render/plugins/TvTopoShapeVisitorOSG.h"

#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <osgDB/FileNameUtils>
#include <osgDB/ReadFile>

#include <sys/resource.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// What one child reports back through its pipe.
struct Sample
{
    double coldSeconds = 0.0; // the first run in the process, which sets up the libraries
    double seconds = 0.0;     // the second run
    double cpuSeconds = 0.0;  // the second run's processor time, all threads: steadier than
                              // the wall clock on a busy machine
    double peakMegabytes = 0.0;
    double triangles = 0.0;
    double deviationRatio = 0.0; // largest achieved deflection over the part's diagonal
    double layerSeconds = 0.0;   // handing the mesh to the shape visitor's geode
    bool ok = false;
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double CpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double PeakMegabytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Runs `work` in a child process and returns what it filled in, with the child's peak
// resident memory.
Sample InChild(const std::function<void(Sample&)>& work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(channel[0]);
        Sample sample;
        work(sample);
        sample.peakMegabytes = PeakMegabytes();
        const ssize_t written = ::write(channel[1], &sample, sizeof sample);
        ::_exit(written == ssize_t(sizeof sample) ? 0 : 1);
    }
    ::close(channel[1]);
    Sample sample;
    const bool received = ::read(channel[0], &sample, sizeof sample) == ssize_t(sizeof sample);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        sample.ok = false;
    return sample;
}

Sample Median(const std::vector<Sample>& samples)
{
    Sample median;
    median.ok = std::all_of(samples.begin(), samples.end(), [](const Sample& s) { return s.ok; });
    for (auto member : {&Sample::coldSeconds, &Sample::seconds, &Sample::cpuSeconds, &Sample::peakMegabytes,
                        &Sample::triangles, &Sample::deviationRatio, &Sample::layerSeconds})
        median.*member = medianOf(samples, member);
    return median;
}

Sample Repeat(int runs, const std::function<void(Sample&)>& work)
{
    std::vector<Sample> samples;
    for (int i = 0; i < runs; ++i)
        samples.push_back(InChild(work));
    return Median(samples);
}

TopoDS_Shape ReadShape(const std::string& path)
{
    const std::string extension = osgDB::getLowerCaseFileExtension(path);
    return extension == "step" || extension == "stp"
               ? Vessik::ShapeFileReader::ReadStep(path.c_str())
               : Vessik::ShapeFileReader::ReadIges(path.c_str());
}

void MeasureMesh(const TopoDS_Shape& shape, Sample& sample)
{
    Bnd_Box bounds;
    BRepBndLib::Add(shape, bounds, false);
    const double diagonal = std::sqrt(bounds.SquareExtent());
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next())
    {
        TopLoc_Location location;
        const Handle(Poly_Triangulation)& mesh =
            BRep_Tool::Triangulation(TopoDS::Face(faces.Current()), location);
        if (mesh.IsNull())
            continue;
        sample.triangles += mesh->NbTriangles();
        sample.deviationRatio = std::max(sample.deviationRatio, mesh->Deflection() / diagonal);
    }
}

// Our own layer alone, outside the clock of (a): the meshed shape into a geode. The second
// of two runs is timed, as (a)'s is.
void MeasureLayer(const TopoDS_Shape& shape, Sample& sample)
{
    for (int run = 0; run < 2; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        Vessik::TvTopoShapeVisitorOSG visitor;
        Vessik::TessellationReporter(visitor).Report(shape);
        sample.layerSeconds = Seconds(start);
    }
}

bool Meshes(const TopoDS_Shape& shape, const Vessik::ShapeTessellator& tessellator = Vessik::ShapeTessellator())
{
    return !shape.IsNull() && tessellator.Tessellate(shape) == Vessik::ShapeTessellator::Outcome::Meshed;
}

// (a) Open CASCADE alone: read and mesh with the kernel's settings.
bool ReadAndMesh(const std::string& path, Sample&)
{
    return Meshes(ReadShape(path));
}

// (b) The whole road: registry, our reader, the kernel, the shape visitor's geode.
bool ReadThroughRegistry(const std::string& path, Sample&)
{
    return osgDB::readNodeFile(path) != nullptr;
}

// Times a cold and then a warm run of `read` in this process.
void ColdAndWarm(const std::function<bool(Sample&)>& read, Sample& sample)
{
    auto start = std::chrono::steady_clock::now();
    Sample first;
    sample.ok = read(first);
    sample.coldSeconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    sample.ok = read(sample) && sample.ok;
    sample.seconds = Seconds(start);
    sample.cpuSeconds = CpuSeconds() - cpuStart;
}

// The mesh's size and our layer's time, after an untimed read and mesh.
void MeshThenLayer(const std::string& path, Sample& sample)
{
    const TopoDS_Shape shape = ReadShape(path);
    sample.ok = Meshes(shape);
    MeasureMesh(shape, sample);
    MeasureLayer(shape, sample);
}

// Meshing time alone for one choice of tolerances; the file is read before the clock runs.
void MeshWith(const std::string& path, double linearRatio, double angle, Sample& sample)
{
    const TopoDS_Shape shape = ReadShape(path);
    Vessik::ShapeTessellator().Tessellate(shape); // sets up the meshing threads
    BRepTools::Clean(shape);
    const auto start = std::chrono::steady_clock::now();
    sample.ok = Meshes(shape, Vessik::ShapeTessellator(linearRatio, angle));
    sample.seconds = Seconds(start);
    if (sample.ok)
        MeasureMesh(shape, sample);
}

void CompareLayers(const std::string& path, int runs)
{
    // Interleaved, so that a change in the machine's load weighs on both sides alike.
    std::vector<Sample> kernelSamples, registrySamples, layerSamples;
    for (int i = 0; i < runs; ++i)
    {
        kernelSamples.push_back(InChild([&](Sample& s) {
            ColdAndWarm(std::bind(ReadAndMesh, std::cref(path), std::placeholders::_1), s);
        }));
        registrySamples.push_back(InChild([&](Sample& s) {
            ColdAndWarm(std::bind(ReadThroughRegistry, std::cref(path), std::placeholders::_1), s);
        }));
        layerSamples.push_back(InChild([&](Sample& s) { MeshThenLayer(path, s); }));
    }
    const Sample kernel = Median(kernelSamples);
    const Sample registry = Median(registrySamples);
    const Sample layer = Median(layerSamples);
    std::printf("%s\n", path.c_str());
    if (!kernel.ok || !registry.ok || !layer.ok)
    {
        std::printf("  cannot be read\n");
        return;
    }
    std::printf("  %9.0f triangles               first run  second run  (processor)  peak memory\n",
                layer.triangles);
    std::printf("  (a) read + mesh with Open CASCADE %8.1f ms %8.1f ms %9.1f ms %9.1f MB\n",
                kernel.coldSeconds * 1e3, kernel.seconds * 1e3, kernel.cpuSeconds * 1e3,
                kernel.peakMegabytes);
    std::printf("  (b) osgDB::readNodeFile           %8.1f ms %8.1f ms %9.1f ms %9.1f MB\n",
                registry.coldSeconds * 1e3, registry.seconds * 1e3, registry.cpuSeconds * 1e3,
                registry.peakMegabytes);
    std::printf("  ratio b/a                         %11.3f %11.3f %12.3f %12.3f\n",
                registry.coldSeconds / kernel.coldSeconds, registry.seconds / kernel.seconds,
                registry.cpuSeconds / kernel.cpuSeconds,
                registry.peakMegabytes / kernel.peakMegabytes);
    std::printf("  our layer alone (mesh to geode)   %9.1f ms = %.1f %% of (a)'s second run\n",
                layer.layerSeconds * 1e3, 100.0 * layer.layerSeconds / kernel.seconds);
}

void CompareTolerances(const std::string& path, int runs)
{
    struct Choice
    {
        double linearRatio;
        double angle;
    };
    const double defaultLinear = Vessik::ShapeTessellator::kDefaultLinearDeflectionRatio;
    const double defaultAngle = Vessik::ShapeTessellator::kDefaultAngularDeflection;
    const Choice choices[] = {{0.005, 0.5},   {0.002, 0.5},   {0.001, 0.5},   {0.001, 0.35},
                              {0.0005, 0.35}, {0.001, 0.2},   {0.0002, 0.35}, {0.0002, 0.2}};
    const Sample reference = Repeat(
        runs, [&](Sample& s) { MeshWith(path, defaultLinear, defaultAngle, s); });
    std::printf("  mesh only:  linear/diagonal  angle(rad)      ms  triangles  deviation/diagonal"
                "  time vs chosen\n");
    for (const Choice& choice : choices)
    {
        const Sample sample = Repeat(
            runs, [&](Sample& s) { MeshWith(path, choice.linearRatio, choice.angle, s); });
        const bool chosen = choice.linearRatio == defaultLinear && choice.angle == defaultAngle;
        std::printf("  %s %14.4f %11.2f %8.1f %10.0f %19.5f %15.2f\n", chosen ? "*" : " ",
                    choice.linearRatio, choice.angle, sample.seconds * 1e3, sample.triangles,
                    sample.deviationRatio, sample.seconds / reference.seconds);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            files.push_back(argument);
    }
    if (files.empty())
        files.push_back(TV_SAMPLE_BRACKET);

    // Open CASCADE's progress and statistics lines would bury the figures.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    std::printf("medians of %d runs, each in a fresh process\n", runs);
    for (const std::string& path : files)
    {
        CompareLayers(path, runs);
        CompareTolerances(path, runs);
    }
    return 0;
}
