// The program's document tabs as a user drives them: clicks, the tab menu and drags on the tab
// strips of a running program with three models open, and what each tab group then shows,
// read back from the screen.

// GoogleTest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "ModelPicture.h"
#include "PrivateXServer.h"
#include "ViewerProcess.h"
#include "X11Desktop.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string AppTitle = " - Tolvane Viewer";
// The models, opened in this order after the start page.
const std::string ModelNames[] = {"bracket.step", "cube.obj", "tetrahedron.stl"};

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Area& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// A tab found on the screen: its left and right edge, and the row it was found on.
struct Tab {
    int left = 0;
    int right = 0;
    int row = 0;

    int middle() const { return (left + right) / 2; }
    // Where a click hits it: above the row, at the height of its title.
    int clickRow() const { return row - 8; }
};

// Stretches of one colour along a row of pixels, at least minimum pixels long: the tabs of a
// strip, since each tab is filled with a colour of its own (lines, slanted edges and antialiased
// pixels between them are shorter).
std::vector<std::pair<int, int>> colourRuns(const WindowPicture& row, int minimum)
{
    std::vector<std::pair<int, int>> runs;
    int start = 0;
    for (int x = 1; x <= row.width; ++x) {
        if (x < row.width && row.at(x, 0) == row.at(start, 0))
            continue;
        if (x - start >= minimum)
            runs.push_back({start, x - 1});
        start = x;
    }
    return runs;
}

// A model view drawn whole at its present size: the model on the render view's background, and
// the background all round it.
bool drawnWhole(const ModelPicture& picture)
{
    return picture.backgroundPixels() > picture.pixelCount() / 10
           && picture.modelPixels() > picture.pixelCount() / 100 && picture.edgeBackgroundShare() > 0.5;
}

// The part of a tab's picture where its title stands, away from its edges and its close button.
WindowPicture titleBand(const WindowPicture& tab)
{
    WindowPicture band;
    const int top = tab.height / 4;
    const int left = tab.width / 8;
    band.width = tab.width * 5 / 8 - left;
    band.height = tab.height * 3 / 4 - top;
    for (int y = 0; y < band.height; ++y)
        for (int x = 0; x < band.width; ++x)
            band.pixels.push_back(tab.at(left + x, top + y));
    return band;
}

// Title text: dark on any of the tabs' fill colours (which follow a tab's place in its strip).
bool isInk(std::uint32_t pixel)
{
    return ((pixel >> 16 & 0xff) + (pixel >> 8 & 0xff) + (pixel & 0xff)) / 3 < 96;
}

double inkShare(const WindowPicture& picture)
{
    const auto ink = std::count_if(picture.pixels.begin(), picture.pixels.end(), isInk);
    return picture.pixels.empty() ? 0 : double(ink) / picture.pixels.size();
}

// The share of a small picture's pixels that a larger one holds alike as ink or not, at the
// best place.
double bestInkMatch(const WindowPicture& small, const WindowPicture& large)
{
    double best = 0;
    for (int top = 0; top + small.height <= large.height; ++top)
        for (int left = 0; left + small.width <= large.width; ++left) {
            int equal = 0;
            for (int y = 0; y < small.height; ++y)
                for (int x = 0; x < small.width; ++x)
                    equal += isInk(small.at(x, y)) == isInk(large.at(left + x, top + y));
            best = std::max(best, double(equal) / small.pixels.size());
        }
    return best;
}

} // namespace

class MirocleDocumentTabsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.running()) << "Xvfb did not start";
        m_desktop = std::make_unique<X11Desktop>();
        ASSERT_TRUE(m_desktop->connected());
        std::string pattern = (fs::temp_directory_path() / "mirocle-tabs-XXXXXX").string();
        m_home = mkdtemp(pattern.data());
        m_user = std::make_unique<ViewerUser>(m_home);
        // The desktop's command with no program running: the program starts and opens the three
        // models one after another, each as the active tab.
        m_program = std::make_unique<ViewerProcess>(
            *m_user, std::vector<std::string>{mirocleProgram(), "--shell-open",
                                              (sampleFolder() / "bracket.step").string(),
                                              (testModelFolder() / "cube.obj").string(),
                                              (testModelFolder() / "tetrahedron.stl").string()});
        m_main = m_desktop->waitForWindow(ModelNames[2] + AppTitle, 60s);
        ASSERT_NE(m_main, 0u) << titles();
        // Clicking each model's tab shows its view: one native window per model.
        for (int tab = 1; tab <= 3; ++tab) {
            const ::Window shown = m_desktop->largestChildWindow(m_main, 100);
            ASSERT_NE(shown, 0u);
            clickTab(shown, tab, Button1);
            ASSERT_NE(m_desktop->waitForWindow(ModelNames[tab - 1] + AppTitle, 10s, X11Desktop::Match::Whole), 0u)
                << "a left click on tab " << tab << " did not activate it; " << titles();
            // The tab's own view, once the one shown before has gone.
            ::Window view = 0;
            ASSERT_TRUE(waitFor([&] {
                view = m_desktop->largestChildWindow(m_main, 100);
                return view != shown && view != 0 && !m_desktop->isViewable(shown);
            })) << "tab " << tab << " shows no view of its own";
            m_views.push_back(view);
        }
        settle(500ms);
    }

    void TearDown() override
    {
        m_program.reset();
        std::error_code ignored;
        fs::remove_all(m_home, ignored);
    }

    std::string titles() const
    {
        std::string all = "windows:";
        for (const std::string& title : m_desktop->mappedTitles())
            all += " \"" + title + "\"";
        return all;
    }

    Area areaOf(::Window window) const
    {
        Area area;
        m_desktop->geometry(window, area.x, area.y, area.width, area.height);
        return area;
    }

    // The tabs of the group whose current view is given, left to right, followed by the strip's
    // empty rest: found on the first row above the view that crosses the tabs, below their titles.
    std::vector<Tab> tabsAbove(::Window view) const
    {
        const Area area = areaOf(view);
        for (int row = area.y - 1; row > area.y - 12; --row) {
            const auto runs = colourRuns(m_desktop->grabArea(area.x, row, area.width, 1), 6);
            if (runs.size() < 2)
                continue;
            std::vector<Tab> tabs;
            for (const auto& [first, last] : runs)
                tabs.push_back({area.x + first, area.x + last, row});
            return tabs;
        }
        return {};
    }

    void clickTab(::Window view, int index, unsigned button) const
    {
        // The strip may still be on its way to the screen.
        std::vector<Tab> tabs;
        ASSERT_TRUE(waitFor([&] {
            tabs = tabsAbove(view);
            return tabs.size() > static_cast<size_t>(index);
        })) << "tab " << index << " not found";
        m_desktop->moveMouseTo(tabs[index].middle(), tabs[index].clickRow());
        settle(100ms);
        m_desktop->pressButton(button);
        m_desktop->releaseButton(button);
    }

    // Right-clicks a tab and waits for its menu; 0 when none came.
    ::Window openTabMenu(::Window view, int index) const
    {
        const std::vector<::Window> before = m_desktop->popupWindows();
        clickTab(view, index, Button3);
        return m_desktop->waitForNewPopup(before, 5s);
    }

    void chooseFromTabMenu(::Window view, int index, unsigned long key) const
    {
        ASSERT_NE(openTabMenu(view, index), 0u) << "no tab menu";
        settle(200ms);
        m_desktop->typeKey(key);
    }

    // Whether the view shows, at the place given, its model drawn at that size, within a while.
    ::testing::AssertionResult showsModelAt(::Window view, const Area& place) const
    {
        const auto end = std::chrono::steady_clock::now() + 5s;
        std::string seen;
        do {
            const Area area = areaOf(view);
            const ModelPicture picture(m_desktop->grabArea(place.x, place.y, place.width, place.height));
            const bool onTop = m_desktop->windowAt(place.x + place.width / 2, place.y + place.height / 2) == view;
            if (m_desktop->isViewable(view) && onTop && area == place && drawnWhole(picture))
                return ::testing::AssertionSuccess();
            seen = std::string(m_desktop->isViewable(view) ? "shown" : "hidden") + (onTop ? ", on top," : "")
                   + " at " + std::to_string(area.x) + "," + std::to_string(area.y) + " "
                   + std::to_string(area.width) + "x" + std::to_string(area.height);
            settle(100ms);
        } while (std::chrono::steady_clock::now() < end);
        return ::testing::AssertionFailure() << "view " << seen << ", wanted at " << place.x << "," << place.y << " "
                                             << place.width << "x" << place.height << " with its model drawn";
    }

    // Moves the tetrahedron (the last tab) into a new group to the right of the first.
    void splitOffTheTetrahedron()
    {
        chooseFromTabMenu(tetrahedron(), 3, XK_v);   // New Vertical Tab Group
        ASSERT_TRUE(waitFor([&] { return areaOf(tetrahedron()).x > areaOf(cube()).x + areaOf(cube()).width; }))
            << "no second group";
        settle(500ms);
    }

    static bool waitFor(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            settle(100ms);
        }
        return true;
    }

    ::Window bracket() const { return m_views[0]; }
    ::Window cube() const { return m_views[1]; }
    ::Window tetrahedron() const { return m_views[2]; }

    PrivateXServer m_server;
    std::unique_ptr<X11Desktop> m_desktop;
    fs::path m_home;
    std::unique_ptr<ViewerUser> m_user;
    std::unique_ptr<ViewerProcess> m_program;
    ::Window m_main = 0;
    std::vector<::Window> m_views;   // bracket, cube, tetrahedron
};

TEST_F(MirocleDocumentTabsTest, MoveToNextTabGroupShowsTheModelInItsNewGroupAtOnce)
{
    splitOffTheTetrahedron();
    // The cube, current in the first group, goes to the second, where the tetrahedron is current.
    const Area firstGroup = areaOf(cube());
    const Area secondGroup = areaOf(tetrahedron());
    chooseFromTabMenu(cube(), 2, XK_x);   // Move to Next Tab Group

    EXPECT_TRUE(showsModelAt(cube(), secondGroup));
    EXPECT_TRUE(showsModelAt(bracket(), firstGroup));
    EXPECT_FALSE(m_desktop->isViewable(tetrahedron()));
    EXPECT_EQ(m_desktop->windowsTitled("cube.obj" + AppTitle, X11Desktop::Match::Whole).size(), 1u) << titles();
}

TEST_F(MirocleDocumentTabsTest, TabDraggedOntoTheOtherGroupsStripShowsItsTitleAndMovesItsModelThere)
{
    splitOffTheTetrahedron();
    const Area firstGroup = areaOf(cube());
    const Area secondGroup = areaOf(tetrahedron());
    const std::vector<Tab> source = tabsAbove(cube());
    const std::vector<Tab> target = tabsAbove(tetrahedron());
    ASSERT_GE(source.size(), 3u);
    ASSERT_GE(target.size(), 2u);

    // The bracket's tab, between two others, is taken (which makes it current) ...
    const Tab dragged = source[1];
    const std::vector<::Window> before = m_desktop->popupWindows();
    m_desktop->moveMouseTo(dragged.middle(), dragged.clickRow());
    settle(200ms);
    m_desktop->pressButton(Button1);
    settle(300ms);
    const WindowPicture strip =
        m_desktop->grabArea(dragged.left - 20, dragged.row - 30, dragged.right - dragged.left + 41, 33);
    // ... and pulled along its strip and out of it towards the other group, well past the
    // distance that starts a drag, in small steps as a hand would, until the drag's picture
    // follows the pointer.
    int x = dragged.middle();
    int y = dragged.clickRow();
    ::Window image = 0;
    for (int step = 1; step <= 20 && !image; ++step) {
        x += 8;
        y += step > 4 ? 8 : 0;
        m_desktop->moveMouseTo(x, y);
        image = m_desktop->waitForNewPopup(before, 100ms);
    }
    ASSERT_NE(image, 0u) << "the drag did not start";
    // Over the other group's strip, beside its tab.
    const int endX = target[1].middle();
    const int endY = target[1].clickRow();
    for (int step = 1; step <= 10; ++step) {
        m_desktop->moveMouseTo(x + (endX - x) * step / 10, y + (endY - y) * step / 10);
        settle(40ms);
    }
    settle(300ms);
    // The picture that follows the pointer shows the tab's title as the strip showed it.
    const WindowPicture title = titleBand(m_desktop->grab(image));
    EXPECT_GT(inkShare(title), 0.05) << "the dragged tab shows no title";
    EXPECT_GT(bestInkMatch(title, strip), 0.97) << "the dragged tab's title looks unlike its tab's";
    m_desktop->releaseButton(Button1);

    EXPECT_TRUE(showsModelAt(bracket(), secondGroup));
    EXPECT_TRUE(showsModelAt(cube(), firstGroup));
    EXPECT_FALSE(m_desktop->isViewable(tetrahedron()));
    EXPECT_EQ(m_desktop->windowsTitled("bracket.step" + AppTitle, X11Desktop::Match::Whole).size(), 1u) << titles();
}

TEST_F(MirocleDocumentTabsTest, RightClickOnAnotherTabOpensItsMenuAndLeavesTheCurrentTabActive)
{
    // The tetrahedron, opened last, is current; the bracket's tab is right-clicked.
    const Area main = areaOf(m_main);
    const Area view = areaOf(tetrahedron());
    const auto menuBar = [&] {
        return ModelPicture(m_desktop->grabArea(main.x, main.y, main.width, view.y - main.y - 30));
    };
    const ModelPicture menuBarBefore = menuBar();
    ASSERT_NE(openTabMenu(tetrahedron(), 1), 0u) << "no tab menu";
    settle(300ms);
    EXPECT_EQ(m_desktop->windowsTitled("tetrahedron.stl" + AppTitle, X11Desktop::Match::Whole).size(), 1u)
        << titles();
    EXPECT_TRUE(m_desktop->isViewable(tetrahedron()));
    EXPECT_FALSE(m_desktop->isViewable(bracket()));
    EXPECT_EQ(menuBar().differingPixels(menuBarBefore), 0) << "the menu bar changed";
    m_desktop->typeKey(XK_Escape);
    settle(300ms);

    // File > Close closes the current document, not the one whose tab was right-clicked.
    m_desktop->focus(m_main);
    m_desktop->typeKey(XK_f, {XK_Alt_L});
    settle(400ms);
    m_desktop->typeKey(XK_c);
    EXPECT_TRUE(waitFor([&] { return !m_desktop->exists(tetrahedron()); })) << "the current document stayed";
    EXPECT_TRUE(m_desktop->exists(bracket()));

    // The tab menu's Close closes the document of its own tab (the cube is current now).
    ASSERT_TRUE(waitFor([&] { return m_desktop->isViewable(cube()); }));
    settle(300ms);
    chooseFromTabMenu(cube(), 1, XK_c);
    EXPECT_TRUE(waitFor([&] { return !m_desktop->exists(bracket()); })) << "the right-clicked document stayed";
    EXPECT_TRUE(m_desktop->isViewable(cube()));

    // A left click activates its tab.
    settle(300ms);
    clickTab(cube(), 0, Button1);
    EXPECT_NE(m_desktop->waitForWindow("Start" + AppTitle, 10s, X11Desktop::Match::Whole), 0u) << titles();
}
