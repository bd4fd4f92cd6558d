#include "FileOpenCounter.h"
#include "ModelFixtures.h"
#include "TestWindow.h"

#include "render/TvReadAhead.h"
#include "render/TvRenderView.h"

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Notify>
#include <osg/ref_ptr>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The camera's clear colour (0.1, 0.1, 0.1) as 8-bit channels.
bool isBackground(const Rgb& pixel)
{
    auto near = [](int value) { return std::abs(value - 26) <= 2; };
    return near(pixel.red) && near(pixel.green) && near(pixel.blue);
}

int modelPixels(const WindowImage& image)
{
    int count = 0;
    for (const Rgb& pixel : image.pixels)
        count += isBackground(pixel) ? 0 : 1;
    return count;
}

// The warnings written to the notification stream while it lives, those of reader
// processes among them.
class WarningLog : public osg::NotifyHandler {
public:
    WarningLog()
        : m_previous(osg::getNotifyHandler())
    {
        osg::setNotifyHandler(this);
    }
    ~WarningLog() override = default;

    void stop() { osg::setNotifyHandler(m_previous.get()); }
    std::string take()
    {
        std::string text;
        text.swap(m_text);
        return text;
    }
    void notify(osg::NotifySeverity severity, const char* message) override
    {
        if (severity <= osg::WARN)
            m_text += message;
    }

private:
    osg::ref_ptr<osg::NotifyHandler> m_previous;
    std::string m_text;
};

class ReaderIsolationTest : public ::testing::Test {
protected:
    ReaderIsolationTest()
        : m_fixtures(fs::path(::testing::TempDir()) / ("reader-isolation-" + std::to_string(::getpid())))
    {
    }
    ~ReaderIsolationTest() override
    {
        m_log->stop();
        fs::remove_all(m_fixtures.folder());
    }

    // What a fresh render view shows of the file, as a window of the program would.
    WindowImage show(const fs::path& file)
    {
        m_view.reset(TvRenderView::Create());
        m_view->Initialize(m_window.handle(), file.c_str());
        return m_window.capture();
    }

    ModelFixtures m_fixtures;
    osg::ref_ptr<WarningLog> m_log = new WarningLog;
    TestWindow m_window{{160, 120}};
    std::unique_ptr<TvRenderView> m_view;
};

// Connections made to a local port while it lives; each is closed at once, so that a client
// fails fast instead of waiting for an answer.
class LocalListener {
public:
    LocalListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(m_socket, 16);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { acceptUntilStopped(); });
    }
    ~LocalListener()
    {
        m_stopped = true;
        m_thread.join();
        ::close(m_socket);
    }
    std::string url(const std::string& file) const { return "http://127.0.0.1:" + std::to_string(m_port) + "/" + file; }
    int connections() const { return m_connections; }

private:
    void acceptUntilStopped()
    {
        while (!m_stopped) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 20) > 0) {
                ::close(::accept(m_socket, nullptr, nullptr));
                ++m_connections;
            }
        }
    }

    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stopped{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// Whether anything opens a FIFO for reading while it lives: a writer's non-blocking open
// succeeds only then, and lets that reader go on at once.
class FifoWatch {
public:
    explicit FifoWatch(const fs::path& fifo)
        : m_thread([this, fifo] {
              while (!m_stopped) {
                  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      m_opened = true;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          })
    {
    }
    ~FifoWatch()
    {
        m_stopped = true;
        m_thread.join();
    }
    bool opened() const { return m_opened; }

private:
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};

std::vector<std::string> mappedFiles()
{
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> files;
    for (std::string line; std::getline(maps, line);)
        files.push_back(line.substr(line.find_last_of(' ') + 1));
    return files;
}

// Any installed plug-in would take a file of its extension: a Lua script would run.
TEST_F(ReaderIsolationTest, FileOfAnExtensionNoReaderTakesRunsNothingAndLoadsNoPlugIn)
{
    const std::size_t readers = osgDB::Registry::instance()->getReaderWriterList().size();
    const fs::path marker = m_fixtures.folder() / "lua-ran";
    const fs::path script = m_fixtures.write(
        "model.lua", "local marker = io.open(\"" + marker.string() + "\", \"w\")\nmarker:write(\"ran\")\n"
                     "marker:close()\nos.execute(\"touch " + marker.string() + "\")\n");

    EXPECT_EQ(modelPixels(show(script)), 0);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(osgDB::Registry::instance()->getReaderWriterList().size(), readers);
    for (const std::string& file : mappedFiles())
        EXPECT_EQ(file.find("osgdb_lua"), std::string::npos) << file;
}

// Neither a model's texture nor a model itself named by an address is fetched.
TEST_F(ReaderIsolationTest, AddressesAreNeverFetched)
{
    LocalListener listener;
    const fs::path model = m_fixtures.write("addressed-texture.x", ModelFixtures::directXSquare(listener.url("skin.png")));

    EXPECT_GT(modelPixels(show(model)), 100) << "the square without its texture";
    EXPECT_EQ(modelPixels(show(listener.url("model.obj"))), 0);
    EXPECT_EQ(listener.connections(), 0);
}

// A FIFO named as a model would block its reader until some writer came.
TEST_F(ReaderIsolationTest, FifoIsNeverOpened)
{
    const fs::path fifo = m_fixtures.folder() / "pipe.stl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const FifoWatch watch(fifo);

    EXPECT_EQ(modelPixels(show(fifo)), 0);
    EXPECT_FALSE(watch.opened());
    EXPECT_NE(m_log->take().find("not a regular file"), std::string::npos);
}

class EveryReader : public ReaderIsolationTest, public ::testing::WithParamInterface<std::string> {
};

// The reader's graph comes back from its reader process whole enough to draw. Whatever a
// damaged file does to the reader, the program goes on and the reader reads the next file;
// a name that is no regular file is refused before anything opens it.
TEST_P(EveryReader, DamagedFilesCostOnlyTheirSceneAndTheNextFileDraws)
{
    const ModelFixtures::Model model = m_fixtures.wholeModel(GetParam());
    const fs::path next = model.draws ? model.path : m_fixtures.cubeObj();
    EXPECT_GT(modelPixels(show(next)), 100) << m_log->take();
    for (const ModelFixtures::Damage& damage : m_fixtures.damagedCopies(model)) {
        SCOPED_TRACE(damage.what);
        show(damage.path);
        const std::string warnings = m_log->take();
        if (!fs::is_regular_file(damage.path))
            EXPECT_NE(warnings.find("not a regular file"), std::string::npos) << warnings;
        EXPECT_GT(modelPixels(show(next)), 100) << m_log->take();
    }
}

INSTANTIATE_TEST_SUITE_P(Models, EveryReader, ::testing::ValuesIn(ModelFixtures::modelNames()),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A reader that crashes, loops or runs away with memory costs that window's scene alone:
// it shows the background, the notification stream says what happened, another window
// goes on drawing and the next file opens.
TEST_F(ReaderIsolationTest, ReaderFaultsShowTheBackgroundAndAWarningAndSpareTheOtherWindows)
{
    TestWindow otherWindow({160, 120});
    std::unique_ptr<TvRenderView> otherView(TvRenderView::Create());
    otherView->Initialize(otherWindow.handle(), m_fixtures.cubeObj().c_str());

    struct Case {
        fs::path file;
        const char* warning;
    };
    const Case cases[] = {
        {m_fixtures.md2WithFramesFarPastItsEnd(), "the reader crashed (Segmentation fault)"},
        {m_fixtures.threeDsWithAChunkOfTwoBytes(), "the reader did not finish within 4 s"},
        {m_fixtures.osgtWithCountlessVertices(), "the reader needed more than 1024 MB"},
    };
    for (const Case& fault : cases) {
        SCOPED_TRACE(fault.file.filename().string());
        EXPECT_EQ(modelPixels(show(fault.file)), 0);
        const std::string warnings = m_log->take();
        EXPECT_NE(warnings.find("Error reading file " + fault.file.string() + ": read error (" + fault.warning + ")"),
                  std::string::npos)
            << warnings;
        otherWindow.fill(0xff0000);
        otherView->RenderFrame();
        EXPECT_GT(modelPixels(otherWindow.capture()), 100);
        EXPECT_GT(modelPixels(show(m_fixtures.cubeObj())), 100);
    }
}

// The geometries of a graph shown and saved by a render view, read back as written.
std::map<std::string, osg::ref_ptr<osg::Geometry>> savedGeometries(TvRenderView& view, const fs::path& file)
{
    std::map<std::string, osg::ref_ptr<osg::Geometry>> geometries;
    if (!view.SaveScene(file.c_str()))
        return geometries;
    struct Collector : osg::NodeVisitor {
        Collector() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void apply(osg::Geometry& geometry) override { found[geometry.getName()] = &geometry; }
        std::map<std::string, osg::ref_ptr<osg::Geometry>> found;
    } collector;
    // Straight from the writer's own reader: the registry would check the graph again.
    osg::ref_ptr<osg::Node> saved =
        osgDB::Registry::instance()->getReaderWriterForExtension("osgt")->readNode(file.string()).getNode();
    if (saved)
        saved->accept(collector);
    return collector.found;
}

// What a read writes to the notification stream in the reader process, Open CASCADE's
// messages among them, reaches the program's stream as if read there.
TEST_F(ReaderIsolationTest, ReaderProcessMessagesReachTheProgramsNotificationStream)
{
    EXPECT_EQ(modelPixels(show(m_fixtures.write("broken.step", "ISO-10303-21;\nHEADER;\n#1 = ((((;\n"))), 0);
    EXPECT_NE(m_log->take().find("StepFile"), std::string::npos);
}

// The MD2 reader returns this graph as read, one triangle indexing past the three vertices
// and one texture coordinate for them all: drawn, it would read past both arrays.
TEST_F(ReaderIsolationTest, ReadersGraphThatIndexesPastItsVerticesIsCutBeforeItIsDrawn)
{
    EXPECT_GT(modelPixels(show(m_fixtures.md2WithTrianglesPastItsVertices())), 100) << "the whole triangle";
    EXPECT_NE(m_log->take().find("inconsistent"), std::string::npos);

    const auto geometries = savedGeometries(*m_view, m_fixtures.folder() / "shown.osgt");
    ASSERT_EQ(geometries.size(), 1u);
    const osg::Geometry& geometry = *geometries.begin()->second;
    ASSERT_EQ(geometry.getNumPrimitiveSets(), 1u);
    EXPECT_EQ(geometry.getPrimitiveSet(0)->getNumIndices(), 3u);
    EXPECT_EQ(geometry.getTexCoordArray(0), nullptr);
    EXPECT_NE(geometry.getNormalArray(), nullptr);
}

osg::ref_ptr<osg::Geometry> triangle(const std::string& name, float x)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setName(name);
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    for (const osg::Vec3& corner : {osg::Vec3(0, 0, 0), osg::Vec3(1, 0, 0), osg::Vec3(0, 0, 1)})
        vertices->push_back(corner + osg::Vec3(x, 0, 0));
    geometry->setVertexArray(vertices);
    return geometry;
}

// What drawing would read past the graph's memory goes, what is plain to keep stays, and a
// consistent geometry comes through untouched.
TEST_F(ReaderIsolationTest, InconsistentGeometryIsCutOrLeftOutAndTheRestIsKept)
{
    struct Case {
        const char* name;
        std::function<void(osg::Geometry&)> damage;
        std::function<void(const osg::Geometry&)> expect;
    };
    const auto indices = [](const osg::Geometry& geometry) {
        return geometry.getNumPrimitiveSets() ? int(geometry.getPrimitiveSet(0)->getNumIndices()) : -1;
    };
    const std::vector<Case> cases = {
        {"consistent", [](osg::Geometry& g) { g.addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3)); },
         [&](const osg::Geometry& g) { EXPECT_EQ(indices(g), 3); }},
        {"triangles of which one indexes past the vertices",
         [](osg::Geometry& g) {
             const GLuint elements[] = {0, 1, 2, 0, 1, 99, 2, 1, 0};
             g.addPrimitiveSet(new osg::DrawElementsUInt(GL_TRIANGLES, 9, elements));
         },
         [&](const osg::Geometry& g) { EXPECT_EQ(indices(g), 6); }},
        {"a strip that indexes past the vertices",
         [](osg::Geometry& g) {
             const GLushort elements[] = {0, 1, 2, 77};
             g.addPrimitiveSet(new osg::DrawElementsUShort(GL_TRIANGLE_STRIP, 4, elements));
         },
         [&](const osg::Geometry& g) { EXPECT_EQ(indices(g), -1); }},
        {"a run of vertices past the end", [](osg::Geometry& g) { g.addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 300)); },
         [&](const osg::Geometry& g) { EXPECT_EQ(indices(g), 3); }},
        {"lengths past the end",
         [](osg::Geometry& g) {
             osg::ref_ptr<osg::DrawArrayLengths> lengths = new osg::DrawArrayLengths(GL_TRIANGLES, 0);
             lengths->push_back(3);
             lengths->push_back(600);
             g.addPrimitiveSet(lengths);
         },
         [&](const osg::Geometry& g) { EXPECT_EQ(indices(g), -1); }},
        {"fewer normals than vertices",
         [](osg::Geometry& g) {
             g.addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
             g.setNormalArray(new osg::Vec3Array(1), osg::Array::BIND_PER_VERTEX);
         },
         [&](const osg::Geometry& g) { EXPECT_EQ(g.getNormalArray(), nullptr); }},
        {"fewer colours than vertices",
         [](osg::Geometry& g) {
             g.addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
             g.setColorArray(new osg::Vec4Array(2), osg::Array::BIND_PER_VERTEX);
         },
         [&](const osg::Geometry& g) { EXPECT_EQ(g.getColorArray(), nullptr); }},
        {"fewer texture coordinates than vertices",
         [](osg::Geometry& g) {
             g.addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
             g.setTexCoordArray(0, new osg::Vec2Array(1));
         },
         [&](const osg::Geometry& g) { EXPECT_EQ(g.getTexCoordArray(0), nullptr); }},
    };
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        osg::ref_ptr<osg::Geometry> geometry = triangle(cases[i].name, 1.5f * float(i));
        cases[i].damage(*geometry);
        geode->addDrawable(geometry);
    }
    const fs::path file = m_fixtures.folder() / "inconsistent.osgb";
    ASSERT_TRUE(osgDB::writeNodeFile(*geode, file.string()));

    EXPECT_GT(modelPixels(show(file)), 100);
    const auto geometries = savedGeometries(*m_view, m_fixtures.folder() / "shown.osgt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(geometries.count(c.name), 1u);
        c.expect(*geometries.at(c.name));
    }
}

} // namespace

// The processes this one started and has not waited for, with their states ('Z': ended).
std::map<int, char> childProcesses()
{
    std::map<int, char> children;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        for (int pid = 0; list >> pid;) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string field;
            for (int i = 0; i < 3 && stat >> field; ++i) {
            }
            children[pid] = field.empty() ? '?' : field[0];
        }
    }
    return children;
}

// The model named on a command line is read while the program builds its windows; the render
// view that then reads it takes that result instead of reading the file again, under whichever
// name of the same folder entry.
TEST_F(ReaderIsolationTest, AReadStartedAheadIsTakenByTheNextReadOfTheSameFile)
{
    const fs::path cube = m_fixtures.cubeObj();
    FileOpenCounter counter(cube.string());
    ASSERT_TRUE(counter.watching());
    EXPECT_GT(modelPixels(show(cube)), 100);
    const int opensOfARead = counter.opens();
    ASSERT_GT(opensOfARead, 0);

    fs::create_directory(m_fixtures.folder() / "sub");
    const fs::path sameEntry = m_fixtures.folder() / "sub" / ".." / "." / cube.filename();
    int opens = opensOfARead;
    for (const fs::path& name : {cube, sameEntry}) {
        SCOPED_TRACE(name.string());
        TvReadAhead::Start(cube.c_str());
        opens += opensOfARead;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (counter.opens() < opens && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(modelPixels(show(name)), 100);
        EXPECT_EQ(counter.opens(), opens) << "the file was read again";
        EXPECT_TRUE(childProcesses().empty());
    }
}

// A read started ahead is never taken for another file, nor for its file changed since: that
// read reads for itself and the process started ahead ends.
TEST_F(ReaderIsolationTest, AReadStartedAheadIsNotTakenForAnotherFileOrItsFileChanged)
{
    const std::string cube = readBytes(m_fixtures.cubeObj());
    const std::string nothing = "# no faces\n";
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path& startedAhead)> readNext;
    };
    const Case cases[] = {
        {"another file", [&](const fs::path&) { return m_fixtures.write("nothing.obj", nothing); }},
        {"its file rewritten", [&](const fs::path& startedAhead) {
             return m_fixtures.write(startedAhead.filename().string(), nothing);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path startedAhead = m_fixtures.write("ahead.obj", cube);
        TvReadAhead::Start(startedAhead.c_str());
        EXPECT_EQ(modelPixels(show(c.readNext(startedAhead))), 0);
        EXPECT_TRUE(childProcesses().empty());
    }
}

// A result that nobody takes would keep its reader process waiting to hand over its graph:
// it ends with the read's time limit, and a later read of the file reads it again.
TEST_F(ReaderIsolationTest, AReadStartedAheadThatNobodyTakesEndsWithItsTimeLimit)
{
    // Its graph is larger than a pipe holds: the reader process waits to hand it over.
    const fs::path part = m_fixtures.manyTrianglesStl(2000);
    TvReadAhead::Start(part.c_str());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(childProcesses().size(), 1u);
    ASSERT_NE(childProcesses().begin()->second, 'Z') << "it handed its graph over";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (childProcesses().begin()->second != 'Z' && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(childProcesses().begin()->second, 'Z') << "the reader process still waits";

    EXPECT_GT(modelPixels(show(part)), 100) << m_log->take();
    EXPECT_TRUE(childProcesses().empty());
}
