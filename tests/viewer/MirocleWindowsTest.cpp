// The program's windows looked at from inside: the program's own classes run in the test
// process (one program per test process), on a private X server.

#include <gtest/gtest.h>

#include "PrivateXServer.h"
#include "ViewerProcess.h"
#include "framework/ChildFrame.h"
#include "framework/CommandIds.h"
#include "framework/CommandState.h"
#include "framework/Document.h"
#include "framework/DocumentArea.h"
#include "framework/TabControl.h"
#include "framework/View.h"
#include "viewer/CMainFrame.h"
#include "viewer/CMirocleApp.h"
#include "viewer/COutputList.h"
#include "viewer/COutputWnd.h"
#include "viewer/MirocleIds.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

namespace fs = std::filesystem;

namespace {

void pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Pixels of a picture that are not the render view's background grey.
int modelPixels(const QImage& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qAbs(qRed(pixel) - 26) > 2 || qAbs(qGreen(pixel) - 26) > 2 || qAbs(qBlue(pixel) - 26) > 2)
                ++count;
        }
    return count;
}

} // namespace

class MirocleWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.running());
        std::string pattern = (fs::temp_directory_path() / "mirocle-windows-XXXXXX").string();
        m_home = mkdtemp(pattern.data());
        const ViewerUser user(m_home);
        for (const std::string& variable : user.environment()) {
            const auto equals = variable.find('=');
            setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
        }
        setenv("QT_QUICK_BACKEND", "software", 1);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        m_toolkit = std::make_unique<QApplication>(m_argc, m_argv);
        QApplication::setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(theApp.start());
        m_frame = dynamic_cast<CMainFrame*>(theApp.mainFrame());
        ASSERT_NE(m_frame, nullptr);
        pump(500);
    }

    void TearDown() override
    {
        delete theApp.mainFrame();
        theApp.finish();
        m_toolkit.reset();
        std::error_code ignored;
        fs::remove_all(m_home, ignored);
    }

    fs::path writeModel(const std::string& name, const std::string& content) const
    {
        const fs::path path = m_home / name;
        std::ofstream(path) << content;
        return path;
    }

    PrivateXServer m_server;
    fs::path m_home;
    int m_argc = 1;
    char m_programName[8] = "Mirocle";
    char* m_argv[2] = {m_programName, nullptr};
    std::unique_ptr<QApplication> m_toolkit;
    CMainFrame* m_frame = nullptr;
};

TEST_F(MirocleWindowsTest, OutputPaneHoldsOneLogTabWithTheTwoWelcomeLines)
{
    COutputWnd* pane = m_frame->outputPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->logList()->lines(),
              QStringList({">: Welcome to use Tolvane Viewer.", ">: /mirocle/start/index.html"}));

    auto* tabs = pane->findChild<desk::TabControl*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->label(0), "Log");
    // The debug and find lists exist beside the log list, without a tab and without a size.
    const QList<COutputList*> lists = tabs->findChildren<COutputList*>();
    ASSERT_EQ(lists.size(), 3);
    int unsized = 0;
    for (COutputList* list : lists)
        if (list != pane->logList() && list->size().isEmpty())
            ++unsized;
    EXPECT_EQ(unsized, 2);
}

TEST_F(MirocleWindowsTest, CopyAndClearOnlySaySoAndChangeNothing)
{
    COutputList* log = m_frame->outputPane()->logList();
    const QStringList linesBefore = log->lines();
    QApplication::clipboard()->setText(QStringLiteral("left alone"));
    for (const auto& [command, text] : {std::pair{desk::ids::EditCopy, "Copy output"},
                                        std::pair{desk::ids::EditClear, "Clear output"}}) {
        SCOPED_TRACE(text);
        QString shown;
        QTimer::singleShot(300, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        EXPECT_TRUE(log->runCommand(command));
        EXPECT_EQ(shown, text);
        EXPECT_EQ(log->lines(), linesBefore);
        EXPECT_EQ(QApplication::clipboard()->text(), "left alone");
    }
}

TEST_F(MirocleWindowsTest, HideFromTheListsMenuHidesThePane)
{
    COutputWnd* pane = m_frame->outputPane();
    ASSERT_TRUE(pane->isVisible());
    pane->logList()->runCommand(mirocle::ids::ViewOutputWindow);
    pump(200);
    EXPECT_FALSE(pane->isVisible());
}

TEST_F(MirocleWindowsTest, StlWindowHasTheMeshMenuAndGenerateDoesNothing)
{
    const fs::path stl = writeModel("triangle.stl", "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
                                                    "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid t\n");
    ASSERT_NE(theApp.openDocumentFile(QString::fromStdString(stl.string())), nullptr);
    pump(300);
    EXPECT_EQ(m_frame->shownMenuId(), mirocle::ids::StlType);
    QStringList titles;
    for (QAction* top : m_frame->menuBar()->actions())
        titles << top->text();
    EXPECT_EQ(titles, QStringList({"&File", "Mesh", "&Window", "&Help"}));

    EXPECT_TRUE(m_frame->queryCommand(mirocle::ids::MeshGenerate).isEnabled());
    const auto windowsBefore = m_frame->documentArea()->frames().size();
    EXPECT_TRUE(m_frame->routeCommand(mirocle::ids::MeshGenerate));
    pump(200);
    EXPECT_EQ(m_frame->documentArea()->frames().size(), windowsBefore);
}

TEST_F(MirocleWindowsTest, NewWindowThenClosingOneLeavesTheOtherDrawing)
{
    const fs::path step = sampleFolder() / "bracket.step";
    desk::Document* document = theApp.openDocumentFile(QString::fromStdString(step.string()));
    ASSERT_NE(document, nullptr);
    pump(500);
    m_frame->onWindowNew();
    pump(500);
    ASSERT_EQ(document->views().size(), 2u);
    EXPECT_EQ(m_frame->windowTitle(), "bracket.step:2 - Tolvane Viewer");

    desk::ChildFrame* second = m_frame->activeChildFrame();
    desk::View* first = document->views().front() == second->view() ? document->views().back()
                                                                      : document->views().front();
    second->close();
    pump(800);
    ASSERT_EQ(document->views().size(), 1u);
    ASSERT_EQ(document->views().front(), first);
    first->frame()->activateFrame();
    first->update();
    pump(800);
    EXPECT_GT(modelPixels(first->captureWindow()), 1000);
}
