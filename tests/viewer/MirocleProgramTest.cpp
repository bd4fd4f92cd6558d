// The viewer program as a user meets it: started as its own process on a private X server,
// driven with real pointer and key input, looked at through the pixels of its windows.

// GoogleTest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "ModelPicture.h"
#include "PrivateXServer.h"
#include "ViewerProcess.h"
#include "X11Desktop.h"

#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string MainTitle = " - Tolvane Viewer";
const std::string StartTitle = "Start - Tolvane Viewer";
// Message boxes carry the application name alone.
const std::string MessageTitle = "Tolvane Viewer";

fs::path makeTemporaryFolder()
{
    std::string pattern = (fs::temp_directory_path() / "mirocle-test-XXXXXX").string();
    return mkdtemp(pattern.data());
}

void writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A unit cube as Wavefront OBJ faces.
const char* const CubeObj =
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// One triangle as ASCII STL.
const char* const TriangleStl = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                "vertex 0 1 0\nendloop\nendfacet\nendsolid t\n";

} // namespace

class MirocleProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.running()) << "Xvfb did not start";
        m_desktop = std::make_unique<X11Desktop>();
        ASSERT_TRUE(m_desktop->connected());
        m_home = makeTemporaryFolder();
        m_user = std::make_unique<ViewerUser>(m_home / "user");
        m_files = m_home / "files";
        fs::create_directories(m_files);
    }

    void TearDown() override
    {
        m_programs.clear();
        std::error_code ignored;
        fs::remove_all(m_home, ignored);
    }

    ViewerProcess& launch(const std::vector<std::string>& arguments) { return launchAs(*m_user, arguments); }

    ViewerProcess& launchAs(const ViewerUser& user, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command{mirocleProgram()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        m_programs.push_back(std::make_unique<ViewerProcess>(user, command));
        return *m_programs.back();
    }

    // Starts the program without arguments and waits for its main window with the start page.
    ::Window startViewer()
    {
        launch({});
        const ::Window window = m_desktop->waitForWindow(StartTitle, 60s);
        EXPECT_NE(window, 0u) << "no main window titled \"" << StartTitle << "\"";
        return window;
    }

    // The command of the desktop entry the program registered, with the files in place of %F.
    std::vector<std::string> shellOpenCommand(const std::vector<std::string>& files) const
    {
        std::ifstream entry(m_user->dataHome() / "applications" / "Mirocle.AppID.x64.5.desktop");
        std::string line;
        while (std::getline(entry, line) && line.rfind("Exec=", 0) != 0) {
        }
        std::istringstream words(line.substr(5));
        std::vector<std::string> command;
        for (std::string word; words >> word;) {
            if (word == "%F")
                command.insert(command.end(), files.begin(), files.end());
            else
                command.push_back(word);
        }
        return command;
    }

    // Hands a file to the running program the way the desktop does, and waits for the
    // request to be handed over.
    void openThroughShell(const fs::path& file)
    {
        const std::vector<std::string> command = shellOpenCommand({file.string()});
        ASSERT_GE(command.size(), 3u) << "no Exec line in the desktop entry";
        m_programs.push_back(std::make_unique<ViewerProcess>(*m_user, command));
        const std::optional<int> exitCode = m_programs.back()->waitForExit(60s);
        ASSERT_TRUE(exitCode.has_value()) << "the shell command did not hand the file over";
    }

    ::Window waitForModelWindow(const std::string& document)
    {
        const ::Window window = m_desktop->waitForWindow(document + MainTitle, 60s);
        EXPECT_NE(window, 0u) << "no main window titled \"" << document << MainTitle << "\"";
        return window;
    }

    struct ModelWindow {
        ::Window main = 0;
        ::Window view = 0;
    };

    // A running program with the sample part opened through the shell: its main window and
    // model view, or zero for what did not come.
    ModelWindow openSamplePart()
    {
        startViewer();
        openThroughShell(sampleFolder() / "bracket.step");
        ModelWindow opened;
        opened.main = waitForModelWindow("bracket.step");
        if (opened.main)
            opened.view = m_desktop->largestChildWindow(opened.main, 100);
        return opened;
    }

    // The active model view's pixels, after the program had time to draw.
    ModelPicture viewPicture(::Window mainWindow)
    {
        settle(1500ms);
        const ::Window view = m_desktop->largestChildWindow(mainWindow, 100);
        EXPECT_NE(view, 0u) << "no view window";
        return ModelPicture(view ? m_desktop->grab(view) : WindowPicture());
    }

    void pressMenu(unsigned long menuKey, const std::vector<unsigned long>& itemKeys)
    {
        m_desktop->typeKey(menuKey, {XK_Alt_L});
        for (unsigned long key : itemKeys) {
            settle(400ms);
            m_desktop->typeKey(key);
        }
        settle(500ms);
    }

    // Puts the pointer over the window and gives it the keyboard, as a click would.
    void pointAt(::Window window)
    {
        m_desktop->focus(window);
        int x = 0, y = 0, width = 0, height = 0;
        m_desktop->geometry(window, x, y, width, height);
        m_desktop->moveMouse(window, width / 2, height / 2);
        settle(200ms);
    }

    std::string titles() const
    {
        std::string all = "windows:";
        for (const std::string& title : m_desktop->mappedTitles())
            all += " \"" + title + "\"";
        return all;
    }

    PrivateXServer m_server;
    std::unique_ptr<X11Desktop> m_desktop;
    fs::path m_home;
    fs::path m_files;
    std::unique_ptr<ViewerUser> m_user;
    std::vector<std::unique_ptr<ViewerProcess>> m_programs;
};

TEST_F(MirocleProgramTest, StartsWithTheStartPageOnlyAndKeepsTheDefaultLook)
{
    ViewerProcess& program = launch({});
    const ::Window window = m_desktop->waitForWindow(StartTitle, 60s);
    ASSERT_NE(window, 0u);
    settle(1000ms);
    EXPECT_EQ(m_desktop->windowsTitled(MainTitle).size(), 1u);
    EXPECT_TRUE(program.running());
    // Applying the look at start writes it back, so a first start leaves the default behind.
    EXPECT_EQ(m_user->profileValue("Workspace", "ApplicationLook"), "216");
    EXPECT_TRUE(fs::exists(m_user->dataHome() / "applications" / "Mirocle.AppID.x64.5.desktop"));
}

TEST_F(MirocleProgramTest, BarePathOnTheCommandLineOpensNothing)
{
    const fs::path model = sampleFolder() / "bracket.step";
    launch({model.string()});
    ASSERT_NE(m_desktop->waitForWindow(StartTitle, 60s), 0u);
    settle(2000ms);
    EXPECT_TRUE(m_desktop->windowsTitled("bracket.step").empty());
    EXPECT_EQ(m_desktop->windowsTitled(StartTitle).size(), 1u);
}

TEST_F(MirocleProgramTest, StepFileShowsGreyFacesAndDarkEdgesOnTheDarkBackground)
{
    // The desktop's command with no program running (the run script's way): the program
    // starts and opens the file in front of the start page.
    launch({"--shell-open", (sampleFolder() / "bracket.step").string()});
    const ::Window window = waitForModelWindow("bracket.step");
    ASSERT_NE(window, 0u);
    // The document's name first, then the program's.
    EXPECT_EQ(m_desktop->windowsTitled("bracket.step - Tolvane Viewer", X11Desktop::Match::Whole).size(), 1u)
        << titles();
    const ModelPicture picture = viewPicture(window);
    ASSERT_FALSE(picture.empty());
    EXPECT_GT(picture.backgroundPixels(), picture.pixelCount() / 10);
    EXPECT_GT(picture.facePixels(), picture.pixelCount() / 20);
    EXPECT_GT(picture.edgePixels(), 50);
}

TEST_F(MirocleProgramTest, ShellOpenRequestsOpenEachFileInFrontOfTheStartPage)
{
    struct Case {
        const char* name;
        std::string content;
        bool drawsModel;
    };
    const std::string step = readFile(sampleFolder() / "bracket.step");
    const Case cases[] = {
        // Its reader crashes: the window shows the background and the program goes on.
        {"reader-crashes.md2", readFile(fs::path(MIROCLE_TEST_DATA) / "md2-frames-far-past-the-end.md2"), false},
        {"cube.obj", CubeObj, true},
        // A STEP document by its extension; the STEP reader takes ".stp" names too.
        {"bracket.stp", step, true},
        // No reader takes the extension: an empty window, no message.
        {"notes.xyz", "not a model\n", false},
    };
    const ::Window start = startViewer();
    ASSERT_NE(start, 0u);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const fs::path file = m_files / item.name;
        writeFile(file, item.content);
        openThroughShell(file);
        const ::Window window = waitForModelWindow(item.name);
        ASSERT_NE(window, 0u);
        EXPECT_EQ(window, start) << "the files open as windows of the one main window";
        const ModelPicture picture = viewPicture(window);
        ASSERT_FALSE(picture.empty());
        if (item.drawsModel)
            EXPECT_GT(picture.modelPixels(), picture.pixelCount() / 50);
        else
            EXPECT_EQ(picture.modelPixels(), 0);
        EXPECT_TRUE(m_desktop->windowsTitled(MessageTitle, X11Desktop::Match::Whole).empty())
            << "a message box appeared";
    }
}

TEST_F(MirocleProgramTest, MissingFileGivesTheFrameworkMessageAndNoWindow)
{
    // The desktop's command with no program running: it starts one, which opens the file
    // once started.
    launch({"--shell-open", (m_files / "missing.step").string()});
    const ::Window message = m_desktop->waitForWindow(MessageTitle, 60s, X11Desktop::Match::Whole);
    ASSERT_NE(message, 0u);
    m_desktop->focus(message);
    settle(300ms);
    m_desktop->typeKey(XK_Return);
    EXPECT_TRUE(m_desktop->waitUntilGone(MessageTitle, 10s, X11Desktop::Match::Whole));
    settle(1000ms);
    EXPECT_TRUE(m_desktop->windowsTitled("missing.step").empty());
    EXPECT_EQ(m_desktop->windowsTitled(StartTitle).size(), 1u) << titles();
}

TEST_F(MirocleProgramTest, LeftDragTurnsTheModelAndAnExtraButtonAloneDoesNot)
{
    const ModelWindow opened = openSamplePart();
    const ::Window window = opened.main;
    const ::Window view = opened.view;
    ASSERT_NE(window, 0u);
    ASSERT_NE(view, 0u);
    const ModelPicture before = viewPicture(window);

    const auto drag = [&](unsigned button) {
        int x = 0, y = 0, width = 0, height = 0;
        m_desktop->geometry(view, x, y, width, height);
        m_desktop->moveMouse(view, width / 2, height / 2);
        settle(200ms);
        m_desktop->pressButton(button);
        for (int step = 1; step <= 10; ++step) {
            m_desktop->moveMouse(view, width / 2 + step * 15, height / 2 + step * 5);
            settle(50ms);
        }
        m_desktop->releaseButton(button);
    };

    drag(8); // the first extra (back) button
    const ModelPicture afterExtraButton = viewPicture(window);
    EXPECT_EQ(afterExtraButton.differingPixels(before), 0);

    drag(Button1);
    const ModelPicture afterLeftDrag = viewPicture(window);
    EXPECT_GT(afterLeftDrag.differingPixels(before), before.pixelCount() / 100);
}

TEST_F(MirocleProgramTest, CtrlSLeavesTheFileUntouched)
{
    const fs::path file = m_files / "part.step";
    fs::copy_file(sampleFolder() / "bracket.step", file);
    const auto writtenBefore = fs::last_write_time(file);
    const std::string contentBefore = readFile(file);

    startViewer();
    openThroughShell(file);
    const ::Window window = waitForModelWindow("part.step");
    ASSERT_NE(window, 0u);
    pointAt(window);
    m_desktop->typeKey(XK_s, {XK_Control_L});
    settle(1500ms);

    EXPECT_EQ(fs::last_write_time(file), writtenBefore);
    EXPECT_EQ(readFile(file), contentBefore);
    EXPECT_TRUE(m_desktop->windowsTitled(MessageTitle, X11Desktop::Match::Whole).empty())
        << "saving asked or told something";
    EXPECT_EQ(m_desktop->windowsTitled("part.step").size(), 1u);
}

TEST_F(MirocleProgramTest, LookChosenFromTheViewMenuPersistsAcrossARestart)
{
    ::Window window = startViewer();
    ASSERT_NE(window, 0u);
    const WindowPicture defaultLook = m_desktop->grab(window);
    pointAt(window);
    // View > Application Look > Office 2003
    pressMenu(XK_v, {XK_a, XK_3});
    EXPECT_EQ(m_user->profileValue("Workspace", "ApplicationLook"), "208");
    settle(500ms);
    const WindowPicture chosenLook = m_desktop->grab(window);
    EXPECT_NE(chosenLook.pixels, defaultLook.pixels) << "the look did not change";

    m_programs.clear();
    ASSERT_TRUE(m_desktop->waitUntilGone(StartTitle, 10s));
    window = startViewer();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(m_user->profileValue("Workspace", "ApplicationLook"), "208");
}

TEST_F(MirocleProgramTest, TwoUsersKeepSeparateLooks)
{
    const ::Window window = startViewer();
    ASSERT_NE(window, 0u);
    pointAt(window);
    // View > Application Look > Visual Studio 2005
    pressMenu(XK_v, {XK_a, XK_5});
    EXPECT_EQ(m_user->profileValue("Workspace", "ApplicationLook"), "209");
    m_programs.clear();
    ASSERT_TRUE(m_desktop->waitUntilGone(StartTitle, 10s));

    const ViewerUser other(m_home / "other");
    launchAs(other, {});
    ASSERT_NE(m_desktop->waitForWindow(StartTitle, 60s), 0u);
    EXPECT_EQ(other.profileValue("Workspace", "ApplicationLook"), "216");
    EXPECT_EQ(m_user->profileValue("Workspace", "ApplicationLook"), "209");
}

TEST_F(MirocleProgramTest, AboutBoxEndsWithEnterEscapeAndTheCloseBox)
{
    const ::Window window = startViewer();
    ASSERT_NE(window, 0u);
    const std::string aboutTitle = "Tolvane Viewer 5.0";
    const auto openAbout = [&] {
        pointAt(window);
        pressMenu(XK_h, {XK_a});
        return m_desktop->waitForWindow(aboutTitle, 20s);
    };

    ::Window about = openAbout();
    ASSERT_NE(about, 0u);
    m_desktop->typeKey(XK_Return);
    EXPECT_TRUE(m_desktop->waitUntilGone(aboutTitle, 10s)) << "Enter";

    about = openAbout();
    ASSERT_NE(about, 0u);
    m_desktop->typeKey(XK_Escape);
    EXPECT_TRUE(m_desktop->waitUntilGone(aboutTitle, 10s)) << "Esc";

    about = openAbout();
    ASSERT_NE(about, 0u);
    m_desktop->askToClose(about);
    EXPECT_TRUE(m_desktop->waitUntilGone(aboutTitle, 10s)) << "close box";
}

TEST_F(MirocleProgramTest, PrintPreviewShowsTheModelsPicture)
{
    const ModelWindow opened = openSamplePart();
    const ::Window window = opened.main;
    const ::Window view = opened.view;
    ASSERT_NE(window, 0u);
    ASSERT_NE(view, 0u);
    int x = 0, y = 0, viewWidth = 0, viewHeight = 0;
    m_desktop->geometry(view, x, y, viewWidth, viewHeight);
    pointAt(window);
    // File > Print Preview
    pressMenu(XK_f, {XK_v});
    const ::Window preview = m_desktop->waitForWindow("Print Preview", 30s);
    ASSERT_NE(preview, 0u);
    settle(2000ms);
    // The page carries the view's picture, scaled down with its proportions: its dark
    // background with the grey part on it.
    const ModelPicture picture = ModelPicture(m_desktop->grab(preview)).backgroundPart();
    ASSERT_FALSE(picture.empty()) << "no trace of the view's background on the page";
    EXPECT_GT(picture.backgroundPixels(), 1000);
    EXPECT_GT(picture.facePixels(), 1000);
    EXPECT_LT(picture.width(), viewWidth);
    EXPECT_NEAR(double(picture.width()) / picture.height(), double(viewWidth) / viewHeight, 0.05);
}
