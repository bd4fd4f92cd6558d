/*
 * Checks the application's start-up order, its run loop and exit code, and the caption of its
 * message boxes, using the app and eventLog that FrameworkTest supplies. The second test drops the
 * fixture's application and builds a new one so a full run can be played.
 */
#include "FrameworkTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

using namespace fwtest;

namespace {

class ApplicationTest : public FrameworkTest {};

TEST_F(ApplicationTest, TheFrameIsCreatedThenTheWorkspaceLoadsAfterThePreLoadHook)
{
    const std::vector<std::string> expected{"init instance", "frame created", "pre load state",
                                            "workspace loaded"};
    EXPECT_EQ(eventLog(), expected);
}

TEST_F(ApplicationTest, TheLoopRunsUntilTheMainWindowClosesAndTheExitHookGivesTheCode)
{
    // The fixture's application is torn down so a new one can be run from the start.
    TearDown();
    app = std::make_unique<TestApplication>();
    app->exitResult = 5;
    // The timer fires inside run's loop and closes the main frame, which ends the loop; exitResult
    // 5 then comes back from run.
    QTimer::singleShot(50, [] { desk::Application::instance()->mainFrame()->close(); });
    int argc = 1;
    char name[] = "framework_tests";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(app->run(argc, argv), 5);
    EXPECT_EQ(app->mainFrame(), nullptr);
    EXPECT_EQ(eventLog().back(), "exit instance");
}

TEST_F(ApplicationTest, MessageBoxesCarryTheApplicationNameAsCaption)
{
    app->useRealMessageBoxes = true;
    QString caption;
    QString text;
    // A zero timer fires once the box's modal loop runs; it records what the box shows and clicks
    // No.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        caption = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(app->messageBox("Keep it?", desk::Application::MessageButtons::YesNo),
              desk::Application::MessageResult::No);
    EXPECT_EQ(caption, "Framework Test");
    EXPECT_EQ(text, "Keep it?");
}

} // namespace
