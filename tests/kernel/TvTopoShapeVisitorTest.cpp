/*
 * Tests Vessik::TvTopoShapeVisitor reading STEP and IGES files, through a RecordingVisitor that
 * copies every face and edge callback together with the thread it ran on. Fixture shapes are
 * written into a temporary directory in the format under test, read back, and checked for face and
 * edge counts, well-formed face buffers, outward normals, total area and bounding boxes. The
 * parameterised suite runs each case once per format. Separate tests cover an exception thrown
 * from a callback, files that make the kernel fault while the process's own signal handlers must
 * stay in place, and the shipped sample bracket.
 */
#include "kernel/TvTopoShapeVisitor.h"
#include "tests/kernel/support/ShapeFixtures.h"
#include "tests/kernel/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

using Vec3 = std::array<double, 3>;

// Minimal 3D vector helpers for triangle areas, facet normals and edge lengths.
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }

// One face as the visitor reports it: flat xyz positions and normals, three indices per triangle,
// and an st pair per vertex.
struct Face
{
    std::vector<float> positions;
    std::vector<std::uint32_t> indices;
    std::vector<float> normals;
    std::vector<float> texCoords;

    // i is a vertex number, so it is scaled by 3 into the flat array; no bounds are checked.
    Vec3 Point(std::uint32_t i) const
    {
        return {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]};
    }
    Vec3 Normal(std::uint32_t i) const
    {
        return {normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]};
    }
};

struct Bounds
{
    // Starts inverted at ±1e300 so the first Add sets both corners; a Bounds that was never given
    // a point keeps these values.
    Vec3 min{1e300, 1e300, 1e300};
    Vec3 max{-1e300, -1e300, -1e300};
    void Add(const std::vector<float>& xyz)
    {
        // Walks only complete xyz triples; a trailing partial triple is ignored.
        for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
            for (int k = 0; k < 3; ++k)
            {
                min[k] = std::min(min[k], double(xyz[i + k]));
                max[k] = std::max(max[k], double(xyz[i + k]));
            }
    }
};

// Keeps a copy of everything the kernel reports, and the thread it reported on.
class RecordingVisitor : public Vessik::TvTopoShapeVisitor
{
public:
    // Stores copies of the buffers so the tests can inspect them after the read has returned.
    void VisitFace(const std::vector<float>& positions, const std::vector<std::uint32_t>& indices,
                   const std::vector<float>& normals,
                   const std::vector<float>& texCoords) override
    {
        threads.push_back(std::this_thread::get_id());
        faces.push_back({positions, indices, normals, texCoords});
    }
    void VisitEdge(const std::vector<float>& points) override
    {
        threads.push_back(std::this_thread::get_id());
        edges.push_back(points);
    }

    // Sums half the cross-product length of each triangle; for example, the triangle (0,0,0),
    // (1,0,0), (0,1,0) gives |(1,0,0)×(0,1,0)|/2 = 0.5.
    double Area() const
    {
        double area = 0.0;
        for (const Face& face : faces)
            for (std::size_t t = 0; t + 2 < face.indices.size(); t += 3)
            {
                const Vec3 a = face.Point(face.indices[t]);
                area += Length(Cross(Sub(face.Point(face.indices[t + 1]), a),
                                     Sub(face.Point(face.indices[t + 2]), a))) / 2.0;
            }
        return area;
    }
    Bounds FaceBounds() const
    {
        Bounds bounds;
        for (const Face& face : faces)
            bounds.Add(face.positions);
        return bounds;
    }

    std::vector<Face> faces;
    std::vector<std::vector<float>> edges;
    std::vector<std::thread::id> threads;
};

enum class Format { Step, Iges };

std::ostream& operator<<(std::ostream& out, Format format)
{
    return out << (format == Format::Step ? "STEP" : "IGES");
}

// Sends the read to ReadStep or ReadIges by format.
bool Read(Vessik::TvTopoShapeVisitor& visitor, Format format, const std::string& path)
{
    return format == Format::Step ? visitor.ReadStep(path.c_str()) : visitor.ReadIges(path.c_str());
}

// The extension follows the format, and a fixture that cannot be written throws, so the test fails
// before any read.
std::string WriteFixture(const TempDirectory& dir, const TopoDS_Shape& shape, Format format,
                         const std::string& stem)
{
    const std::string path = dir.File(stem + (format == Format::Step ? ".step" : ".iges"));
    const bool written = format == Format::Step ? ShapeFixtures::WriteStep(shape, path)
                                                : ShapeFixtures::WriteIges(shape, path);
    if (!written)
        throw std::runtime_error("cannot write fixture " + path);
    return path;
}

// Every face must be self-consistent: one normal and one texture pair per vertex, indices
// inside the face, unit normals agreeing with the winding, texture space within [0, 1].
void ExpectWellFormedFaces(const RecordingVisitor& visitor)
{
    for (const Face& face : visitor.faces)
    {
        // The vertex count comes from the positions; for example, 12 floats make 4 vertices, which
        // need 12 normal floats and 8 texture floats.
        const std::size_t vertices = face.positions.size() / 3;
        ASSERT_EQ(face.positions.size() % 3, 0u);
        ASSERT_EQ(face.normals.size(), face.positions.size());
        ASSERT_EQ(face.texCoords.size(), 2 * vertices);
        ASSERT_EQ(face.indices.size() % 3, 0u);
        ASSERT_FALSE(face.indices.empty());
        // An ASSERT here returns from this helper only, so the calling test goes on after a
        // failure.
        for (std::uint32_t index : face.indices)
            ASSERT_LT(index, vertices);
        for (std::size_t i = 0; i < vertices; ++i)
            EXPECT_NEAR(Length(face.Normal(std::uint32_t(i))), 1.0, 1e-4);
        for (float st : face.texCoords)
        {
            EXPECT_GE(st, -1e-4f);
            EXPECT_LE(st, 1.0f + 1e-4f);
        }
        // The facet normal given by the winding must point the same way as the normal at the
        // triangle's first vertex, which makes the triangle counter-clockwise when seen from the
        // side its normal points to.
        for (std::size_t t = 0; t < face.indices.size(); t += 3)
        {
            const Vec3 a = face.Point(face.indices[t]);
            const Vec3 facet = Cross(Sub(face.Point(face.indices[t + 1]), a),
                                     Sub(face.Point(face.indices[t + 2]), a));
            EXPECT_GT(Dot(facet, face.Normal(face.indices[t])), 0.0)
                << "triangle wound against its normal";
        }
    }
}

// Normals of a convex solid point away from its centre.
void ExpectOutwardNormals(const RecordingVisitor& visitor, const Vec3& centre)
{
    // Each vertex's offset from the centre must have a positive dot product with its normal.
    for (const Face& face : visitor.faces)
        for (std::size_t i = 0; i < face.positions.size() / 3; ++i)
        {
            const Vec3 out = Sub(face.Point(std::uint32_t(i)), centre);
            EXPECT_GT(Dot(out, face.Normal(std::uint32_t(i))), 0.0);
        }
}

void ExpectBounds(const Bounds& bounds, const Vec3& min, const Vec3& max, double tolerance)
{
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(bounds.min[k], min[k], tolerance) << "axis " << k;
        EXPECT_NEAR(bounds.max[k], max[k], tolerance) << "axis " << k;
    }
}

// Each test gets a fresh temporary directory and runs once per format, which it reads through
// GetParam().
class KernelReadTest : public ::testing::TestWithParam<Format>
{
protected:
    TempDirectory dir;
};

TEST_P(KernelReadTest, BoxGivesSixOutwardFacesAndTwelveEdges)
{
    const std::string path = WriteFixture(dir, ShapeFixtures::Box(10, 20, 30), GetParam(), "box");
    RecordingVisitor visitor;
    ASSERT_TRUE(Read(visitor, GetParam(), path));

    EXPECT_EQ(visitor.faces.size(), 6u);
    EXPECT_EQ(visitor.edges.size(), 12u) << "an edge shared by two faces comes once";
    ExpectWellFormedFaces(visitor);
    // {5, 10, 15} is the centre of the 10 × 20 × 30 box.
    ExpectOutwardNormals(visitor, {5, 10, 15});
    // The exact area is 2(200 + 600 + 300) = 2200, since flat faces triangulate without loss.
    EXPECT_NEAR(visitor.Area(), 2 * (10 * 20 + 20 * 30 + 30 * 10), 1e-3);
    ExpectBounds(visitor.FaceBounds(), {0, 0, 0}, {10, 20, 30}, 1e-4);
    for (const auto& edge : visitor.edges)
    {
        // Six floats are one segment's two end points, and its length must be one of the box's
        // sides.
        ASSERT_EQ(edge.size(), 6u) << "a straight edge is one segment";
        const Vec3 a{edge[0], edge[1], edge[2]}, b{edge[3], edge[4], edge[5]};
        const double length = Length(Sub(b, a));
        EXPECT_TRUE(std::abs(length - 10) < 1e-4 || std::abs(length - 20) < 1e-4 ||
                    std::abs(length - 30) < 1e-4);
    }
}

TEST_P(KernelReadTest, CylinderIsSmoothAndCloseToItsTrueArea)
{
    const double radius = 5, height = 12;
    const std::string path =
        WriteFixture(dir, ShapeFixtures::Cylinder(radius, height), GetParam(), "cylinder");
    RecordingVisitor visitor;
    ASSERT_TRUE(Read(visitor, GetParam(), path));

    EXPECT_EQ(visitor.faces.size(), 3u);
    EXPECT_EQ(visitor.edges.size(), 3u) << "two circles and the seam";
    ExpectWellFormedFaces(visitor);
    ExpectOutwardNormals(visitor, {0, 0, height / 2});
    // For r = 5 and h = 12, 2πr² + 2πrh = 50π + 120π ≈ 534.07, and the mesh may differ from it by
    // 1%, about 5.3.
    const double trueArea = 2 * M_PI * radius * radius + 2 * M_PI * radius * height;
    EXPECT_NEAR(visitor.Area(), trueArea, trueArea * 0.01);
    // The 0.05 tolerance allows for the circle's extremes at ±5 falling between mesh vertices.
    ExpectBounds(visitor.FaceBounds(), {-radius, -radius, 0}, {radius, radius, height}, 0.05);
    // The side's normals are radial: exact from the surface, not averaged from facets.
    for (const Face& face : visitor.faces)
        for (std::size_t i = 0; i < face.positions.size() / 3; ++i)
        {
            const Vec3 p = face.Point(std::uint32_t(i)), n = face.Normal(std::uint32_t(i));
            // Normals with no z component are taken as side normals, and each must equal the unit
            // radial vector (x/r, y/r, 0); the caps' normals are ±z and are skipped.
            if (std::abs(n[2]) < 1e-6)
                EXPECT_NEAR(Dot(n, {p[0] / radius, p[1] / radius, 0}), 1.0, 1e-3);
        }
    for (const auto& circle : visitor.edges)
        if (circle.size() > 6)
            EXPECT_GE(circle.size() / 3, 12u) << "a full circle needs more than a few points";
}

TEST_P(KernelReadTest, PlacedInstancesAreReportedInTheirPlaces)
{
    const TopoDS_Shape pair = ShapeFixtures::TwoPlacedInstances(ShapeFixtures::Box(10, 10, 10), 50);
    const std::string path = WriteFixture(dir, pair, GetParam(), "pair");
    RecordingVisitor visitor;
    ASSERT_TRUE(Read(visitor, GetParam(), path));

    // Two instances of a 10 mm cube give twice the cube's 6 faces and 12 edges, and together they
    // span x from 0 to 60.
    EXPECT_EQ(visitor.faces.size(), 12u);
    EXPECT_EQ(visitor.edges.size(), 24u);
    ExpectWellFormedFaces(visitor);
    ExpectBounds(visitor.FaceBounds(), {0, 0, 0}, {60, 10, 10}, 1e-4);
    // Edges are bounded separately, so they must carry the instance placement just as the faces
    // do.
    Bounds edgeBounds;
    for (const auto& edge : visitor.edges)
        edgeBounds.Add(edge);
    ExpectBounds(edgeBounds, {0, 0, 0}, {60, 10, 10}, 1e-4);
}

// Nothing to draw is not a failure: the reader then answers with an empty geode.
TEST_P(KernelReadTest, PointsAndModelsBelowThePrecisionReadAsNothingToShow)
{
    const TopoDS_Shape box = ShapeFixtures::Box(1, 1, 1);
    const std::vector<std::pair<const char*, TopoDS_Shape>> cases = {
        {"one vertex", ShapeFixtures::Vertex(1, 2, 3)},
        // Shape healing drops every edge of this one, leaving faces without outlines.
        {"box of 1e-9 mm", ShapeFixtures::Scaled(box, 1e-9)},
        // This one keeps its edges, far below the mesher's smallest tolerance.
        {"box of 1e-9 mm, axes scaled one by one", ShapeFixtures::ScaledAlongAxes(box, 1e-9)},
    };
    for (const auto& [name, shape] : cases)
    {
        RecordingVisitor visitor;
        // Each read must succeed and yet report no face and no edge.
        EXPECT_TRUE(Read(visitor, GetParam(), WriteFixture(dir, shape, GetParam(), "tiny"))) << name;
        EXPECT_TRUE(visitor.faces.empty() && visitor.edges.empty()) << name;
    }
}

TEST_P(KernelReadTest, FaceTheMesherCannotMeshKeepsItsOutline)
{
    const std::string path =
        WriteFixture(dir, ShapeFixtures::BoxAndSliverFace(), GetParam(), "sliver");
    RecordingVisitor visitor;
    ASSERT_TRUE(Read(visitor, GetParam(), path));

    EXPECT_EQ(visitor.faces.size(), 6u) << "only the box's faces are meshed";
    ASSERT_EQ(visitor.edges.size(), 14u) << "the box's twelve edges and the sliver's line and arc";
    // IGES keeps the arc's huge circle less exactly than STEP does, so only the line it lies
    // on is checked.
    int outlineEdges = 0;
    for (const auto& edge : visitor.edges)
    {
        Bounds bounds;
        bounds.Add(edge);
        // Edges lying wholly above y = 1 are skipped; the rest must lie on the x axis between x =
        // 0 and x = 10, and there must be exactly two of them.
        if (bounds.min[1] > 1.0)
            continue;
        ++outlineEdges;
        ExpectBounds(bounds, {bounds.min[0], 0, 0}, {bounds.max[0], 0, 0}, 1e-4);
        EXPECT_GE(bounds.min[0], -1e-4);
        EXPECT_LE(bounds.max[0], 10 + 1e-4);
    }
    EXPECT_EQ(outlineEdges, 2);
}

TEST_P(KernelReadTest, CallbacksRunOnTheCallingThreadBeforeTheReadReturns)
{
    const std::string path = WriteFixture(dir, ShapeFixtures::Bracket(), GetParam(), "bracket");
    RecordingVisitor visitor;
    ASSERT_TRUE(Read(visitor, GetParam(), path));
    // An empty record would let the thread loop below pass without checking anything.
    ASSERT_FALSE(visitor.threads.empty());
    for (const std::thread::id& id : visitor.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_P(KernelReadTest, DamagedOrEmptyFilesFailWithoutCallbacks)
{
    const std::string valid = WriteFixture(dir, ShapeFixtures::Box(1, 2, 3), GetParam(), "valid");
    std::string content;
    {
        std::ifstream in(valid, std::ios::binary);
        // The valid file's bytes are read so the truncated case can keep only its first half.
        content.assign(std::istreambuf_iterator<char>(in), {});
    }
    const bool step = GetParam() == Format::Step;
    // A directory named like a model file must fail to read.
    std::filesystem::create_directory(dir.File("folder.step"));
    // The header-only IGES case is a single 80-column line: 72 blanks, then "S      1" in the last
    // eight columns; the other-format case is a valid box in the other format, read by this
    // format's reader.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"missing", dir.File("missing.step")},
        {"directory", dir.File("folder.step")},
        {"empty", dir.Write("empty.step", "")},
        {"garbage", dir.Write("garbage.step", "\x7f" "ELF\x01\x02 not a model at all \xff\xfe")},
        {"truncated", dir.Write("truncated.step", content.substr(0, content.size() / 2))},
        {"header only", dir.Write("header.step",
                                  step ? "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\nENDSEC;\n"
                                         "END-ISO-10303-21;\n"
                                       : std::string(72, ' ') + "S      1\n")},
        {"other format", WriteFixture(dir, ShapeFixtures::Box(1, 2, 3),
                                      step ? Format::Iges : Format::Step, "other")},
        {"empty name", ""},
    };
    for (const auto& [name, path] : cases)
    {
        RecordingVisitor visitor;
        EXPECT_FALSE(Read(visitor, GetParam(), path)) << name;
        EXPECT_TRUE(visitor.faces.empty() && visitor.edges.empty()) << name;
    }
    RecordingVisitor visitor;
    // A null path must fail too, through the format's own reader.
    EXPECT_FALSE(step ? visitor.ReadStep(nullptr) : visitor.ReadIges(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Formats, KernelReadTest, ::testing::Values(Format::Step, Format::Iges),
                         [](const auto& info) {
                             return info.param == Format::Step ? "Step" : "Iges";
                         });

// A visitor whose callback fails must not let the failure escape the kernel.
TEST(KernelFailureTest, ExceptionFromACallbackBecomesAFailedRead)
{
    struct ThrowingVisitor : Vessik::TvTopoShapeVisitor
    {
        void VisitFace(const std::vector<float>&, const std::vector<std::uint32_t>&,
                       const std::vector<float>&, const std::vector<float>&) override
        {
            // Thrown from the first face callback, so ReadStep must return false instead of
            // letting it reach the test.
            throw std::bad_alloc();
        }
    };
    TempDirectory dir;
    const std::string path = WriteFixture(dir, ShapeFixtures::Box(1, 1, 1), Format::Step, "box");
    ThrowingVisitor visitor;
    EXPECT_FALSE(visitor.ReadStep(path.c_str()));
}

// Does nothing; only its address matters, to recognise the handlers this test installs.
void MarkerHandler(int) {}

// Files that make Open CASCADE fault (found by fuzzing: a null entity, endless recursion)
// fail like any damaged file, again and again, leave the program's own signal handlers as
// they were, and the next good file still reads.
TEST(KernelFailureTest, FilesThatMakeOpenCascadeFaultFailCleanly)
{
    // MarkerHandler is installed for SIGINT and SIGSEGV before any read, keeping the previous
    // actions to restore at the end.
    struct sigaction marker {};
    marker.sa_handler = MarkerHandler;
    struct sigaction savedInterrupt {}, savedFault {};
    ::sigaction(SIGINT, &marker, &savedInterrupt);
    ::sigaction(SIGSEGV, &marker, &savedFault);

    const std::vector<std::pair<Format, std::string>> cases = {
        {Format::Iges, TV_TEST_DATA "/iges-solid-face-without-loops.iges"},
        {Format::Step, TV_TEST_DATA "/step-mapped-item-maps-itself.step"},
    };
    // Each file is read twice, so after a fault the reader must be able to fail the same way
    // again.
    for (const auto& [format, path] : cases)
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            RecordingVisitor visitor;
            EXPECT_FALSE(Read(visitor, format, path)) << path;
            EXPECT_TRUE(visitor.faces.empty()) << path;
        }
    // Restoring the saved actions returns the actions then in force, which must still be
    // MarkerHandler.
    struct sigaction interrupt {}, fault {};
    ::sigaction(SIGINT, &savedInterrupt, &interrupt);
    ::sigaction(SIGSEGV, &savedFault, &fault);
    EXPECT_EQ(interrupt.sa_handler, &MarkerHandler);
    EXPECT_EQ(fault.sa_handler, &MarkerHandler);

    // After the faults, a good IGES box must still read to its six faces.
    TempDirectory dir;
    RecordingVisitor visitor;
    const std::string path = WriteFixture(dir, ShapeFixtures::Box(1, 1, 1), Format::Iges, "box");
    EXPECT_TRUE(visitor.ReadIges(path.c_str()));
    EXPECT_EQ(visitor.faces.size(), 6u);
}

TEST(KernelSampleTest, ShippedBracketReadsAsTheWholePart)
{
    RecordingVisitor visitor;
    ASSERT_TRUE(visitor.ReadStep(TV_SAMPLE_BRACKET));
    // The sample is checked by loose face and edge counts and by its 80 × 50 × 60 bounding box
    // from the origin.
    EXPECT_GT(visitor.faces.size(), 10u);
    EXPECT_GT(visitor.edges.size(), 20u);
    ExpectWellFormedFaces(visitor);
    ExpectBounds(visitor.FaceBounds(), {0, 0, 0}, {80, 50, 60}, 1e-3);
}

} // namespace
