/*
 * Implements the test doubles and the fixture. The document, view, frame and application overrides
 * append entries to one shared event log, so tests can check what happened and in what order. The
 * application answers prompts and message boxes from fields a test sets beforehand, so no dialog
 * opens unless the test asks for one. The fixture points the XDG folders at a temporary directory
 * once per suite and starts Qt. Each test then clears the log, redefines the resources, starts a
 * TestApplication and keeps its main frame. TearDown deletes the frame before finishing the
 * application and then runs pending deferred deletions.
 */
#include "FrameworkTestSupport.h"

#include "framework/core/CommandIds.h"
#include "framework/core/Resources.h"
#include "framework/document/DocumentArea.h"
#include "framework/document/DrawContext.h"
#include "framework/document/PrintInfo.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace fwtest {

using desk::Resources;

std::vector<std::string>& eventLog()
{
    // A function-local static, so the log exists on first use and is shared by every test object;
    // startApplication clears it for each test.
    static std::vector<std::string> log;
    return log;
}

bool logged(const std::string& entry)
{
    return logIndex(entry) >= 0;
}

int logIndex(const std::string& entry)
{
    auto& log = eventLog();
    auto found = std::find(log.begin(), log.end(), entry);
    // Only the first match counts: with the log {"a", "b", "a"}, logIndex("a") is 0 and
    // logIndex("c") is -1.
    return found == log.end() ? -1 : int(found - log.begin());
}

// Counts saves made by every TestDocument together, not per document.
int TestDocument::saveCount = 0;

TestDocument::TestDocument()
{
    eventLog().push_back("document constructed");
}

TestDocument::~TestDocument()
{
    eventLog().push_back("document deleted");
}

bool TestDocument::onOpenDocument(const QString& path)
{
    eventLog().push_back("open " + path.toStdString());
    // The override cursor is checked before the base class opens the file, so the entry shows that
    // the caller set the wait cursor before calling onOpenDocument.
    const QCursor* cursor = QApplication::overrideCursor();
    if (cursor && cursor->shape() == Qt::WaitCursor)
        eventLog().push_back("wait cursor while opening");
    const bool opened = desk::Document::onOpenDocument(path);
    eventLog().push_back(opened ? "open succeeded" : "open failed");
    return opened;
}

bool TestDocument::onSaveDocument(const QString& path)
{
    // Nothing is written to disk: the path is recorded and success is reported, so save paths can
    // be tested without touching file content.
    savedTo = path;
    ++saveCount;
    return true;
}

TestView::TestView()
{
    eventLog().push_back("view constructed");
    // FilePrintDirect reaches the same handler as FilePrint, with true passed to filePrint.
    onCommand(desk::ids::FilePrint, [this] { filePrint(); });
    onCommand(desk::ids::FilePrintDirect, [this] { filePrint(true); });
    onCommand(desk::ids::FilePrintPreview, [this] { filePrintPreview(); });
}

TestView::~TestView()
{
    // What a render view deletes here needs the native window still there.
    eventLog().push_back(internalWinId() ? "view deleted" : "view deleted without its window");
}

void TestView::onInitialUpdate()
{
    // Visibility is recorded before the base class runs its own initial update.
    eventLog().push_back(std::string("initial update, visible ") + (isVisible() ? "yes" : "no"));
    desk::View::onInitialUpdate();
}

void TestView::onDraw(desk::DrawContext& context)
{
    ++draws;
    // draws counts every paint; printedPages counts only draws made while printing.
    if (context.isPrinting())
        ++printedPages;
}

void TestView::onMouseMove(unsigned buttons, int, int)
{
    eventLog().push_back("view mouse move " + std::to_string(buttons));
}

bool TestView::onMouseWheel(unsigned, int delta, int, int)
{
    eventLog().push_back("view wheel " + std::to_string(delta));
    // With wheelHandled true (the default) the wheel is consumed here; when it is false, the delta
    // goes to the base class with the buttons and position zeroed.
    return wheelHandled ? true : desk::View::onMouseWheel(0, delta, 0, 0);
}

void TestView::onTimer(unsigned)
{
    eventLog().push_back("view timer");
}

void TestView::onSize(int width, int height)
{
    lastWidth = width;
    lastHeight = height;
}

void TestView::onDestroy()
{
    eventLog().push_back("view destroy message");
}

bool TestView::onPreparePrinting(desk::PrintInfo& info)
{
    eventLog().push_back("prepare printing");
    // The result of doPreparePrinting is returned unchanged, so it alone decides whether printing
    // goes on.
    return doPreparePrinting(info);
}

void TestView::onBeginPrinting(desk::DrawContext&, desk::PrintInfo&)
{
    eventLog().push_back("begin printing");
}

void TestView::onEndPrinting(desk::DrawContext&, desk::PrintInfo&)
{
    eventLog().push_back("end printing");
}

TestChildFrame::~TestChildFrame()
{
    eventLog().push_back("frame deleted");
}

bool TestApplication::initInstance()
{
    eventLog().push_back("init instance");
    setRegistryKey(QStringLiteral("Framework Tests"));
    loadStdProfileSettings(4);
    // Alpha is added before Beta, so documentTemplates()[0] is Alpha and [1] is Beta;
    // alphaTemplate and betaTemplate depend on this order.
    addDocumentTemplate(desk::DocumentTemplate::create<TestDocument, TestChildFrame, TestView>(
        AlphaResource));
    addDocumentTemplate(desk::DocumentTemplate::create<TestDocument, TestChildFrame, TestView>(
        BetaResource));
    auto* mainFrame = new TestMainFrame;
    // When loading fails, the frame is deleted here before it is ever made the main frame.
    if (!mainFrame->loadFrame(FrameResource)) {
        delete mainFrame;
        return false;
    }
    setMainFrame(mainFrame);
    mainFrame->setAcceptFiles(true);
    mainFrame->resize(800, 600);
    mainFrame->show();
    // startSucceeds lets a test make startup fail after the main frame has already been set and
    // shown.
    return startSucceeds;
}

void TestApplication::preLoadState()
{
    eventLog().push_back("pre load state");
}

bool TestMainFrame::onCreate()
{
    eventLog().push_back("frame created");
    return true;
}

void TestMainFrame::loadWorkspace()
{
    eventLog().push_back("workspace loaded");
}

int TestApplication::exitInstance()
{
    eventLog().push_back("exit instance");
    desk::Application::exitInstance();
    // The base class still runs its cleanup, but its return value is dropped in favour of
    // exitResult.
    return exitResult;
}

desk::Application::MessageResult TestApplication::doMessageBox(const QString& text,
                                                               MessageButtons buttons,
                                                               MessageIcon icon)
{
    // With useRealMessageBoxes false, no dialog is shown: the text is kept, the log gets an entry,
    // and the preset answer (Ok by default) is returned.
    if (useRealMessageBoxes)
        return desk::Application::doMessageBox(text, buttons, icon);
    messages.append(text);
    eventLog().push_back("message box");
    return answer;
}

QStringList TestApplication::promptOpenFileNames()
{
    // Returns the preset list, as if the user had picked these files.
    return openAnswer;
}

QString TestApplication::promptSaveFileName(const QString& suggestedPath,
                                            const desk::DocumentTemplate*)
{
    eventLog().push_back("save as prompt " + suggestedPath.toStdString());
    // The suggested path is logged so tests can check it; the answer is saveAsAnswer, which stays
    // empty unless a test sets it.
    return saveAsAnswer;
}

void ensureQtApplication()
{
    // A process holds one QApplication, so later calls return at once.
    if (QApplication::instance())
        return;
    // Forces the xcb platform so the X11 native interface, which ServerPointer needs, is
    // available.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    // Kept static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "framework_tests";
    static char* argv[] = {name, nullptr};
    // The instance is not deleted here; it lives for the rest of the test program.
    new QApplication(argc, argv);
}

QTemporaryDir* FrameworkTest::configHome = nullptr;

void FrameworkTest::SetUpTestSuite()
{
    // Profiles and registrations of the tests stay out of the user's folders.
    if (!configHome) {
        // Created once and never freed here, so the environment paths stay valid for every later
        // suite in the process.
        configHome = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", (configHome->path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (configHome->path() + "/data").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (configHome->path() + "/runtime").toUtf8());
        QDir().mkpath(configHome->path() + "/runtime");
        // The runtime folder gets owner-only access (0700), as the XDG base directory
        // specification requires of a runtime directory.
        QFile::setPermissions(configHome->path() + "/runtime",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ensureQtApplication();
}

void FrameworkTest::defineResources()
{
    Resources& resources = Resources::instance();
    // Clearing first means each test gets exactly these resources, with none left over from
    // earlier tests.
    resources.clear();
    resources.setString(desk::ids::AppTitleString, QStringLiteral("Framework Test"));
    resources.setString(FrameResource, QStringLiteral("Framework Test"));
    resources.setString(AlphaResource, QStringLiteral(
        "\nAlpha\nAlpha\nAlpha Files (*.alpha;*.alp)\n.alpha;.alp\nAlpha.Document\nAlpha Document"));
    resources.setString(BetaResource,
                        QStringLiteral("\nBeta\nBeta\nBeta Files (*.beta)\n.beta\nBeta.Document\nBeta Document"));
    resources.setString(desk::ids::FileSave, QStringLiteral("Save the document\nSave"));

    using desk::MenuItem;
    // The document menus get a Close item; the frame's own menu, built with false, does not.
    auto fileMenu = [](bool withClose) {
        std::vector<MenuItem> items{MenuItem::command("&Open...\tCtrl+O", desk::ids::FileOpen)};
        if (withClose)
            items.push_back(MenuItem::command("&Close", desk::ids::FileClose));
        items.push_back(MenuItem::separator());
        items.push_back(MenuItem::command("Recent File", desk::ids::FileRecentFirst, true));
        items.push_back(MenuItem::separator());
        items.push_back(MenuItem::command("E&xit", desk::ids::AppExit));
        return MenuItem::popup("&File", items);
    };
    resources.setMenu(FrameResource, {fileMenu(false)});
    resources.setMenu(AlphaResource,
                      {fileMenu(true),
                       MenuItem::popup("&Window", {MenuItem::command("&New Window",
                                                                     desk::ids::WindowNew)})});
    resources.setMenu(BetaResource,
                      {fileMenu(true), MenuItem::popup("Beta", {MenuItem::command("Nothing", 32771)})});
    // Ctrl+C and Ctrl+Ins both map to EditCopy, giving tests two accelerators for one command.
    resources.setAccelerators(FrameResource, {{"Ctrl+O", desk::ids::FileOpen},
                                              {"Ctrl+S", desk::ids::FileSave},
                                              {"Ctrl+N", desk::ids::FileNew},
                                              {"Ctrl+C", desk::ids::EditCopy},
                                              {"Ctrl+Ins", desk::ids::EditCopy}});
}

void FrameworkTest::SetUp()
{
    // Each test starts from an empty profile.
    QDir(configHome->path() + "/config").removeRecursively();
    startApplication();
}

void FrameworkTest::startApplication()
{
    // The log is cleared before the start, so everything from "init instance" onward belongs to
    // this test.
    eventLog().clear();
    defineResources();
    app = std::make_unique<TestApplication>();
    // ASSERT_TRUE returns only from startApplication, not from the calling test, which then goes
    // on.
    ASSERT_TRUE(app->start());
    frame = app->mainFrame();
    ASSERT_TRUE(frame);
}

void FrameworkTest::TearDown()
{
    // frame is a QPointer, so it is null if the frame was already destroyed, and deleting null
    // does nothing.
    delete frame;
    if (app)
        app->finish();
    app.reset();
    // Objects queued with deleteLater are destroyed now, so they do not outlive the application
    // into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString FrameworkTest::makeFile(const QString& name, const QByteArray& content)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    // The result of open is not checked; the path is returned either way.
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

desk::DocumentTemplate* FrameworkTest::alphaTemplate() const
{
    return app->documentTemplates()[0].get();
}

desk::DocumentTemplate* FrameworkTest::betaTemplate() const
{
    return app->documentTemplates()[1].get();
}

QList<desk::ChildFrame*> FrameworkTest::shownFrames() const
{
    return frame->documentArea()->frames();
}

TestView* FrameworkTest::viewOf(desk::Document* document, int index)
{
    // Assumes the view at that index is a TestView; at() requires the index to be in range.
    return static_cast<TestView*>(document->views().at(index));
}

} // namespace fwtest
