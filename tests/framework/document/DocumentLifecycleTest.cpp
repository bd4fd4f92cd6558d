/*
 * Tests the document lifecycle end to end through the shared fixture: opening and refusing files,
 * reusing an already open path, extra windows per document, closing with and without saving, save
 * versus save-as, and an application whose start fails. Most tests drive the application or main
 * frame and then check two things: the ordered event log that the test types write, and what stays
 * visible afterwards, such as shown frames, template document lists, the recent-file list and
 * window titles. Where a test clears the event log first, its checks cover only what the action
 * under test wrote.
 */
#include "FrameworkTestSupport.h"

#include "framework/core/CommandIds.h"
#include "framework/core/RecentFileList.h"
#include "framework/document/DocumentArea.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fwtest;

namespace {

class DocumentLifecycleTest : public FrameworkTest {};

TEST_F(DocumentLifecycleTest, OpeningConstructsTheViewBeforeTheOpenAndShowsAfterTheInitialUpdate)
{
    const QString path = makeFile("part.alpha");
    desk::Document* document = app->openDocumentFile(path);
    ASSERT_TRUE(document);

    // The log may hold earlier entries, so the test finds the first expected event and compares
    // the run of entries after it. The view exists before the open, the wait cursor is set only
    // during the open, and the initial update runs while the window is still hidden.
    const std::vector<std::string> expected{
        "document constructed", "view constructed", "open " + path.toStdString(),
        "wait cursor while opening", "open succeeded", "initial update, visible no"};
    const auto& log = eventLog();
    const auto first = std::find(log.begin(), log.end(), expected.front());
    ASSERT_NE(first, log.end());
    EXPECT_EQ(std::vector<std::string>(first, first + expected.size()), expected);

    EXPECT_EQ(document->pathName(), path);
    EXPECT_EQ(document->title(), "part.alpha");
    // The frame is shown only after the initial update, and the cursor override is removed again
    // once the open ends.
    ASSERT_EQ(shownFrames().size(), 1);
    EXPECT_TRUE(shownFrames()[0]->isVisible());
    EXPECT_EQ(frame->activeDocument(), document);
    EXPECT_EQ(frame->windowTitle(), "Framework Test - part.alpha");
    EXPECT_EQ(app->recentFiles()->files(), QStringList{path});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DocumentLifecycleTest, AFailedOpenDestroysTheNewWindowAfterTheFrameworkMessage)
{
    const QString missing = folder.filePath("missing.alpha");
    EXPECT_EQ(app->openDocumentFile(missing), nullptr);

    // A failed open gives exactly one message naming the path. It leaves no shown frame, no
    // document in the template and no recent-file entry.
    EXPECT_EQ(app->messages.size(), 1);
    EXPECT_TRUE(app->messages.value(0).contains(missing));
    EXPECT_TRUE(shownFrames().isEmpty());
    EXPECT_TRUE(alphaTemplate()->documents().empty());
    EXPECT_FALSE(logged("initial update, visible no"));
    // The window's Destroy message goes through before the view object is deleted.
    ASSERT_TRUE(logged("view destroy message"));
    // This is the teardown order: the message is shown first, then the window's destroy message,
    // then the view is deleted, and only then the document.
    EXPECT_LT(logIndex("message box"), logIndex("view destroy message"));
    EXPECT_LT(logIndex("view destroy message"), logIndex("view deleted"));
    EXPECT_LT(logIndex("view deleted"), logIndex("document deleted"));
    EXPECT_TRUE(app->recentFiles()->files().isEmpty());
}

TEST_F(DocumentLifecycleTest, WhatIsNotARegularFileIsRefusedBeforeAnythingOpensIt)
{
    // A pipe would hold the open until a writer came; a device would read on for ever.
    const QString pipe = folder.filePath("pipe.alpha");
    // Four paths with an .alpha extension that are not regular files: a FIFO, a symlink to a
    // character device, a Unix socket file and a directory. Because the device is reached through
    // a link, the check has to follow links.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = folder.filePath("zero.alpha");
    ASSERT_TRUE(QFile::link("/dev/zero", device));
    const QString socketFile = folder.filePath("socket.alpha");
    QLocalServer listening;
    // Listening on a path creates the socket file, and the file lasts as long as this server
    // object.
    ASSERT_TRUE(listening.listen(socketFile));
    const QString subfolder = folder.filePath("folder.alpha");
    ASSERT_TRUE(QDir().mkdir(subfolder));

    for (const QString& path : {pipe, device, socketFile, subfolder}) {
        SCOPED_TRACE(path.toStdString());
        // Messages are cleared on each pass, so the count checks one message per refused path, not
        // a running total.
        app->messages.clear();
        EXPECT_EQ(app->openDocumentFile(path), nullptr);
        ASSERT_EQ(app->messages.size(), 1);
        EXPECT_TRUE(app->messages.front().contains(path));
        EXPECT_TRUE(shownFrames().isEmpty());
    }
    // Nobody holds the pipe open for reading.
    const int writer = open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    // By POSIX, a nonblocking write-only open of a FIFO fails when there is no reader. A result of
    // -1 therefore shows the refused open left no read end behind.
    EXPECT_EQ(writer, -1);
    if (writer >= 0)
        close(writer);
}

TEST_F(DocumentLifecycleTest, OpeningAPathThatIsOpenActivatesItsWindow)
{
    const QString first = makeFile("first.alpha");
    const QString second = makeFile("second.beta");
    desk::Document* firstDocument = app->openDocumentFile(first);
    app->openDocumentFile(second);
    ASSERT_EQ(frame->activeDocument()->pathName(), second);

    eventLog().clear();
    // The "/./" spelling is a different string for the same file, so the lookup must compare
    // normalised paths. It returns the existing document without constructing a new one and brings
    // that document's window to the front.
    EXPECT_EQ(app->openDocumentFile(folder.path() + "/./first.alpha"), firstDocument);
    EXPECT_FALSE(logged("document constructed"));
    EXPECT_EQ(frame->activeDocument(), firstDocument);
    EXPECT_EQ(shownFrames().size(), 2);
}

TEST_F(DocumentLifecycleTest, NewWindowNumbersTheTitlesAndTheDocumentClosesWithItsLastWindow)
{
    desk::Document* document = app->openDocumentFile(makeFile("model.alpha"));
    // WindowNew adds a second view and frame to the same document. Both titles then get a ":n"
    // suffix, and the main title follows the newest active one.
    ASSERT_TRUE(frame->routeCommand(desk::ids::WindowNew));
    ASSERT_EQ(document->views().size(), 2u);
    ASSERT_EQ(shownFrames().size(), 2);
    EXPECT_EQ(shownFrames()[0]->windowTitle(), "model.alpha:1");
    EXPECT_EQ(shownFrames()[1]->windowTitle(), "model.alpha:2");
    EXPECT_EQ(frame->windowTitle(), "Framework Test - model.alpha:2");
    // Each window has a view of its own, with a native window of its own.
    EXPECT_NE(viewOf(document, 0)->windowId(), viewOf(document, 1)->windowId());

    eventLog().clear();
    // Closing one of the two windows removes its view, leaves the document alive and drops the
    // suffix from the remaining title.
    shownFrames()[0]->close();
    EXPECT_EQ(document->views().size(), 1u);
    EXPECT_FALSE(logged("document deleted"));
    ASSERT_EQ(shownFrames().size(), 1);
    EXPECT_EQ(shownFrames()[0]->windowTitle(), "model.alpha");

    // Closing the last window deletes the document at once. The frame itself goes through deferred
    // delete, so those events are flushed before checking the frame and the main title.
    shownFrames()[0]->close();
    EXPECT_TRUE(logged("document deleted"));
    EXPECT_TRUE(alphaTemplate()->documents().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(logged("frame deleted"));
    EXPECT_EQ(frame->windowTitle(), "Framework Test");
}

TEST_F(DocumentLifecycleTest, TheMenuBarFollowsTheActiveDocumentType)
{
    // The shown menu follows the active document's template resource and falls back to the frame's
    // own resource when no document is open.
    EXPECT_EQ(frame->shownMenuId(), FrameResource);
    desk::Document* alpha = app->openDocumentFile(makeFile("a.alpha"));
    EXPECT_EQ(frame->shownMenuId(), AlphaResource);
    app->openDocumentFile(makeFile("b.beta"));
    EXPECT_EQ(frame->shownMenuId(), BetaResource);
    alpha->views().front()->frame()->activateFrame();
    EXPECT_EQ(frame->shownMenuId(), AlphaResource);
    frame->closeAllDocuments();
    EXPECT_EQ(frame->shownMenuId(), FrameResource);
}

TEST_F(DocumentLifecycleTest, ClosingAsksToSaveOnlyModifiedDocuments)
{
    desk::Document* clean = app->openDocumentFile(makeFile("clean.alpha"));
    desk::Document* dirty = app->openDocumentFile(makeFile("dirty.alpha"));
    dirty->setModified();
    (void)clean;

    // With Cancel, only the modified document raises a prompt. closeAllDocuments returns false and
    // both frames stay open.
    app->answer = desk::Application::MessageResult::Cancel;
    EXPECT_FALSE(frame->closeAllDocuments());
    EXPECT_EQ(app->messages.size(), 1);
    EXPECT_TRUE(app->messages.value(0).contains("dirty.alpha"));
    EXPECT_EQ(shownFrames().size(), 2);

    // With No, the changes are discarded: a second prompt appears, everything closes and no save
    // takes place.
    app->answer = desk::Application::MessageResult::No;
    EXPECT_TRUE(frame->closeAllDocuments());
    EXPECT_EQ(app->messages.size(), 2);
    EXPECT_TRUE(shownFrames().isEmpty());
    EXPECT_EQ(TestDocument::saveCount, 0);
}

TEST_F(DocumentLifecycleTest, ClosingTheMainWindowClosesEveryDocumentAndEndsTheLoop)
{
    app->openDocumentFile(makeFile("one.alpha"));
    app->openDocumentFile(makeFile("two.beta"));
    eventLog().clear();
    // Closing the main frame closes both documents, one of each type. Each gives one view destroy
    // message and one document deletion, and the frame pointer is null after the deferred deletes
    // run.
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame);
    EXPECT_EQ(std::count(eventLog().begin(), eventLog().end(), "view destroy message"), 2);
    EXPECT_EQ(std::count(eventLog().begin(), eventLog().end(), "document deleted"), 2);
}

TEST_F(DocumentLifecycleTest, SaveWritesToTheDocumentsPathWhenItIsWritable)
{
    const QString path = makeFile("writable.alpha");
    auto* document = static_cast<TestDocument*>(app->openDocumentFile(path));
    // For a writable path, FileSave writes in place and never logs the save-as prompt.
    ASSERT_TRUE(frame->routeCommand(desk::ids::FileSave));
    EXPECT_EQ(document->savedTo, path);
    EXPECT_FALSE(logged("save as prompt " + path.toStdString()));
}

TEST_F(DocumentLifecycleTest, SaveOnAReadOnlyPathAsksForANameAndTakesIt)
{
    const QString path = makeFile("readonly.alpha");
    // Making the file read-only is what sends FileSave through the save-as prompt.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
    auto* document = static_cast<TestDocument*>(app->openDocumentFile(path));
    const QString chosen = folder.filePath("copy.alpha");

    app->saveAsAnswer.clear(); // cancelled: nothing saved, nothing renamed
    EXPECT_FALSE(document->doFileSave());
    EXPECT_TRUE(document->savedTo.isEmpty());

    // The chosen name becomes the document's path and title and moves to the top of the recent
    // files.
    app->saveAsAnswer = chosen;
    ASSERT_TRUE(frame->routeCommand(desk::ids::FileSave));
    EXPECT_TRUE(logged("save as prompt " + path.toStdString()));
    EXPECT_EQ(document->savedTo, chosen);
    EXPECT_EQ(document->pathName(), chosen);
    EXPECT_EQ(document->title(), "copy.alpha");
    EXPECT_EQ(app->recentFiles()->files().first(), chosen);
}

TEST_F(DocumentLifecycleTest, AStartFailureDestroysTheMainWindowAndRunsTheExitHookAtOnce)
{
    // The fixture's application is torn down so that a fresh one can be started with a failing
    // start.
    TearDown();
    eventLog().clear();
    app = std::make_unique<TestApplication>();
    app->startSucceeds = false;
    app->exitResult = 7;
    EXPECT_FALSE(app->start());
    EXPECT_EQ(app->mainFrame(), nullptr);
    // The exit result set on the application becomes the exit code, even though start failed. The
    // log begins with the init hook and ends with the exit hook.
    EXPECT_EQ(app->exitCode(), 7);
    EXPECT_EQ(eventLog().front(), "init instance");
    EXPECT_EQ(eventLog().back(), "exit instance");
}

TEST_F(DocumentLifecycleTest, TheOpenCommandOpensEveryChosenFile)
{
    // FileOpen is bound here explicitly, so the open command runs the application's multi-file
    // open.
    app->onCommand(desk::ids::FileOpen, [this] { app->onFileOpen(); });
    app->openAnswer = {makeFile("x.alpha"), makeFile("y.unknown")};
    ASSERT_TRUE(frame->routeCommand(desk::ids::FileOpen));
    EXPECT_EQ(alphaTemplate()->documents().size(), 2u); // the unknown extension goes to the first
}

} // namespace
