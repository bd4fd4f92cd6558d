/*
 * Runs TvRenderView inside real X windows and checks what it draws by reading the pixels back.
 * Each test builds a window through the fixture, which puts ViewProcedure in that window's
 * procedure chain. It then calls Initialize with a file name and drives the view either directly
 * or by dispatching messages through the chain. The pixel helpers reduce a captured image to a
 * coverage (count, vertical extent and centroid of non-background pixels) or to a count of
 * differing pixels. Those numbers are what the expectations compare.
 */
#include "GlxCurrentLog.h"
#include "TestWindow.h"

#include "platform/MessageProcedure.h"
#include "platform/WindowProcedureTable.h"
#include "render/TvRenderView.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using hosted::MessageType;
using hosted::WindowMessage;
using hosted::WindowProcedureTable;

namespace fs = std::filesystem;

namespace {

// The camera's clear colour (0.1, 0.1, 0.1) as 8-bit channels.
bool isBackground(const Rgb& pixel)
{
    // 0.1 of 255 is 25.5, so the clear colour reads back as about 26; the two-step tolerance
    // absorbs rounding in the framebuffer.
    auto near = [](int value) { return std::abs(value - 26) <= 2; };
    return near(pixel.red) && near(pixel.green) && near(pixel.blue);
}

// Where the model shows in a window: the pixels that are not background.
struct Coverage {
    // Starting top at the image height and bottom at -1 means an image with no model pixels keeps
    // top greater than bottom and both centres at zero.
    int count = 0;
    int top = 0;
    int bottom = -1;
    double centreX = 0.0;
    double centreY = 0.0;
};

Coverage modelCoverage(const WindowImage& image)
{
    Coverage coverage;
    coverage.top = image.height;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (isBackground(image.at(x, y)))
                continue;
            ++coverage.count;
            coverage.centreX += x;
            coverage.centreY += y;
            coverage.top = std::min(coverage.top, y);
            coverage.bottom = std::max(coverage.bottom, y);
        }
    }
    // Guards the division when no pixel differs from the background, so an empty window yields
    // count 0 rather than NaN centres.
    if (coverage.count) {
        coverage.centreX /= coverage.count;
        coverage.centreY /= coverage.count;
    }
    return coverage;
}

int differingPixels(const WindowImage& a, const WindowImage& b)
{
    int differing = 0;
    // Only the common prefix is compared, so images of different sizes never read past either
    // vector.
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        const Rgb& p = a.pixels[i];
        const Rgb& q = b.pixels[i];
        // A pixel differs when its summed channel difference exceeds 12; for example (26,26,26)
        // against (30,30,31) sums to 13 and counts.
        if (std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue) > 12)
            ++differing;
    }
    return differing;
}

// The view's own handling at the end of its window's chain, as the program has it: frames on
// paint, timer, wheel and mouse moves with a button held; the render view deleted when the
// window is destroyed.
class ViewProcedure : public hosted::MessageProcedure {
public:
    // Created at construction, so a test can call the view before any Initialize.
    std::unique_ptr<TvRenderView> renderView{TvRenderView::Create()};
    // Records every message that reaches the end of the chain, in order; saw() and the Paint count
    // in the tests read it.
    std::vector<MessageType> seen;
    // Lets one test delete the render view from inside the Destroy dispatch it is handling.
    bool deleteRenderViewOnDestroy = false;

    long handleMessage(hosted::WindowId, const WindowMessage& message) override
    {
        seen.push_back(message.type);
        const unsigned drawingButtons = hosted::LeftButton | hosted::RightButton | hosted::MiddleButton;
        switch (message.type) {
        case MessageType::Paint:
        case MessageType::Timer:
        case MessageType::Wheel:
            renderView->RenderFrame();
            break;
        case MessageType::MouseMove:
            // A move without a held button draws no frame; only drags redraw.
            if (message.buttons & drawingButtons)
                renderView->RenderFrame();
            break;
        case MessageType::Destroy:
            if (deleteRenderViewOnDestroy)
                renderView.reset();
            break;
        default:
            break;
        }
        return 0;
    }

    bool saw(MessageType type) const { return std::find(seen.begin(), seen.end(), type) != seen.end(); }
};

WindowMessage message(MessageType type)
{
    WindowMessage m;
    m.type = type;
    return m;
}

// buttons is the mask held during the event, while button names the one that changed, as
// ButtonDown and ButtonUp use it.
WindowMessage mouse(MessageType type, int x, int y, unsigned buttons, hosted::MouseButton button = hosted::NoButton)
{
    WindowMessage m = message(type);
    m.x = x;
    m.y = y;
    m.buttons = buttons;
    m.button = button;
    return m;
}

WindowMessage key(MessageType type, int keysym)
{
    WindowMessage m = message(type);
    m.key = keysym;
    return m;
}

WindowMessage size(int width, int height)
{
    WindowMessage m = message(MessageType::Size);
    m.width = width;
    m.height = height;
    return m;
}

class RenderViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Folding in the process id and the test name keeps side-by-side test runs from sharing a
        // folder.
        m_folder = fs::path(::testing::TempDir()) / ("render-view-" + std::to_string(::getpid()) + "-"
                                                     + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
    }

    void TearDown() override
    {
        // A window that a test destroyed no longer exists, so removal is skipped; those tests
        // remove the procedure themselves.
        if (m_window && m_window->exists())
            WindowProcedureTable::remove(m_window->id(), &view);
        fs::remove_all(m_folder);
    }

    TestWindow& makeWindow(const TestWindow::Options& options = {})
    {
        // Assigning a new window destroys the previous TestWindow, so a caller that loops must
        // remove the procedure from the old window first.
        m_window = std::make_unique<TestWindow>(options);
        WindowProcedureTable::install(m_window->id(), &view);
        return *m_window;
    }

    std::string path(const std::string& name) const { return (m_folder / name).string(); }

    // A cube of edge 2 round the origin, with a normal per face so each face shades evenly.
    std::string writeCube() const
    {
        const std::string name = path("cube.obj");
        std::ofstream obj(name);
        // Indices in the face lines are one-based and paired with a normal index; the edge-2 cube
        // is meant to fill the centre of a 160 by 120 window.
        obj << "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
               "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
               "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 0 1 0\nvn -1 0 0\nvn 1 0 0\n"
               "f 1//1 4//1 3//1 2//1\nf 5//2 6//2 7//2 8//2\nf 1//3 2//3 6//3 5//3\n"
               "f 4//4 8//4 7//4 3//4\nf 1//5 5//5 8//5 4//5\nf 2//6 3//6 7//6 6//6\n";
        return name;
    }

    std::string writeFile(const std::string& name, const std::string& content) const
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path(name)) << content;
        return path(name);
    }

    // Going through the table sends the message down the whole chain, so the render view sees it
    // before ViewProcedure does.
    void send(const WindowMessage& m) { WindowProcedureTable::dispatch(m_window->id(), m); }

    ViewProcedure view;
    std::unique_ptr<TestWindow> m_window;
    fs::path m_folder;
};

TEST_F(RenderViewTest, BeforeInitializeFramesDoNothingAndSavingFails)
{
    view.renderView->RenderFrame();
    // The failed save must also leave no file behind, as the next line checks.
    EXPECT_FALSE(view.renderView->SaveScene(path("scene.osgt").c_str()));
    EXPECT_FALSE(fs::exists(path("scene.osgt")));
}

TEST_F(RenderViewTest, NullNameShowsBackgroundOverAnEmptySceneThatCanBeSaved)
{
    TestWindow& window = makeWindow();
    // A null name gives an empty scene that can still be saved, unlike every case in the next
    // test.
    view.renderView->Initialize(window.handle(), nullptr);

    EXPECT_EQ(modelCoverage(window.capture()).count, 0);
    EXPECT_TRUE(view.renderView->SaveScene(path("empty.osgt").c_str()));
    std::ifstream saved(path("empty.osgt"));
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // The saved text must name an osg::Group, the root of the empty scene.
    EXPECT_NE(text.find("osg::Group"), std::string::npos);
}

TEST_F(RenderViewTest, NamesThatYieldNoSceneLeaveTheBackgroundAndNothingToSave)
{
    const std::vector<std::string> names = {
        "",                                                    // empty is not null: the registry is asked
        path("missing.obj"),                                   // no such file
        writeFile("notes.nosuchformat", "nothing to read\n"), // no reader for the extension
        writeFile("mesh.vol", "mesh3d\n"),                     // a volume mesh yields no scene
    };
    for (const std::string& name : names) {
        SCOPED_TRACE("file name \"" + name + "\"");
        TestWindow& window = makeWindow();
        // Filling the window red first makes a background pixel at (0,0) evidence that a frame was
        // actually drawn after Initialize.
        window.fill(0xff0000);
        view.renderView->Initialize(window.handle(), name.c_str());

        const WindowImage image = window.capture();
        EXPECT_TRUE(isBackground(image.at(0, 0)));
        EXPECT_EQ(modelCoverage(image).count, 0);
        EXPECT_FALSE(view.renderView->SaveScene(path("scene.osgt").c_str()));
        // Taken out of this window's chain before makeWindow replaces the window on the next pass.
        WindowProcedureTable::remove(window.id(), &view);
    }
    EXPECT_FALSE(fs::exists(path("scene.osgt")));
}

TEST_F(RenderViewTest, ModelIsDrawnAndSavedThroughTheRegistryWriters)
{
    TestWindow& window = makeWindow();
    view.renderView->Initialize(window.handle(), writeCube().c_str());

    const WindowImage image = window.capture();
    // (80, 60) is the centre of the default 160 by 120 window.
    EXPECT_FALSE(isBackground(image.at(80, 60))) << "the cube covers the window's centre";
    EXPECT_TRUE(isBackground(image.at(0, 0)));

    for (const char* name : {"cube.osgt", "cube-copy.obj", "cube.stl"}) {
        EXPECT_TRUE(view.renderView->SaveScene(path(name).c_str())) << name;
        EXPECT_GT(fs::file_size(path(name)), 0u) << name;
    }
    for (const char* name : {"cube.step", "cube.iges", "cube.vol", "cube.nosuchformat"}) {
        EXPECT_FALSE(view.renderView->SaveScene(path(name).c_str())) << name;
        EXPECT_FALSE(fs::exists(path(name))) << name;
    }
    // A null path must fail like an unsupported format.
    EXPECT_FALSE(view.renderView->SaveScene(nullptr));
}

TEST_F(RenderViewTest, DragSentThroughTheWindowChainTurnsTheCamera)
{
    TestWindow& window = makeWindow();
    view.renderView->Initialize(window.handle(), writeCube().c_str());
    const WindowImage before = window.capture();

    send(mouse(MessageType::MouseMove, 60, 60, hosted::NoButton));
    send(mouse(MessageType::ButtonDown, 60, 60, hosted::LeftButton, hosted::LeftButton));
    // Six moves from (70,65) to (120,90), each with the left button held, so every one redraws;
    // the last point matches the ButtonUp.
    for (int x = 70; x <= 120; x += 10)
        send(mouse(MessageType::MouseMove, x, 60 + (x - 60) / 2, hosted::LeftButton));
    send(mouse(MessageType::ButtonUp, 120, 90, hosted::NoButton, hosted::LeftButton));
    view.renderView->RenderFrame();

    // More than 500 of the 19200 pixels must change for the turn to count.
    EXPECT_GT(differingPixels(before, window.capture()), 500);
    // Our procedure passed every input message on to the view.
    EXPECT_TRUE(view.saw(MessageType::ButtonDown));
    EXPECT_TRUE(view.saw(MessageType::ButtonUp));
}

TEST_F(RenderViewTest, WheelZoomsTheCamera)
{
    TestWindow& window = makeWindow();
    view.renderView->Initialize(window.handle(), writeCube().c_str());
    const int before = modelCoverage(window.capture()).count;

    WindowMessage wheel = mouse(MessageType::Wheel, 80, 60, hosted::NoButton);
    // Each Wheel that reaches the procedure renders a frame, so the capture already reflects all
    // three notches; only a change of coverage is required, not its direction.
    wheel.wheelDelta = -hosted::WheelNotch;
    for (int notch = 0; notch < 3; ++notch)
        send(wheel);

    EXPECT_NE(modelCoverage(window.capture()).count, before);
}

TEST_F(RenderViewTest, EraseBackgroundAndCursorMessagesAreAnsweredOthersPassOn)
{
    TestWindow& window = makeWindow();
    view.renderView->Initialize(window.handle(), nullptr);

    for (MessageType type : {MessageType::EraseBackground, MessageType::SetCursor, MessageType::Paint,
                             MessageType::Timer, MessageType::Close})
        send(message(type));

    // The test expects the render view to answer these two itself, so they never reach the
    // procedure, while Paint, Timer and Close do.
    EXPECT_FALSE(view.saw(MessageType::EraseBackground));
    EXPECT_FALSE(view.saw(MessageType::SetCursor));
    EXPECT_TRUE(view.saw(MessageType::Paint));
    EXPECT_TRUE(view.saw(MessageType::Timer));
    EXPECT_TRUE(view.saw(MessageType::Close));
}

TEST_F(RenderViewTest, FrameAfterEscapeDrawsAgain)
{
    TestWindow& window = makeWindow();
    view.renderView->Initialize(window.handle(), writeCube().c_str());

    // Red at (0,0) after the next frame means that frame drew nothing; the following frame must
    // bring the background back.
    window.fill(0xff0000);
    send(key(MessageType::KeyDown, XK_Escape));
    send(key(MessageType::KeyUp, XK_Escape));
    view.renderView->RenderFrame();
    const Rgb afterEscape = window.capture().at(0, 0);
    EXPECT_EQ(afterEscape.red, 255) << "the frame that sees Escape draws nothing";
    EXPECT_TRUE(view.saw(MessageType::KeyDown));

    view.renderView->RenderFrame();
    EXPECT_TRUE(isBackground(window.capture().at(0, 0)));
}

TEST_F(RenderViewTest, SizeMessageGivesTheClientAreaAndKeepsTheVerticalFieldOfView)
{
    TestWindow& window = makeWindow({160, 120});
    view.renderView->Initialize(window.handle(), writeCube().c_str());
    const Coverage before = modelCoverage(window.capture());

    window.resize(260, 120);
    // The window is resized first, and then the message tells the view about it, as a host would.
    send(size(260, 120));
    view.renderView->RenderFrame();
    const WindowImage after = window.capture();
    const Coverage resized = modelCoverage(after);

    EXPECT_TRUE(isBackground(after.at(259, 119))) << "the new area is drawn";
    // A 260-pixel-wide viewport puts the model's centre at 130; with the height still 120 and the
    // vertical field of view kept, its vertical extent must not move.
    EXPECT_NEAR(resized.centreX, 130.0, 2.0);
    EXPECT_NEAR(resized.centreY, before.centreY, 1.0);
    EXPECT_EQ(resized.top, before.top);
    EXPECT_EQ(resized.bottom, before.bottom);
}

TEST_F(RenderViewTest, ViewportHasTheOuterSizeUntilTheFirstMoveMessage)
{
    TestWindow& window = makeWindow({160, 120, 10});
    view.renderView->Initialize(window.handle(), writeCube().c_str());
    // The viewport is 180 x 140 from the bottom left, so its centre lies 10 pixels right of
    // and 10 pixels above the client area's.
    const Coverage outer = modelCoverage(window.capture());
    EXPECT_NEAR(outer.centreX, 90.0, 2.0);
    EXPECT_NEAR(outer.centreY, 50.0, 2.0);

    // A Move at (10, 10) gives the client area's offset inside the outer window, after which the
    // viewport matches the 160 by 120 client area and the centre falls at (80, 60).
    WindowMessage move = message(MessageType::Move);
    move.x = 10;
    move.y = 10;
    send(move);
    view.renderView->RenderFrame();
    const Coverage client = modelCoverage(window.capture());
    EXPECT_NEAR(client.centreX, 80.0, 2.0);
    EXPECT_NEAR(client.centreY, 60.0, 2.0);
}

TEST_F(RenderViewTest, SecondInitializeReplacesTheViewer)
{
    TestWindow& window = makeWindow();
    view.renderView->Initialize(window.handle(), writeCube().c_str());
    view.renderView->Initialize(window.handle(), nullptr);

    EXPECT_EQ(modelCoverage(window.capture()).count, 0);
    send(message(MessageType::Paint));
    // A single Paint must reach the procedure exactly once, so the replaced viewer no longer sits
    // in the chain passing it on.
    EXPECT_EQ(std::count(view.seen.begin(), view.seen.end(), MessageType::Paint), 1);

    view.renderView.reset();
    EXPECT_EQ(WindowProcedureTable::front(window.id()), &view) << "both viewers left the window's chain";
}

TEST_F(RenderViewTest, DeletingTheRenderViewAroundTheWindowsDestructionIsSafe)
{
    enum class Ending { DeleteWhileDestroyDispatches, FrameAfterDestroyThenDelete, DeleteAfterSilentDestruction };
    for (Ending ending : {Ending::DeleteWhileDestroyDispatches, Ending::FrameAfterDestroyThenDelete,
                          Ending::DeleteAfterSilentDestruction}) {
        SCOPED_TRACE(static_cast<int>(ending));
        // A fresh render view for each ending, since two of the endings delete it.
        view.renderView.reset(TvRenderView::Create());
        TestWindow& window = makeWindow();
        const hosted::WindowId id = window.id();
        view.renderView->Initialize(window.handle(), writeCube().c_str());

        // The X window is gone before any Destroy message, so every ending runs against a window
        // that no longer exists.
        window.destroy();
        switch (ending) {
        case Ending::DeleteWhileDestroyDispatches:
            view.deleteRenderViewOnDestroy = true;
            // The procedure resets the render view while the render view's own chain entry is
            // still dispatching this message.
            WindowProcedureTable::dispatch(id, message(MessageType::Destroy));
            EXPECT_FALSE(view.renderView);
            break;
        case Ending::FrameAfterDestroyThenDelete:
            view.deleteRenderViewOnDestroy = false;
            WindowProcedureTable::dispatch(id, message(MessageType::Destroy));
            view.renderView->RenderFrame();
            view.renderView.reset();
            break;
        case Ending::DeleteAfterSilentDestruction: {
            // GLX cannot be trusted with a window that is gone: the render view must find out
            // before it makes its context current there.
            GlxCurrentLog::clear();
            view.renderView->RenderFrame();
            view.renderView.reset();
            const std::vector<unsigned long> drawables = GlxCurrentLog::drawables();
            // No logged drawable may be the destroyed window's id.
            EXPECT_EQ(std::count(drawables.begin(), drawables.end(), id), 0);
            break;
        }
        }
        // Only the first two endings dispatch Destroy; the third destroys the window silently.
        EXPECT_TRUE(view.saw(MessageType::Destroy) || ending == Ending::DeleteAfterSilentDestruction);
        EXPECT_EQ(WindowProcedureTable::front(id), &view);
        // The window no longer exists, so TearDown would skip this removal.
        WindowProcedureTable::remove(id, &view);
        // Cleared so that the next ending's saw() sees only its own messages.
        view.seen.clear();
    }
}

TEST_F(RenderViewTest, WithoutAGraphicsContextTheRenderViewStaysUninitialised)
{
    TestWindow& window = makeWindow();
    // A second window made only to obtain an id that is gone once it is destroyed.
    TestWindow gone({});
    const int goneHandle = gone.handle();
    gone.destroy();

    struct Case {
        const char* what;
        int handle;
        const char* display;
    };
    // Each case must fail before a viewer exists: a zero handle, a handle of a destroyed window,
    // and a display name on which no X server listens.
    for (const Case& c : {Case{"null window", 0, nullptr}, Case{"destroyed window", goneHandle, nullptr},
                          Case{"no X display", window.handle(), ":4321"}}) {
        SCOPED_TRACE(c.what);
        const std::string display = std::getenv("DISPLAY");
        if (c.display)
            setenv("DISPLAY", c.display, 1);
        view.renderView->Initialize(c.handle, writeCube().c_str());
        // DISPLAY is restored right after Initialize, so the checks below talk to the real server
        // again.
        setenv("DISPLAY", display.c_str(), 1);

        view.renderView->RenderFrame();
        EXPECT_FALSE(view.renderView->SaveScene(path("scene.osgt").c_str()));
        // A failed Initialize must not leave an osgViewer top-level window of its own behind.
        EXPECT_EQ(TestWindow::osgWindowCount(window.display()), 0);
        EXPECT_EQ(WindowProcedureTable::front(window.id()), &view);
    }
}

TEST_F(RenderViewTest, HostedWindowIsNeverMapped)
{
    // The fourth option leaves the window unmapped; the render view must not map it while drawing.
    TestWindow& window = makeWindow({160, 120, 0, false});
    view.renderView->Initialize(window.handle(), writeCube().c_str());
    view.renderView->RenderFrame();
    EXPECT_FALSE(window.isMapped());
}

TEST_F(RenderViewTest, DrawsIntoAWindowOfADeeperVisual)
{
    TestWindow& window = makeWindow({160, 120, 0, true, 32});
    // The constructor returns without a window when no visual of that depth exists.
    if (!window.exists())
        GTEST_SKIP() << "the X server offers no 32-bit visual";
    view.renderView->Initialize(window.handle(), writeCube().c_str());

    const WindowImage image = window.capture();
    EXPECT_FALSE(isBackground(image.at(80, 60)));
    EXPECT_TRUE(isBackground(image.at(0, 0)));
}

} // namespace
