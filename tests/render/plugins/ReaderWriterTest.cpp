/*
 * Tests the three readers registered as "iges Reader", "step Reader" and "Vol Reader". It checks
 * their place at the end of the registry list, their declared extensions, which file names each
 * takes, and the status, object and log line of each read and write. The suite writes its fixtures
 * once into a shared temporary directory. CopyAs then copies them under other names, so that from
 * one case to the next only the file name changes. InfoLog swaps in a notify handler that collects
 * information lines and warnings, and StandardOutputCapture points descriptor 1 at a temporary
 * file. Both put the previous state back when destroyed, so each must live only as long as the
 * check that reads it. Reader looks each reader up by class name on every use.
 */
#include "tests/kernel/support/ShapeFixtures.h"
#include "tests/kernel/support/TempDirectory.h"

#include <osg/ComputeBoundsVisitor>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Notify>
#include <osgDB/FileNameUtils>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include <unistd.h>

namespace {

using ReadStatus = osgDB::ReaderWriter::ReadResult::ReadStatus;
using WriteStatus = osgDB::ReaderWriter::WriteResult::WriteStatus;

const char* const kStep = "step Reader";
const char* const kIges = "iges Reader";
const char* const kVol = "Vol Reader";
// The order iges, step, vol is the order that the first test expects among the registry's last
// three entries. The other tests only loop over it.
const char* const kOurReaders[] = {kIges, kStep, kVol};

// A linear search for an exact class-name match. It returns null when no registered reader has
// that name. The pointer stays owned by the registry's list.
osgDB::ReaderWriter* Reader(const std::string& className)
{
    for (const auto& reader : osgDB::Registry::instance()->getReaderWriterList())
        if (className == reader->className())
            return reader.get();
    return nullptr;
}

// Collects what is written at the information level, and the warnings, while it lives.
class InfoLog
{
public:
    // Saves the current level and handler before replacing them, so that the destructor can put
    // both back. The default level INFO lets information lines reach the collector.
    explicit InfoLog(osg::NotifySeverity level = osg::INFO)
        : m_previousLevel(osg::getNotifyLevel()), m_previousHandler(osg::getNotifyHandler()),
          m_collector(new Collector)
    {
        osg::setNotifyLevel(level);
        osg::setNotifyHandler(m_collector.get());
    }
    // Puts the saved handler and level back, so tests that run later log as they did before.
    ~InfoLog()
    {
        osg::setNotifyHandler(m_previousHandler.get());
        osg::setNotifyLevel(m_previousLevel);
    }
    const std::string& Text()
    {
        // Flushing the INFO stream hands any message still buffered in it to the handler, so the
        // last line written is in the text before it is returned.
        osg::notify(osg::INFO).flush();
        return m_collector->text;
    }
    const std::string& Warnings() const { return m_collector->warnings; }

private:
    struct Collector : osg::NotifyHandler
    {
        void notify(osg::NotifySeverity severity, const char* message) override
        {
            // INFO goes to text. Severities numbered at or below WARN (ALWAYS, FATAL, WARN) go to
            // warnings. NOTICE and the debug levels are dropped.
            if (severity == osg::INFO)
                text += message;
            else if (severity <= osg::WARN)
                warnings += message;
        }
        std::string text;
        std::string warnings;
    };

    osg::NotifySeverity m_previousLevel;
    // Holding the replaced handler by ref_ptr keeps it alive until the destructor reinstalls it.
    osg::ref_ptr<osg::NotifyHandler> m_previousHandler;
    osg::ref_ptr<Collector> m_collector;
};

class ReaderWriterTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite. It writes a 10 by 20 by 30 box as STEP and as IGES, a STEP
    // text that stops inside an entity with unbalanced parentheses, and a vol file holding only
    // its first line.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TempDirectory>();
        ASSERT_TRUE(ShapeFixtures::WriteStep(ShapeFixtures::Box(10, 20, 30), s_dir->File("box.step")));
        ASSERT_TRUE(ShapeFixtures::WriteIges(ShapeFixtures::Box(10, 20, 30), s_dir->File("box.iges")));
        s_dir->Write("broken.step", "ISO-10303-21;\nHEADER;\n#1 = ((((;\n");
        s_dir->Write("mesh.vol", "mesh3d\n");
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    // A copy of one of the fixtures under another name.
    static std::string CopyAs(const std::string& fixture, const std::string& name)
    {
        // overwrite_existing lets a target name be copied again by a later case or test, where
        // copy_file would otherwise throw.
        const std::string path = s_dir->File(name);
        std::filesystem::copy_file(s_dir->File(fixture), path,
                                   std::filesystem::copy_options::overwrite_existing);
        return path;
    }

    static std::unique_ptr<TempDirectory> s_dir;
};

std::unique_ptr<TempDirectory> ReaderWriterTest::s_dir;

// Only the last three entries are checked, in kOurReaders order. The readers of other plug-ins may
// come before them.
TEST_F(ReaderWriterTest, ReadersJoinTheRegistryLastInOrderIgesStepVol)
{
    const auto& readers = osgDB::Registry::instance()->getReaderWriterList();
    ASSERT_GE(readers.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_STREQ(readers[readers.size() - 3 + i]->className(), kOurReaders[i]);
}

TEST_F(ReaderWriterTest, ReadersDeclareTheirExtensionsAndDescriptions)
{
    using Extensions = osgDB::ReaderWriter::FormatDescriptionMap;
    // FormatDescriptionMap is a map, so the comparison is exact on both extensions and
    // descriptions. An extra or missing extension fails it.
    EXPECT_EQ(Reader(kStep)->supportedExtensions(),
              (Extensions{{"step", "step format"}, {"stp", "step format"}}));
    EXPECT_EQ(Reader(kIges)->supportedExtensions(),
              (Extensions{{"iges", "IGES format"}, {"igs", "IGES format"}}));
    EXPECT_EQ(Reader(kVol)->supportedExtensions(), (Extensions{{"vol", "netgen vol format"}}));
    for (const char* name : kOurReaders)
    {
        EXPECT_TRUE(Reader(name)->supportedProtocols().empty()) << name;
        EXPECT_TRUE(Reader(name)->supportedOptions().empty()) << name;
    }
}

// Each name is taken by exactly one of our readers (or none), whatever its letter case.
TEST_F(ReaderWriterTest, ExtensionDecidesWhichReaderTakesTheFile)
{
    struct Case
    {
        std::string name;
        std::string fixture;
        // Null means that none of the three readers takes the name.
        const char* reader; // the one that loads it; the others do not handle it
    };
    const std::vector<Case> cases = {
        {"a.step", "box.step", kStep}, {"b.STEP", "box.step", kStep},
        {"c.Step", "box.step", kStep}, {"d.stp", "box.step", kStep},
        {"e.STP", "box.step", kStep},  {"f.iges", "box.iges", kIges},
        {"g.IGES", "box.iges", kIges}, {"h.igs", "box.iges", kIges},
        {"i.IgS", "box.iges", kIges},  {"noextension", "box.step", nullptr},
        {"j.stl", "box.step", nullptr},
    };
    for (const Case& c : cases)
    {
        // Each case copies a fixture under a new name, so only the name varies. For example,
        // "b.STEP" holds the same box as "a.step" and must still go to the step reader, because
        // letter case does not matter.
        const std::string path = CopyAs(c.fixture, c.name);
        for (const char* name : kOurReaders)
        {
            osgDB::ReaderWriter::ReadResult result = Reader(name)->readNode(path, nullptr);
            if (c.reader != nullptr && std::string(name) == c.reader)
            {
                EXPECT_EQ(result.status(), ReadStatus::FILE_LOADED) << c.name;
                const auto* geode = dynamic_cast<const osg::Geode*>(result.getObject());
                ASSERT_NE(geode, nullptr) << c.name;
                // The box has 6 faces and 12 edges, and each becomes its own drawable: 6 + 12 =
                // 18.
                EXPECT_EQ(geode->getNumDrawables(), 6u + 12u) << c.name;
            }
            else
            {
                // Every reader other than the expected one must decline. For example, the IGES and
                // vol readers given "d.stp" report FILE_NOT_HANDLED and return no object.
                EXPECT_EQ(result.status(), ReadStatus::FILE_NOT_HANDLED) << c.name << " " << name;
                EXPECT_EQ(result.getObject(), nullptr);
            }
        }
        // Only names that one of the readers takes are also read through the registry.
        if (c.reader != nullptr)
            EXPECT_TRUE(osgDB::readRefNodeFile(path).valid()) << "through the registry: " << c.name;
    }
}

TEST_F(ReaderWriterTest, MissingFileIsNotFoundWithoutALogLine)
{
    InfoLog log;
    for (const char* name : {"missing.step", "missing.iges", "missing.vol"})
    {
        const std::string path = s_dir->File(name);
        for (const char* reader : kOurReaders)
        {
            auto result = Reader(reader)->readNode(path, nullptr);
            // Only the reader that accepts the extension has its status checked here. The status
            // of the others is not looked at in this test.
            if (Reader(reader)->acceptsExtension(osgDB::getFileExtension(path)))
                EXPECT_EQ(result.status(), ReadStatus::FILE_NOT_FOUND) << name;
        }
        EXPECT_EQ(osgDB::readNodeFile(path), nullptr);
    }
    // No reader may write its "::readNode(" information line for a file that does not exist.
    EXPECT_EQ(log.Text().find("::readNode("), std::string::npos) << log.Text();
}

// A relative name found only on the data path reaches the kernel as the path found, and
// the information line shows that same path.
TEST_F(ReaderWriterTest, DataPathLookupGivesThePathThatIsReadAndLogged)
{
    TempDirectory dataDirectory;
    ASSERT_TRUE(ShapeFixtures::WriteStep(ShapeFixtures::Box(1, 1, 1),
                                         dataDirectory.File("only-on-path.step")));
    osgDB::FilePathList& dataPaths = osgDB::Registry::instance()->getDataFilePathList();
    // Keeps a copy of the global data path list so that it can be put back before any check runs.
    const osgDB::FilePathList savedPaths = dataPaths;
    dataPaths.push_back(dataDirectory.Path().string());

    InfoLog log;
    // A bare relative name: it can be loaded only through the data path list.
    auto result = Reader(kStep)->readNode("only-on-path.step", nullptr);
    const std::string text = log.Text();
    // The list is restored before the checks, so later tests never see the extra directory.
    dataPaths = savedPaths;

    EXPECT_EQ(result.status(), ReadStatus::FILE_LOADED);
    EXPECT_NE(result.getNode(), nullptr);
    // The logged argument is the full path found in the data directory, not the relative name
    // passed in.
    const std::string expected =
        "ReaderWriterStep::readNode(" + dataDirectory.File("only-on-path.step") + ")\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(ReaderWriterTest, InformationLineOnlyWhenTheLevelIsOn)
{
    const std::string path = s_dir->File("box.iges");
    {
        // At NOTICE the information line must not appear. The inner scope ends this log, putting
        // the old handler back, before the INFO log below is made.
        InfoLog log(osg::NOTICE);
        EXPECT_TRUE(Reader(kIges)->readNode(path, nullptr).validNode());
        EXPECT_EQ(log.Text(), "");
    }
    InfoLog log(osg::INFO);
    EXPECT_TRUE(Reader(kIges)->readNode(path, nullptr).validNode());
    EXPECT_NE(log.Text().find("ReaderWriterIges::readNode(" + path + ")\n"), std::string::npos);
}

TEST_F(ReaderWriterTest, KernelFailureIsAReadingErrorWithNoGeometry)
{
    // Three failures: the broken STEP text named .stp, the same text named .iges, and a valid IGES
    // file named .step. Each must give ERROR_IN_READING_FILE, no object, an empty message, and
    // null through the registry.
    for (const auto& [name, reader] :
         {std::pair{CopyAs("broken.step", "broken.stp"), kStep},
          std::pair{CopyAs("broken.step", "broken.iges"), kIges},
          std::pair{CopyAs("box.iges", "wrong-format.step"), kStep}})
    {
        auto result = Reader(reader)->readNode(name, nullptr);
        EXPECT_EQ(result.status(), ReadStatus::ERROR_IN_READING_FILE) << name;
        EXPECT_EQ(result.getObject(), nullptr) << name;
        EXPECT_EQ(result.message(), "") << name;
        EXPECT_EQ(osgDB::readNodeFile(name), nullptr) << name;
    }
}

// What this process writes to its standard output while it lives.
class StandardOutputCapture
{
public:
    // dup keeps the real descriptor 1 so that it can be put back later. Both the C++ and C streams
    // are flushed first, so output buffered before the capture still goes to the real standard
    // output.
    StandardOutputCapture() : m_saved(::dup(STDOUT_FILENO)), m_file(std::tmpfile())
    {
        std::cout.flush();
        std::fflush(stdout);
        ::dup2(::fileno(m_file), STDOUT_FILENO);
    }
    ~StandardOutputCapture()
    {
        Restore();
        // A file from tmpfile is removed when it is closed.
        std::fclose(m_file);
    }
    std::string Text()
    {
        // Restoring first flushes everything buffered into the file and sends later output to the
        // real descriptor. The file is then read back from its start.
        Restore();
        std::string text;
        std::rewind(m_file);
        for (int c = std::fgetc(m_file); c != EOF; c = std::fgetc(m_file))
            text += char(c);
        return text;
    }

private:
    void Restore()
    {
        std::cout.flush();
        std::fflush(stdout);
        // m_saved is set to -1 after the first restore, so the destructor's call after Text does
        // not redirect descriptor 1 again.
        if (m_saved >= 0)
            ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    int m_saved;
    FILE* m_file;
};

// Open CASCADE reports a damaged file and its progress; the kernel hands it on to the
// notification stream, where its gravity picks the level.
TEST_F(ReaderWriterTest, OpenCascadeMessagesGoToTheNotificationStreamNotToStandardOutput)
{
    InfoLog log;
    StandardOutputCapture output;
    EXPECT_FALSE(Reader(kStep)->readNode(CopyAs("broken.step", "messages.step"), nullptr).validNode());
    EXPECT_TRUE(Reader(kIges)->readNode(s_dir->File("box.iges"), nullptr).validNode());

    // Neither the failing STEP read nor the IGES read may print anything to standard output.
    EXPECT_EQ(output.Text(), "");
    EXPECT_NE(log.Warnings().find("StepFile"), std::string::npos) << log.Warnings();
    EXPECT_NE(log.Text().find("loaded entities"), std::string::npos) << log.Text();
    // "\x1b[" begins an ANSI escape sequence, so its absence means the messages carry no terminal
    // colour codes.
    EXPECT_EQ(log.Text().find("\x1b["), std::string::npos) << "no terminal colours";
}

// The vol file holds only its first line. It is still FILE_LOADED but with a null object, so
// readNodeFile also gives null. The information line is written all the same.
TEST_F(ReaderWriterTest, VolumeFileIsLoadedWithoutANode)
{
    InfoLog log;
    const std::string path = s_dir->File("mesh.vol");
    auto result = Reader(kVol)->readNode(path, nullptr);
    EXPECT_EQ(result.status(), ReadStatus::FILE_LOADED);
    EXPECT_EQ(result.getObject(), nullptr);
    EXPECT_EQ(osgDB::readNodeFile(path), nullptr);
    EXPECT_NE(log.Text().find("ReaderWriterVol::readNode(" + path + ")\n"), std::string::npos);
}

TEST_F(ReaderWriterTest, WritingIsRefusedAndCreatesNothing)
{
    osg::ref_ptr<osg::Geode> node = new osg::Geode;
    for (const char* reader : kOurReaders)
    {
        // An empty file name is FILE_NOT_HANDLED. Every non-empty name, including extensions none
        // of these readers reads, gives ERROR_IN_WRITING_FILE with an empty message and no file at
        // that path.
        EXPECT_EQ(Reader(reader)->writeNode(*node, "", nullptr).status(),
                  WriteStatus::FILE_NOT_HANDLED)
            << reader;
        for (const char* name : {"out.step", "out.iges", "out.vol", "out.osgt", "out"})
        {
            const std::string path = s_dir->File(name);
            const auto result = Reader(reader)->writeNode(*node, path, nullptr);
            EXPECT_EQ(result.status(), WriteStatus::ERROR_IN_WRITING_FILE) << reader << name;
            EXPECT_EQ(result.message(), "");
            EXPECT_FALSE(std::filesystem::exists(path)) << reader << name;
        }
    }
}

// The shipped part read through the registry: its triangles span the part's extent.
TEST_F(ReaderWriterTest, SamplePartReadsIntoAGeodeCoveringThePart)
{
    osg::ref_ptr<osg::Node> node = osgDB::readNodeFile(TV_SAMPLE_BRACKET);
    auto* geode = dynamic_cast<osg::Geode*>(node.get());
    ASSERT_NE(geode, nullptr);

    osg::BoundingBox triangleBounds;
    unsigned faces = 0, edges = 0;
    for (unsigned i = 0; i < geode->getNumDrawables(); ++i)
    {
        const osg::Geometry* geometry = geode->getDrawable(i)->asGeometry();
        ASSERT_NE(geometry, nullptr);
        // The static_cast assumes every drawable's vertex array is a Vec3Array.
        const auto* vertices = static_cast<const osg::Vec3Array*>(geometry->getVertexArray());
        // A drawable whose first primitive set is a DrawElementsUInt counts as a face, and
        // anything else as an edge. Only face triangle vertices enter the bounds.
        if (const auto* triangles =
                dynamic_cast<const osg::DrawElementsUInt*>(geometry->getPrimitiveSet(0)))
        {
            ++faces;
            for (GLuint index : *triangles)
                triangleBounds.expandBy((*vertices)[index]);
        }
        else
            ++edges;
    }
    EXPECT_GT(faces, 10u);
    EXPECT_GT(edges, 20u);
    // The expected extent is 0..80 in x, 0..50 in y and 0..60 in z, each within 1e-3.
    EXPECT_NEAR(triangleBounds.xMin(), 0, 1e-3);
    EXPECT_NEAR(triangleBounds.yMin(), 0, 1e-3);
    EXPECT_NEAR(triangleBounds.zMin(), 0, 1e-3);
    EXPECT_NEAR(triangleBounds.xMax(), 80, 1e-3);
    EXPECT_NEAR(triangleBounds.yMax(), 50, 1e-3);
    EXPECT_NEAR(triangleBounds.zMax(), 60, 1e-3);
}

} // namespace
