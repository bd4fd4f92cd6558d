/*
 * Exercises the main frame's services with real documents, views and native windows: moving a view
 * into a new tab group, closing a group's last window, the active tab's close button, saving and
 * restoring the workspace, the status bar command, and key tables that follow the active
 * document's type. Each test opens files the fixture makes through the application object, lets
 * the event loop run, then checks the frame's state. parentOnServer asks the X server directly, so
 * it sees a window's native parent apart from Qt's widget tree.
 */
#include "FrameworkTestSupport.h"

#include "framework/bars/KeyboardManager.h"
#include "framework/core/CommandIds.h"
#include "framework/core/CommandState.h"
#include "framework/core/Profile.h"
#include "framework/core/Resources.h"
#include "framework/document/DocumentArea.h"
#include "framework/frame/FrameStatusBar.h"
#include "framework/tabs/DocumentTabGroups.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>

#include <X11/Xlib.h>

using namespace fwtest;

namespace {

// The frame services inside the main frame, with real documents, frames and views.
class MainFrameServicesTest : public FrameworkTest {
protected:
    desk::DocumentTabGroups* groups() const { return frame->documentArea()->tabGroups(); }

    // The X server's parent of a native window.
    static Window parentOnServer(Window window)
    {
        // Opens its own connection to the default display and closes it before returning.
        Display* display = XOpenDisplay(nullptr);
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        // XQueryTree allocates the child list, which must be released with XFree; only the parent
        // is used.
        XQueryTree(display, window, &root, &parent, &children, &count);
        if (children)
            XFree(children);
        XCloseDisplay(display);
        return parent;
    }
};

TEST_F(MainFrameServicesTest, AViewMovedToAnotherGroupKeepsItsWindowAndGoesOnDrawing)
{
    desk::Document* first = app->openDocumentFile(makeFile("first.alpha"));
    desk::Document* second = app->openDocumentFile(makeFile("second.alpha"));
    ASSERT_TRUE(first && second);
    TestView* view = viewOf(second);
    // The native id and its parent on the server are taken before the move, to be compared after
    // it.
    const hosted::WindowId id = view->windowId();
    const Window parent = parentOnServer(id);

    // Splits the area vertically and moves the second view's frame into the new group.
    ASSERT_TRUE(groups()->newGroup(desk::DocumentTabGroups::Arrangement::Vertical, view->frame()));
    // Lets the queued reparenting and resize events run before anything is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(groups()->groupCount(), 2);
    EXPECT_EQ(view->windowId(), id);
    // winId must still give the same id, so the native window was not recreated for the move.
    EXPECT_EQ(view->winId(), id);
    EXPECT_EQ(parentOnServer(id), parent);
    EXPECT_EQ(frame->activeDocument(), second);
    // Both groups show their window: the view got the new, narrower size and draws.
    EXPECT_TRUE(viewOf(first)->isVisible());
    EXPECT_TRUE(view->isVisible());
    const int draws = view->draws;
    // The frame's width in device pixels, the unit lastWidth is compared in; a 1200-pixel frame at
    // ratio 1 gives 1200, so the view must report less than 800.
    const int fullWidth = qRound(frame->width() * view->devicePixelRatioF());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->lastWidth > 0 && view->lastWidth < fullWidth * 2 / 3; }));
    view->update();
    // Asks for a repaint and waits until the draw count grows, so the moved window still paints.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->draws > draws; }));
}

TEST_F(MainFrameServicesTest, ClosingTheLastWindowOfAGroupRemovesTheGroupAndActivatesAnother)
{
    desk::Document* first = app->openDocumentFile(makeFile("first.alpha"));
    desk::Document* second = app->openDocumentFile(makeFile("second.alpha"));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(groups()->newGroup(desk::DocumentTabGroups::Arrangement::Horizontal, viewOf(second)->frame()));
    // Closes the only frame of the second group.
    viewOf(second)->frame()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(groups()->groupCount(), 1);
    EXPECT_EQ(shownFrames().size(), 1);
    EXPECT_EQ(frame->activeDocument(), first);
    EXPECT_EQ(frame->documentArea()->frames().size(), 1);
}

TEST_F(MainFrameServicesTest, TheActiveTabsCloseButtonClosesItsWindow)
{
    desk::TabGroupSettings settings;
    settings.activeTabCloseButton = true;
    groups()->setSettings(settings);
    desk::Document* document = app->openDocumentFile(makeFile("only.alpha"));
    ASSERT_TRUE(document);
    desk::StyledTabBar* bar = groups()->group(0)->tabBar();
    ASSERT_EQ(bar->count(), 1);
    EXPECT_EQ(bar->tabText(0), "only.alpha");
    // Emits the signal the button would send for tab 0, without clicking it.
    emit bar->tabCloseRequested(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->documentArea()->frames().isEmpty());
    EXPECT_EQ(frame->activeDocument(), nullptr);
}

TEST_F(MainFrameServicesTest, TheFrameSavesItsWorkspaceAtExitAndTheNextFrameTakesItBack)
{
    frame->resize(640, 480);
    // The frame is deleted later; sending the DeferredDelete events now runs that deletion before
    // the profile is read.
    frame->close();   // saves the workspace
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QSettings& profile = app->profile().settings();
    EXPECT_TRUE(profile.contains("Workspace/Frame/Layout"));
    // The application's own values in the same section are left alone.
    app->writeInt("ApplicationLook", 210);
    QPointer<desk::MainFrame> next = new desk::MainFrame;   // deleted when closed
    ASSERT_TRUE(next->loadFrame(FrameResource));
    // The new frame takes its size from the saved layout.
    EXPECT_EQ(next->size(), QSize(640, 480));
    next->close();
    // 216 is only the fallback for a missing key; reading 210 shows that loading and closing the
    // new frame kept the application's value.
    EXPECT_EQ(app->getInt("ApplicationLook", 216), 210);
}

TEST_F(MainFrameServicesTest, TheStatusBarCommandShowsAndHidesTheStatusBar)
{
    // Disabled while the frame has no status bar.
    EXPECT_FALSE(frame->queryCommand(desk::ids::ViewStatusBar).isEnabled());
    auto* bar = new desk::FrameStatusBar(frame);
    frame->setStatusBar(bar);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_TRUE(frame->queryCommand(desk::ids::ViewStatusBar).isEnabled());
    EXPECT_EQ(frame->queryCommand(desk::ids::ViewStatusBar).check(), desk::CommandState::Checked);
    // routeCommand reports that it handled the command; the first call hides the bar, and the
    // check state follows.
    EXPECT_TRUE(frame->routeCommand(desk::ids::ViewStatusBar));
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(frame->queryCommand(desk::ids::ViewStatusBar).check(), desk::CommandState::Unchecked);
    frame->routeCommand(desk::ids::ViewStatusBar);
    EXPECT_TRUE(bar->isVisible());
}

// A frame that makes a keyboard manager while it is created, as the program's frame does.
class KeyedMainFrame : public TestMainFrame {
public:
    bool onCreate() override
    {
        // Made before the base creation runs, with the frame as its parent, as the frame's own
        // creation does.
        new desk::KeyboardManager(this);
        return TestMainFrame::onCreate();
    }
};

TEST_F(MainFrameServicesTest, KeysFollowTheActiveDocumentTypesTableWithTheUsersChanges)
{
    // Beta documents have a table of their own; alpha documents go by the frame's.
    desk::Resources::instance().setAccelerators(FrameResource, {{"Ctrl+K", 40001}});
    desk::Resources::instance().setAccelerators(BetaResource, {{"Ctrl+K", 40002}});
    // The fixture's frame was built before these tables were set, so a new frame is loaded and
    // made the main frame; frame is reassigned so that later uses of it reach the new one.
    frame->close();
    auto* keyed = new KeyedMainFrame;
    ASSERT_TRUE(keyed->loadFrame(FrameResource));
    app->setMainFrame(keyed);
    frame = keyed;
    QList<int> ran;
    // Each command records its id, so the order of the presses can be compared at the end.
    for (int id : {40001, 40002, 40003})
        keyed->onCommand(id, [&ran, id] { ran << id; });
    keyed->show();
    keyed->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(keyed));

    desk::KeyboardManager* keyboard = desk::KeyboardManager::of(keyed);
    ASSERT_NE(keyboard, nullptr);
    // Only the two resources given accelerators have a table, the frame's first.
    EXPECT_EQ(keyboard->tables(), QList<int>({FrameResource, BetaResource}));
    EXPECT_EQ(keyboard->tableName(BetaResource), "Beta");
    const auto pressCtrlK = [keyed] { QTest::keyClick(keyed, Qt::Key_K, Qt::ControlModifier); };
    pressCtrlK();   // no document window: the frame's
    desk::Document* alpha = app->openDocumentFile(makeFile("a.alpha"));
    ASSERT_TRUE(alpha);
    // Alpha view active: the frame's table, so 40001.
    pressCtrlK();
    ASSERT_TRUE(app->openDocumentFile(makeFile("b.beta")));
    // Beta view active: its own table, so 40002.
    pressCtrlK();
    // A key given to another command in the beta table leaves the frame's table alone.
    ASSERT_TRUE(keyboard->assign(BetaResource, 40003, QKeySequence("Ctrl+K")));
    // The beta table now sends Ctrl+K to 40003.
    pressCtrlK();
    viewOf(alpha)->frame()->activateFrame();
    // Back on the alpha view: still 40001, so the assignment changed the beta table only.
    pressCtrlK();
    // One entry per press in order: no document, alpha, beta, beta after the assignment, alpha
    // again.
    EXPECT_EQ(ran, QList<int>({40001, 40001, 40002, 40003, 40001}));
}

} // namespace
