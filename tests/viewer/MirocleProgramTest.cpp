// The viewer program as a user meets it: started as its own process on a private X server,
// driven with real pointer and key input, looked at through the pixels of its windows.

// GoogleTest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "DrawingCounter.h"
#include "FileOpenCounter.h"
#include "ModelPicture.h"
#include "PrivatePrintServer.h"
#include "PrivateXServer.h"
#include "ViewerProcess.h"
#include "X11Desktop.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string MainTitle = " - Tolvane Viewer";
const std::string StartTitle = "Start - Tolvane Viewer";
// Message boxes carry the application name alone, as does the main window without documents.
const std::string MessageTitle = "Tolvane Viewer";
const std::string BareTitle = "Tolvane Viewer";
const std::string SaveAsTitle = "Save As";
const std::string DesktopEntry = "Mirocle.AppID.x64.5.desktop";
const std::string ShellSocket = "Mirocle.AppID.x64.5.shell";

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

// Pixels of the start page's own background colour.
int startPageBackground(const WindowPicture& picture)
{
    return int(std::count(picture.pixels.begin(), picture.pixels.end(), 0xEEF1F4u));
}

// Pixels that differ between two pictures of the same size, in the rows from the first to the
// last one where the first picture shows the start page's background.
int differingPixelsInPage(const WindowPicture& a, const WindowPicture& b)
{
    int first = -1, last = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) == 0xEEF1F4u) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
    int differing = 0;
    for (int y = std::max(first, 0); y <= last; ++y)
        for (int x = 0; x < a.width; ++x)
            differing += a.at(x, y) != b.at(x, y);
    return differing;
}

// The first and last index of the longest run of entries with at least two counted.
std::pair<int, int> longestRun(const std::vector<int>& counts)
{
    std::pair<int, int> longest{0, -1};
    int start = -1;
    for (int i = 0; i <= static_cast<int>(counts.size()); ++i) {
        const bool counted = i < static_cast<int>(counts.size()) && counts[i] >= 2;
        if (counted && start < 0)
            start = i;
        if (!counted && start >= 0) {
            if (i - start > longest.second - longest.first + 1)
                longest = {start, i - 1};
            start = -1;
        }
    }
    return longest;
}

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

    // A window's picture once the start page shows in it and has stopped changing; empty when
    // it does not come.
    WindowPicture startPagePicture(::Window window)
    {
        WindowPicture last;
        for (int attempt = 0; attempt < 60; ++attempt) {
            settle(500ms);
            WindowPicture next = m_desktop->grab(window);
            if (startPageBackground(next) > next.width * next.height / 10 && next.pixels == last.pixels)
                return next;
            last = std::move(next);
        }
        return {};
}

    // File > Close on the active window, then the main window's title once it shows what is
    // left: the bare program name when no document window remains.
    std::string closeActiveWindow(::Window mainWindow)
    {
        const std::string before = m_desktop->title(mainWindow);
        pointAt(mainWindow);
        pressMenu(XK_f, {XK_c});
        for (int attempt = 0; attempt < 50 && m_desktop->title(mainWindow) == before; ++attempt)
            settle(100ms);
        return m_desktop->title(mainWindow);
    }

    // Another program's drag of the files, from its window to a point given relative to the
    // main window, with the real pointer. The source stays until the result is dropped: the
    // program fetches the files from it after the drop.
    std::unique_ptr<ViewerProcess> dragFiles(const std::vector<fs::path>& files, ::Window mainWindow,
                                             int x, int y)
    {
        std::vector<std::string> command{FILE_DRAG_SOURCE};
        for (const fs::path& file : files)
            command.push_back(file.string());
        auto source = std::make_unique<ViewerProcess>(*m_user, command);
        const ::Window sourceWindow = m_desktop->waitForWindow("File drag source", 30s, X11Desktop::Match::Whole);
        EXPECT_NE(sourceWindow, 0u) << "the drag source did not show";
        if (!sourceWindow)
            return source;
        int mainX = 0, mainY = 0, sourceX = 0, sourceY = 0, width = 0, height = 0;
        m_desktop->geometry(mainWindow, mainX, mainY, width, height);
        m_desktop->geometry(sourceWindow, sourceX, sourceY, width, height);
        const int fromX = sourceX - mainX + width / 2;
        const int fromY = sourceY - mainY + height / 2;
        m_desktop->moveMouse(mainWindow, fromX, fromY);
        settle(300ms);
        m_desktop->pressButton(Button1);
        constexpr int Steps = 12;
        for (int step = 1; step <= Steps; ++step) {
            m_desktop->moveMouse(mainWindow, fromX + (x - fromX) * step / Steps, fromY + (y - fromY) * step / Steps);
            settle(60ms);
        }
        settle(300ms);
        m_desktop->releaseButton(Button1);
        return source;
    }

    // Ctrl+S on the main window, then the Save As dialog answered with the path typed in.
    void saveAs(::Window mainWindow, const fs::path& path)
    {
        pointAt(mainWindow);
        m_desktop->typeKey(XK_s, {XK_Control_L});
        const ::Window dialog = m_desktop->waitForWindow(SaveAsTitle, 30s, X11Desktop::Match::Whole);
        ASSERT_NE(dialog, 0u) << "Ctrl+S showed no Save As dialog; " << titles();
        m_desktop->focus(dialog);
        m_desktop->typeKey(XK_a, {XK_Control_L});
        m_desktop->typeText(path.string());
        m_desktop->typeKey(XK_Return);
        ASSERT_TRUE(m_desktop->waitUntilGone(SaveAsTitle, 10s, X11Desktop::Match::Whole));
    }

    // The sample part under another name in the test's folder, writable or read-only.
    static constexpr bool ReadOnly = true;
    fs::path copyOfSample(const std::string& name, bool readOnly = false) const
    {
        const fs::path copy = m_files / name;
        fs::copy_file(sampleFolder() / "bracket.step", copy);
        if (readOnly)
            fs::permissions(copy, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        return copy;
    }

    // The recent-file list in the profile (its file writes the section's spaces as %20), most
    // recent first.
    std::vector<std::string> recentFiles() const
    {
        std::vector<std::string> files;
        for (int entry = 1; entry <= 10; ++entry) {
            const std::string file = m_user->profileValue("Recent%20File%20List", "File" + std::to_string(entry));
            if (!file.empty())
                files.push_back(file);
        }
        return files;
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
    EXPECT_TRUE(program.running());
    // Applying the look at start writes it back, so a first start leaves the default behind.
    EXPECT_EQ(m_user->profileValue("Workspace", "ApplicationLook"), "216");
    EXPECT_TRUE(fs::exists(m_user->dataHome() / "applications" / DesktopEntry));
    // No other document window hides behind the start page.
    EXPECT_EQ(closeActiveWindow(window), BareTitle);
}

TEST_F(MirocleProgramTest, BarePathOnTheCommandLineOpensNothing)
{
    const fs::path model = sampleFolder() / "bracket.step";
    launch({model.string()});
    const ::Window window = m_desktop->waitForWindow(StartTitle, 60s);
    ASSERT_NE(window, 0u);
    // The start page opens last whatever else opened: closing it shows what is left.
    EXPECT_EQ(closeActiveWindow(window), BareTitle);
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

// The model named on the command line is read while the program builds its windows, and its
// window takes that read: the file is read no more often than one opened later.
TEST_F(MirocleProgramTest, TheModelNamedOnTheCommandLineIsReadOnce)
{
    const std::string part = readFile(sampleFolder() / "bracket.step");
    const fs::path atStart = m_files / "at-start.step";
    const fs::path later = m_files / "later.step";
    writeFile(atStart, part);
    writeFile(later, part);
    FileOpenCounter opensAtStart(atStart.string());
    FileOpenCounter opensLater(later.string());
    ASSERT_TRUE(opensAtStart.watching() && opensLater.watching());

    launch({"--shell-open", atStart.string()});
    const ::Window window = waitForModelWindow("at-start.step");
    ASSERT_NE(window, 0u);
    EXPECT_GT(viewPicture(window).facePixels(), 0);
    // Dropped on the program, as no second program that might read ahead is started for it.
    int x = 0, y = 0, width = 0, height = 0;
    m_desktop->geometry(window, x, y, width, height);
    const std::unique_ptr<ViewerProcess> source = dragFiles({later}, window, width / 2, height / 2);
    ASSERT_EQ(waitForModelWindow("later.step"), window);
    EXPECT_GT(opensLater.opens(), 0);
    EXPECT_EQ(opensAtStart.opens(), opensLater.opens());
}

TEST_F(MirocleProgramTest, AModelOpenedAtStartIsDrawnWithoutTheStartPagesBrowserWhichStartsWhenShown)
{
    // The start page as a start without a file shows it, for another user with a fresh profile.
    const ViewerUser firstUser(m_home / "first");
    launchAs(firstUser, {});
    ::Window window = m_desktop->waitForWindow(StartTitle, 60s);
    ASSERT_NE(window, 0u);
    const WindowPicture shownAtStart = startPagePicture(window);
    ASSERT_FALSE(shownAtStart.empty()) << "the start page did not show";
    m_programs.clear();
    ASSERT_TRUE(m_desktop->waitUntilGone(StartTitle, 10s));

    ViewerProcess& program = launch({"--shell-open", (sampleFolder() / "bracket.step").string()});
    window = waitForModelWindow("bracket.step");
    ASSERT_NE(window, 0u);
    const ModelPicture model = viewPicture(window);
    EXPECT_GT(model.facePixels(), model.pixelCount() / 20);
    for (const std::string& helper : program.helperProcessNames())
        EXPECT_EQ(helper.find("WebEngine"), std::string::npos) << "the browser started: " << helper;
    EXPECT_FALSE(program.hasMapped("libQt6WebEngineCore")) << "the browser's library was loaded";

    // Window > 1: the start page, behind the model's window.
    pointAt(window);
    pressMenu(XK_w, {XK_1});
    ASSERT_NE(m_desktop->waitForWindow(StartTitle, 20s), 0u) << titles();
    const WindowPicture shownLater = startPagePicture(window);
    ASSERT_FALSE(shownLater.empty()) << "the start page did not show";
    EXPECT_TRUE(program.hasMapped("libQt6WebEngineCore"));
    ASSERT_EQ(shownLater.width, shownAtStart.width);
    ASSERT_EQ(shownLater.height, shownAtStart.height);
    // It looks as at a start without a file (the tab strip holds the model's tab as well).
    EXPECT_EQ(startPageBackground(shownLater), startPageBackground(shownAtStart));
    EXPECT_EQ(differingPixelsInPage(shownAtStart, shownLater), 0);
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

TEST_F(MirocleProgramTest, DragsWithTheMainButtonsDrawFramesAndTheExtraButtonsAloneDrawNone)
{
    const ModelWindow opened = openSamplePart();
    const ::Window view = opened.view;
    ASSERT_NE(view, 0u);
    int x = 0, y = 0, width = 0, height = 0;
    m_desktop->geometry(view, x, y, width, height);
    m_desktop->moveMouse(view, width / 2, height / 2);
    settle(1500ms);

    struct Case {
        const char* name;
        unsigned button;
        bool draws;
    };
    const Case cases[] = {
        {"back (extra)", 8, false},
        {"forward (extra)", 9, false},
        {"left", Button1, true},
        {"middle", Button2, true},
        {"right", Button3, true},
    };
    const int moves = 10;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const ModelPicture before(m_desktop->grab(view));
        DrawingCounter frames(view);
        ASSERT_TRUE(frames.watching()) << "no Damage extension";
        m_desktop->pressButton(item.button);
        for (int step = 1; step <= moves; ++step) {
            m_desktop->moveMouse(view, width / 2 + step * 15, height / 2 + step * 5);
            settle(50ms);
        }
        m_desktop->releaseButton(item.button);
        settle(300ms);
        const ModelPicture after(m_desktop->grab(view));
        m_desktop->moveMouse(view, width / 2, height / 2);
        if (item.draws) {
            // A frame for (nearly) every move: the server may merge moves that come close together.
            EXPECT_GE(frames.count(), moves / 2);
            EXPECT_GT(after.differingPixels(before), before.pixelCount() / 200);
        } else {
            EXPECT_EQ(frames.count(), 0);
            EXPECT_EQ(after.differingPixels(before), 0);
        }
    }
}

TEST_F(MirocleProgramTest, CtrlSWritesNothingAndReachesTheDocumentThatHasAFile)
{
    const fs::path writable = copyOfSample("part.step");
    const fs::path readOnly = copyOfSample("locked.step", ReadOnly);
    const auto writtenBefore = fs::last_write_time(writable);
    const std::string contentBefore = readFile(writable);

    const ::Window window = startViewer();
    ASSERT_NE(window, 0u);
    // The start page has no file: nothing to save, no name asked for, no new title.
    pointAt(window);
    m_desktop->typeKey(XK_s, {XK_Control_L});
    settle(1500ms);
    EXPECT_TRUE(m_desktop->windowsTitled(SaveAsTitle, X11Desktop::Match::Whole).empty()) << titles();
    EXPECT_EQ(m_desktop->title(window), StartTitle);

    // A writable model file: the save writes nothing and asks nothing.
    openThroughShell(writable);
    ASSERT_NE(waitForModelWindow("part.step"), 0u);
    pointAt(window);
    m_desktop->typeKey(XK_s, {XK_Control_L});
    settle(1500ms);
    EXPECT_EQ(fs::last_write_time(writable), writtenBefore);
    EXPECT_EQ(readFile(writable), contentBefore);
    EXPECT_TRUE(m_desktop->windowsTitled(MessageTitle, X11Desktop::Match::Whole).empty())
        << "saving asked or told something";
    EXPECT_TRUE(m_desktop->windowsTitled(SaveAsTitle, X11Desktop::Match::Whole).empty());

    // A read-only one: the same keys reach the document, which asks for another name.
    openThroughShell(readOnly);
    ASSERT_NE(waitForModelWindow("locked.step"), 0u);
    pointAt(window);
    m_desktop->typeKey(XK_s, {XK_Control_L});
    const ::Window dialog = m_desktop->waitForWindow(SaveAsTitle, 30s, X11Desktop::Match::Whole);
    ASSERT_NE(dialog, 0u) << titles();
    m_desktop->focus(dialog);
    m_desktop->typeKey(XK_Escape);
    EXPECT_TRUE(m_desktop->waitUntilGone(SaveAsTitle, 10s, X11Desktop::Match::Whole));
    EXPECT_EQ(m_desktop->title(window), "locked.step" + MainTitle);
}

TEST_F(MirocleProgramTest, SaveAsWritesACopyOfTheModelAndTakesTheNameOnlyOnceItIsWritten)
{
    const fs::path readOnly = copyOfSample("locked.step", ReadOnly);
    const fs::path vanishing = copyOfSample("vanishing.step");
    const fs::path copy = m_files / "copy.step";
    const fs::path lost = m_files / "lost.step";

    ViewerProcess& program = launch({});
    const ::Window window = m_desktop->waitForWindow(StartTitle, 60s);
    ASSERT_NE(window, 0u);
    openThroughShell(readOnly);
    ASSERT_NE(waitForModelWindow("locked.step"), 0u);
    saveAs(window, copy);
    ASSERT_NE(waitForModelWindow("copy.step"), 0u);
    EXPECT_TRUE(readFile(copy) == readFile(readOnly)) << "the new name is no copy of the model, byte for byte";

    // The opened file is gone from the disk: no copy can be made, so the name stays.
    openThroughShell(vanishing);
    ASSERT_NE(waitForModelWindow("vanishing.step"), 0u);
    fs::remove(vanishing);
    saveAs(window, lost);
    const ::Window message = m_desktop->waitForWindow(MessageTitle, 20s, X11Desktop::Match::Whole);
    ASSERT_NE(message, 0u) << "no message about the failed save; " << titles();
    m_desktop->focus(message);
    m_desktop->typeKey(XK_Return);
    ASSERT_TRUE(m_desktop->waitUntilGone(MessageTitle, 10s, X11Desktop::Match::Whole));
    EXPECT_EQ(m_desktop->title(window), "vanishing.step" + MainTitle);
    EXPECT_FALSE(fs::exists(lost));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_files), fs::directory_iterator()), 2)
        << "a half-written file was left behind";

    // File > Exit: the recent-file list kept holds the copy and never the name that failed.
    pointAt(window);
    pressMenu(XK_f, {XK_x});
    ASSERT_TRUE(program.waitForExit(20s).has_value());
    const std::vector<std::string> recent = recentFiles();
    EXPECT_NE(std::find(recent.begin(), recent.end(), copy.string()), recent.end());
    EXPECT_EQ(std::find(recent.begin(), recent.end(), lost.string()), recent.end());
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

TEST_F(MirocleProgramTest, FilesDroppedOnTheStartPageAViewTheTabsOrThePaneOpen)
{
    // Where each file is dropped, given the main window's and the active view's rectangles
    // (relative to the main window); the start page fills the main window's middle.
    struct Rectangle {
        int x, y, width, height;
    };
    struct Drop {
        const char* where;
        const char* file;
        std::function<std::pair<int, int>(const Rectangle& main, const Rectangle& view)> point;
    };
    const Drop drops[] = {
        {"the start page", "first.obj", [](const Rectangle& main, const Rectangle&) {
             return std::make_pair(main.width / 2, main.height / 2);
         }},
        {"a model's view", "second.obj", [](const Rectangle&, const Rectangle& view) {
             return std::make_pair(view.x + view.width / 2, view.y + view.height / 2);
         }},
        {"the tab strip beside the tabs", "third.obj", [](const Rectangle&, const Rectangle& view) {
             return std::make_pair(view.x + view.width * 3 / 4, view.y - 8);
         }},
        {"the output pane's list", "fourth.obj", [](const Rectangle&, const Rectangle& view) {
             return std::make_pair(view.x + view.width / 2, view.y + view.height + 40);
         }},
    };
    const ::Window window = startViewer();
    ASSERT_NE(window, 0u);
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.where);
        const fs::path file = m_files / drop.file;
        writeFile(file, CubeObj);
        Rectangle main{}, view{};
        m_desktop->geometry(window, main.x, main.y, main.width, main.height);
        if (const ::Window active = m_desktop->largestChildWindow(window, 100)) {
            m_desktop->geometry(active, view.x, view.y, view.width, view.height);
            view.x -= main.x;
            view.y -= main.y;
        }
        const auto [x, y] = drop.point(main, view);
        const std::unique_ptr<ViewerProcess> source = dragFiles({file}, window, x, y);
        EXPECT_EQ(waitForModelWindow(drop.file), window) << titles();
    }
}

TEST_F(MirocleProgramTest, EveryModelFileOpensWithTheProgramAfterRegistration)
{
    // Both flavours where a format has two; minimal files that the system's database tells
    // apart by their beginnings as it would real ones.
    const std::string binaryStl = std::string(80, ' ') + std::string("\1\0\0\0", 4) + std::string(50, '\0');
    const std::string binaryFbx = std::string("Kaydara FBX Binary  \0\x1a\0", 23) + std::string("\xe8\x1c\0\0", 4)
        + std::string(13, '\0');
    const std::string asciiFbx = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\n";
    const std::string asciiDxf = "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
    const std::string binaryDxf = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string("\0EOF\0", 5);
    const std::string iges = std::string(72, ' ') + "S0000001\n" + std::string(72, ' ') + "G0000001\n";
    const std::pair<const char*, std::string> samples[] = {
        {"part.step", readFile(sampleFolder() / "bracket.step")},
        {"part.stp", readFile(sampleFolder() / "bracket.step")},
        {"part.iges", iges},
        {"part.igs", iges},
        {"text.fbx", asciiFbx},
        {"binary.fbx", binaryFbx},
        {"text.dxf", asciiDxf},
        {"binary.dxf", binaryDxf},
        {"text.stl", TriangleStl},
        {"binary.stl", binaryStl},
        {"text.sta", TriangleStl},
        {"binary.sta", binaryStl},
        {"scene.3ds", std::string("MM\6\0\0\0", 6)},
        {"cube.obj", CubeObj},
        {"model.md2", std::string("IDP2\10\0\0\0", 8) + std::string(60, '\0')},
        {"model.mdl", std::string("IDPO\6\0\0\0", 8) + std::string(76, '\0')},
        {"text.x", "xof 0303txt 0032\n"},
        {"binary.x", "xof 0303bin 0032"},
    };
    const auto firstLine = [](const std::string& text) { return text.substr(0, text.find('\n')); };
    const auto contentType = [&](const fs::path& file) {
        const std::string info = runTool(*m_user, {"gio", "info", "-a", "standard::content-type", file.string()}).output;
        const std::string key = "standard::content-type: ";
        const size_t at = info.find(key);
        return at == std::string::npos ? std::string() : firstLine(info.substr(at + key.size()));
    };
    const auto defaultFor = [&](const std::string& type) {
        return firstLine(runTool(*m_user, {"xdg-mime", "query", "default", type}).output);
    };

    ASSERT_NE(startViewer(), 0u);
    const fs::path entry = m_user->dataHome() / "applications" / DesktopEntry;
    const ToolRun validation = runTool(*m_user, {"desktop-file-validate", entry.string()});
    EXPECT_EQ(validation.exitCode, 0) << validation.output;
    EXPECT_EQ(validation.output, "");
    std::string listed;
    std::istringstream lines(readFile(entry));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("MimeType=", 0) == 0)
            listed = ";" + line.substr(9);

    // The databases are brought up to date in the background: wait until they know the types.
    for (const auto& [name, content] : samples)
        writeFile(m_files / name, content);
    for (int attempt = 0; attempt < 100 && (contentType(m_files / "part.step") != "application/x-step-document"
                                            || defaultFor("application/x-step-document") != DesktopEntry);
         ++attempt)
        settle(300ms);
    for (const auto& [name, content] : samples) {
        SCOPED_TRACE(name);
        const std::string path = (m_files / name).string();
        // The desktop's own way, and the command line's way on such a desktop.
        const std::string types[] = {
            contentType(path),
            firstLine(runTool(*m_user, {"env", "XDG_CURRENT_DESKTOP=GNOME", "xdg-mime", "query", "filetype", path}).output)};
        for (const std::string& type : types) {
            EXPECT_NE(listed.find(";" + type + ";"), std::string::npos) << type << " is not in" << listed;
            EXPECT_EQ(defaultFor(type), DesktopEntry) << type;
        }
    }
}

TEST_F(MirocleProgramTest, PrintSetupChoosesThePrinterAndPaperThatPrintingAndThePreviewUse)
{
    PrivatePrintServer printers({"Alpha", "Beta"});
    ASSERT_TRUE(printers.running()) << printers.log();
    m_user->setVariable("CUPS_SERVER", printers.address());
    const ModelWindow opened = openSamplePart();
    ASSERT_NE(opened.main, 0u);
    ASSERT_NE(opened.view, 0u);
    // The size of the white page that the preview shows.
    const auto previewPage = [&] {
        pointAt(opened.main);
        pressMenu(XK_f, {XK_v});
        const ::Window preview = m_desktop->waitForWindow("Print Preview", 30s);
        EXPECT_NE(preview, 0u) << titles();
        settle(1500ms);
        const WindowPicture picture = m_desktop->grab(preview);
        m_desktop->askToClose(preview);
        EXPECT_TRUE(m_desktop->waitUntilGone("Print Preview", 10s));
        const auto isPaper = [&](int x, int y) { return picture.at(x, y) == 0xffffff; };
        // The page's rows first (the toolbar's white fields lie apart, above it), then its
        // columns within those rows.
        std::vector<int> perRow(picture.height), perColumn(picture.width);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                perRow[y] += isPaper(x, y);
        const auto [top, bottom] = longestRun(perRow);
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < picture.width; ++x)
                perColumn[x] += isPaper(x, y);
        const auto [left, right] = longestRun(perColumn);
        return std::make_pair(right - left + 1, bottom - top + 1);
    };
    const auto [portraitWidth, portraitHeight] = previewPage();
    EXPECT_LT(portraitWidth, portraitHeight) << "the default paper is upright";

    // File > Print Setup...: the second printer, landscape paper.
    pointAt(opened.main);
    pressMenu(XK_f, {XK_r});
    const ::Window setup = m_desktop->waitForWindow("Print Setup", 30s, X11Desktop::Match::Whole);
    ASSERT_NE(setup, 0u) << titles();
    m_desktop->focus(setup);
    m_desktop->typeKey(XK_Down); // the printer list has the keyboard: Alpha, then Beta
    m_desktop->typeKey(XK_l, {XK_Alt_L});
    settle(300ms); // a button's access key clicks it a moment later, as a press would
    m_desktop->typeKey(XK_Return);
    ASSERT_TRUE(m_desktop->waitUntilGone("Print Setup", 10s, X11Desktop::Match::Whole));

    // Printing offers that printer and prints there on that paper.
    pointAt(opened.main);
    m_desktop->typeKey(XK_p, {XK_Control_L});
    const ::Window print = m_desktop->waitForWindow("Print", 30s, X11Desktop::Match::Whole);
    ASSERT_NE(print, 0u) << titles();
    m_desktop->focus(print);
    m_desktop->typeKey(XK_Return);
    for (int attempt = 0; attempt < 300 && !fs::exists(printers.printedFile("Beta")); ++attempt)
        settle(100ms);
    ASSERT_TRUE(fs::exists(printers.printedFile("Beta"))) << printers.log();
    EXPECT_FALSE(fs::exists(printers.printedFile("Alpha")));
    const std::string document = readFile(printers.printedFile("Beta"));
    const size_t box = document.find("/MediaBox [");
    ASSERT_NE(box, std::string::npos);
    std::istringstream numbers(document.substr(box + 11));
    double left = 0, bottom = 0, right = 0, top = 0;
    numbers >> left >> bottom >> right >> top;
    EXPECT_GT(right - left, top - bottom) << "the printed page is not landscape";

    const auto [landscapeWidth, landscapeHeight] = previewPage();
    EXPECT_GT(landscapeWidth, landscapeHeight) << "the preview does not show the paper set up";
}

TEST_F(MirocleProgramTest, TerminationSignalsEndTheProgramInOrderKeepingItsSettings)
{
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        fs::remove(m_user->profile());
        const fs::path file = m_files / (std::to_string(signalNumber) + ".obj");
        writeFile(file, CubeObj);
        ViewerProcess& program = launch({});
        ASSERT_NE(m_desktop->waitForWindow(StartTitle, 60s), 0u);
        openThroughShell(file);
        ASSERT_NE(waitForModelWindow(file.filename().string()), 0u);

        program.sendSignal(signalNumber);
        const std::optional<int> exitCode = program.waitForExit(30s);
        ASSERT_TRUE(exitCode.has_value()) << "the program did not end";
        EXPECT_EQ(*exitCode, 0);
        EXPECT_EQ(recentFiles(), std::vector<std::string>{file.string()});
        EXPECT_NE(m_user->profileValue("Workspace", "Frame\\Geometry"), "") << "no workspace kept";
        EXPECT_FALSE(fs::exists(m_user->runtimeDir() / ShellSocket)) << "the socket file stayed";
    }
}

TEST_F(MirocleProgramTest, WhatIsNotARegularFileIsRefusedWithTheMessageAndNothingWaitsOnIt)
{
    const fs::path fifo = m_files / "pipe.stl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path device = m_files / "zero.stl";
    fs::create_symlink("/dev/zero", device);
    const fs::path folder = m_files / "folder.step";
    fs::create_directory(folder);
    const fs::path socketFile = m_files / "socket.obj";
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketFile.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listening, 1), 0);

    const ::Window window = startViewer();
    ASSERT_NE(window, 0u);
    // The pipe first: an open that waited for a writer would leave the window frozen.
    for (const fs::path& file : {fifo, device, folder, socketFile}) {
        SCOPED_TRACE(file.filename().string());
        openThroughShell(file);
        const ::Window message = m_desktop->waitForWindow(MessageTitle, 20s, X11Desktop::Match::Whole);
        ASSERT_NE(message, 0u) << "no message; " << titles();
        m_desktop->focus(message);
        m_desktop->typeKey(XK_Return);
        ASSERT_TRUE(m_desktop->waitUntilGone(MessageTitle, 10s, X11Desktop::Match::Whole));
        EXPECT_EQ(m_desktop->title(window), StartTitle) << "a window opened";
    }
    close(listening);
    // Nobody holds the pipe open for reading.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_EQ(writer, -1);
    if (writer >= 0)
        close(writer);
    const fs::path cube = m_files / "cube.obj";
    writeFile(cube, CubeObj);
    openThroughShell(cube);
    EXPECT_EQ(waitForModelWindow("cube.obj"), window);
}

TEST_F(MirocleProgramTest, ARequestArrivingWhileModelsLoadIsTakenAtOnceByTheRunningProgram)
{
    // A dense grid of quads: each takes the program a while to read and draw.
    const fs::path grid = m_files / "grid.obj";
    {
        std::ofstream out(grid);
        constexpr int Side = 300;
        for (int i = 0; i < Side; ++i)
            for (int j = 0; j < Side; ++j)
                out << "v " << i << ' ' << j << ' ' << (i * j) % 7 << '\n';
        for (int i = 0; i + 1 < Side; ++i)
            for (int j = 0; j + 1 < Side; ++j) {
                const int corner = i * Side + j + 1;
                out << "f " << corner << ' ' << corner + 1 << ' ' << corner + Side + 1 << ' ' << corner + Side << '\n';
            }
    }
    std::vector<std::string> slowFiles;
    for (int copy = 1; copy <= 5; ++copy) {
        const fs::path name = m_files / ("grid" + std::to_string(copy) + ".obj");
        fs::create_symlink(grid, name);
        slowFiles.push_back(name.string());
    }
    const fs::path cube = m_files / "cube.obj";
    writeFile(cube, CubeObj);

    const ::Window window = startViewer();
    ASSERT_NE(window, 0u);
    ViewerProcess slow(*m_user, shellOpenCommand(slowFiles));
    ASSERT_TRUE(slow.waitForExit(30s).has_value()) << "the first request was not taken";
    // While those load, another file from the desktop: the running program takes it.
    ViewerProcess next(*m_user, shellOpenCommand({cube.string()}));
    const std::optional<int> handedOver = next.waitForExit(30s);
    ASSERT_TRUE(handedOver.has_value()) << "the second request was not taken: it started a program of its own";
    EXPECT_EQ(*handedOver, 0);
    EXPECT_EQ(waitForModelWindow("cube.obj"), window);
    EXPECT_EQ(m_desktop->windowsTitled(MainTitle).size(), 1u) << titles();
}
