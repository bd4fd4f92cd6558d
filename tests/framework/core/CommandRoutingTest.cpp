/*
 * Checks how the frame passes a command id along its route (view, document, child frame, main
 * frame, then the application) and runs only the first handler found there. It also checks how
 * update handlers on that route set the state that menu items, toolbar buttons, radio marks and
 * keyboard accelerators follow. A command target that holds the keyboard focus inside the frame is
 * checked to join the front of the route, and one outside the frame is not. The fixture opens one
 * document per test and keeps its view, document and child frame. bind() makes a handler that
 * records the target's name in `ran`, and menuAction() finds a menu bar item by its command id.
 */
#include "FrameworkTestSupport.h"

#include "framework/core/CommandIds.h"
#include "framework/core/CommandState.h"
#include "framework/core/Resources.h"
#include "framework/widgets/ListBox.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QStatusBar>
#include <QToolBar>

using namespace fwtest;

namespace {

// A list that takes commands itself while it has the keyboard focus, as a pane's list does.
class CommandList : public desk::ListBox, public desk::CommandTarget {
public:
    explicit CommandList(QWidget* parent = nullptr) : desk::ListBox(Options{}, parent)
    {
        onCommand(desk::ids::EditCopy, [this] { ran.push_back("list copy"); });
        onCommand(desk::ids::EditClear, [this] { ran.push_back("list clear"); });
        // Clear is enabled only while the list holds a line, so a test can tell whether this
        // handler decided: an empty list gives disabled, and one added line gives enabled.
        onUpdate(desk::ids::EditClear, [this](desk::CommandState& state) { state.enable(count() > 0); });
    }
    // Names of the commands this list ran, kept apart from the fixture's `ran` so a test can tell
    // the list's handlers from the view's.
    std::vector<std::string> ran;
};

class CommandRoutingTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // The cast relies on the opened document being a TestDocument. A null result stays null
        // through the cast, so the assertion still stops the test when nothing opened.
        document = static_cast<TestDocument*>(app->openDocumentFile(makeFile("routed.alpha")));
        ASSERT_TRUE(document);
        view = viewOf(document);
        child = static_cast<TestChildFrame*>(view->frame());
    }

    // Binds a handler that records which target ran the command.
    template <class Target>
    void bind(Target* target, int id, const std::string& name)
    {
        // The name is captured by value because the handler outlives this call and the argument
        // may be a temporary; `this` lets every bound handler append to the same fixture list.
        target->onCommand(id, [this, name] { ran.push_back(name); });
    }

    QAction* menuAction(int id) const
    {
        // findChildren searches recursively, so items owned by menus below the bar are found too;
        // the first item with the id wins, and null means none.
        for (QAction* action : frame->menuBar()->findChildren<QAction*>()) {
            if (desk::Resources::commandIdOf(action) == id)
                return action;
        }
        return nullptr;
    }

    TestDocument* document = nullptr;
    TestView* view = nullptr;
    TestChildFrame* child = nullptr;
    std::vector<std::string> ran;
};

TEST_F(CommandRoutingTest, ACommandGoesToTheFirstHandlerOnTheRoute)
{
    const std::vector<std::string> order{"view", "document", "child frame", "main frame", "app"};
    // Case n binds the targets from position n on; the one at n must run.
    for (std::size_t first = 0; first < order.size(); ++first) {
        // Bindings stay in place from one case to the next, so each case takes its own id. For
        // example, first = 2 uses 40002, bound on the child frame, main frame and app only, and
        // just "child frame" may run.
        const int id = 40000 + int(first);
        if (first <= 0) bind(view, id, "view");
        if (first <= 1) bind(document, id, "document");
        if (first <= 2) bind(child, id, "child frame");
        if (first <= 3) bind(mainFrame(), id, "main frame");
        // The application is bound in every case, so each id has at least one handler at the end
        // of the route.
        bind(app.get(), id, "app");
        ran.clear();
        // routeCommand returns true when a handler ran; the streamed name labels which case
        // failed.
        EXPECT_TRUE(frame->routeCommand(id)) << order[first];
        EXPECT_EQ(ran, std::vector<std::string>{order[first]});
    }
}

TEST_F(CommandRoutingTest, ACommandNothingHandlesIsDisabledAndDoesNothing)
{
    EXPECT_FALSE(frame->queryCommand(40100).isEnabled());
    EXPECT_FALSE(frame->routeCommand(40100));
    // FileNew has no handler in this setup, while FileSave is enabled without any binding by the
    // test.
    EXPECT_FALSE(frame->queryCommand(desk::ids::FileNew).isEnabled());
    EXPECT_TRUE(frame->queryCommand(desk::ids::FileSave).isEnabled()); // the document's own
}

TEST_F(CommandRoutingTest, TheFirstUpdateHandlerOnTheRouteDecides)
{
    bind(view, 40200, "view");
    // The view has a command handler but no update handler, so the main frame's update handler is
    // the first to decide; the app's later `true` never counts.
    mainFrame()->onUpdate(40200, [](desk::CommandState& state) { state.enable(false); });
    app->onUpdate(40200, [](desk::CommandState& state) { state.enable(true); });

    EXPECT_FALSE(frame->queryCommand(40200).isEnabled());
    // A disabled command is not run even though the view, earlier on the route, could handle it.
    EXPECT_FALSE(frame->routeCommand(40200));
    EXPECT_TRUE(ran.empty());

    // The document sits before the main frame, so its handler now decides; it only sets the check
    // mark, and the command comes out enabled and runs.
    document->onUpdate(40200, [](desk::CommandState& state) { state.setCheck(true); });
    const desk::CommandState state = frame->queryCommand(40200);
    EXPECT_TRUE(state.isEnabled());
    EXPECT_EQ(state.check(), desk::CommandState::Checked);
    EXPECT_TRUE(frame->routeCommand(40200));
}

TEST_F(CommandRoutingTest, RangeHandlersReceiveTheIdAndLaterBindingsHideEarlierOnes)
{
    std::vector<int> ids;
    // Both ends of the range are included and the handler gets the id that was routed; 220 lies
    // outside it, so nothing handles it.
    mainFrame()->onCommandRange(205, 219, [&ids](int id) { ids.push_back(id); });
    frame->routeCommand(205);
    frame->routeCommand(219);
    EXPECT_EQ(ids, (std::vector<int>{205, 219}));
    EXPECT_FALSE(frame->queryCommand(220).isEnabled());

    // A derived document's Save replaces the base's.
    bind(document, desk::ids::FileSave, "own save");
    frame->routeCommand(desk::ids::FileSave);
    EXPECT_EQ(ran, std::vector<std::string>{"own save"});
    // An empty savedTo shows the base Save did not run after the bound one.
    EXPECT_TRUE(document->savedTo.isEmpty());
}

TEST_F(CommandRoutingTest, MenuItemsAndToolbarButtonsFollowTheirCommandsState)
{
    QToolBar* toolbar = frame->addToolBar("tools");
    QAction* button = toolbar->addAction("button");
    desk::Resources::setCommandIdOf(button, 40300);
    // updateCommandActions refreshes every action that carries a command id; with no handler for
    // 40300 the button is disabled, and once the app binds the id it is enabled.
    frame->updateCommandActions();
    EXPECT_FALSE(button->isEnabled());
    bind(app.get(), 40300, "app");
    frame->updateCommandActions();
    EXPECT_TRUE(button->isEnabled());

    // The document menu's items: Close is the document's, New Window the frame's.
    QMenu* fileMenu = frame->menuBar()->actions().value(0)->menu();
    ASSERT_TRUE(fileMenu);
    // Emitting aboutToShow runs the menu's update pass just as opening it would.
    emit fileMenu->aboutToShow();
    EXPECT_TRUE(menuAction(desk::ids::FileClose)->isEnabled());
    EXPECT_FALSE(menuAction(desk::ids::FileOpen)->isEnabled()); // nobody binds Open here
    EXPECT_TRUE(menuAction(desk::ids::AppExit)->isEnabled());
}

TEST_F(CommandRoutingTest, TheStatusBarShowsThePromptOfTheItemUnderTheMouse)
{
    QStatusBar* status = frame->statusBar();
    desk::Resources::instance().fillMenu(frame->menuBar()->actions().value(0)->menu(),
                                         {desk::MenuItem::command("&Save", desk::ids::FileSave)});
    QAction* item = menuAction(desk::ids::FileSave);
    ASSERT_TRUE(item);
    // The tooltip is the item text with its mnemonic ampersand removed.
    EXPECT_EQ(item->toolTip(), "Save");
    item->showStatusText(frame->menuBar()); // what hovering the item does
    EXPECT_EQ(status->currentMessage(), "Save the document");
}

TEST_F(CommandRoutingTest, RadioMarksGoOnlyToTheItemTheUpdateHandlerMarks)
{
    int current = 215;
    // The resource menu holds one popup with two items; showMenu puts it on the bar, so the bar's
    // first action is that popup.
    desk::Resources::instance().setMenu(
        AlphaResource, {desk::MenuItem::popup("&Look", {desk::MenuItem::command("Blue", 215),
                                                        desk::MenuItem::command("Black", 216)})});
    frame->showMenu(AlphaResource);
    // `current` stands for the application's state: the range handler stores the chosen id and the
    // update handler marks only that item.
    mainFrame()->onCommandRange(215, 216, [&current](int id) { current = id; });
    mainFrame()->onUpdateRange(215, 216, [&current](desk::CommandState& state) {
        state.setRadio(state.id() == current);
    });

    QMenu* look = frame->menuBar()->actions().value(0)->menu();
    emit look->aboutToShow();
    EXPECT_TRUE(menuAction(215)->isChecked());
    EXPECT_FALSE(menuAction(216)->isChecked());
    // Both items share one exclusive group, so at most one of them shows a mark.
    ASSERT_TRUE(menuAction(215)->actionGroup());
    EXPECT_TRUE(menuAction(215)->actionGroup()->isExclusive());

    menuAction(216)->trigger(); // through the menu bar, as a click does
    // Marks are set only during an update pass, so the menu is shown again before they are
    // checked.
    emit look->aboutToShow();
    // 216 shows that the triggered item went through the route to the range handler.
    EXPECT_EQ(current, 216);
    EXPECT_FALSE(menuAction(215)->isChecked());
    EXPECT_TRUE(menuAction(216)->isChecked());
}

TEST_F(CommandRoutingTest, AcceleratorsRunOnlyEnabledCommands)
{
    frame->activateWindow();
    // Keyboard shortcuts reach only the active window, so the frame is activated before keys are
    // sent.
    QApplication::setActiveWindow(frame);
    int opened = 0;
    app->onCommand(desk::ids::FileOpen, [&opened] { ++opened; });
    bool allowed = false;
    app->onUpdate(desk::ids::FileOpen, [&allowed](desk::CommandState& state) { state.enable(allowed); });

    QTest::keyClick(view, Qt::Key_O, Qt::ControlModifier);
    // With `allowed` false the update handler disables Open, so Ctrl+O runs nothing; after it is
    // set to true, the same keys run the handler once.
    EXPECT_EQ(opened, 0);
    allowed = true;
    QTest::keyClick(view, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(opened, 1);

    // Ctrl+S reaches the active document's Save.
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    // Save writes the document to its own path.
    EXPECT_EQ(document->savedTo, document->pathName());
}

TEST_F(CommandRoutingTest, AFocusedCommandTargetComesBeforeTheActiveView)
{
    auto* dock = new QDockWidget("Output", frame);
    auto* list = new CommandList;
    dock->setWidget(list);
    frame->addDockWidget(Qt::BottomDockWidgetArea, dock);
    bind(view, desk::ids::EditCopy, "view copy");
    frame->activateWindow();
    QApplication::setActiveWindow(frame);

    // Focus arrives through events, so the test waits for it before sending keys.
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->hasFocus(); }, 2000));
    // Both key sequences are accelerators for Copy, and each must reach the list only.
    for (const QKeySequence keys : {QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")}) {
        list->ran.clear();
        QTest::keySequence(list, keys);
        EXPECT_EQ(list->ran, std::vector<std::string>{"list copy"}) << keys.toString().toStdString();
    }
    // The fixture's list stays empty, so the view's Copy ran for neither key.
    EXPECT_TRUE(ran.empty());
    // The list's update handler decides while it has the focus.
    EXPECT_FALSE(frame->queryCommand(desk::ids::EditClear).isEnabled());
    list->addString("line");
    EXPECT_TRUE(frame->routeCommand(desk::ids::EditClear));
    EXPECT_EQ(list->ran.back(), "list clear");

    // Without the focus the list is off the route again.
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->hasFocus(); }, 2000));
    list->ran.clear();
    QTest::keySequence(view, QKeySequence("Ctrl+C"));
    EXPECT_EQ(ran, std::vector<std::string>{"view copy"});
    // The list still holds a line, yet Clear is disabled, because the list is no longer on the
    // route and the view does not bind Clear.
    EXPECT_FALSE(frame->queryCommand(desk::ids::EditClear).isEnabled());
    EXPECT_TRUE(list->ran.empty());
}

TEST_F(CommandRoutingTest, AFocusedCommandTargetOutsideTheFrameIsNotOnItsRoute)
{
    // A separate top-level window with a line in it: it would enable Clear if it were on the
    // frame's route.
    CommandList outside;
    outside.addString("line");
    outside.show();
    outside.activateWindow();
    QApplication::setActiveWindow(&outside);
    outside.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&outside] { return outside.hasFocus(); }, 2000));
    EXPECT_FALSE(frame->queryCommand(desk::ids::EditClear).isEnabled());
    EXPECT_FALSE(frame->routeCommand(desk::ids::EditClear));
    EXPECT_TRUE(outside.ran.empty());
}

} // namespace
