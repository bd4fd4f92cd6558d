#pragma once

// Small documents, views, frames and an application of the tests' own, with a fixture that
// gives each test a loaded main frame, two document types and a private profile folder.

#include "framework/app/Application.h"
#include "framework/document/ChildFrame.h"
#include "framework/document/Document.h"
#include "framework/document/DocumentTemplate.h"
#include "framework/document/View.h"
#include "framework/frame/MainFrame.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace fwtest {

// What the test objects did, in order.
std::vector<std::string>& eventLog();
bool logged(const std::string& entry);
// Index of an entry in the log, -1 when absent.
int logIndex(const std::string& entry);

constexpr int FrameResource = 100;
constexpr int AlphaResource = 201; // ".alpha;.alp", listed first: the fallback type
constexpr int BetaResource = 202;  // ".beta"

class TestDocument : public desk::Document {
public:
    TestDocument();
    ~TestDocument() override;
    bool onOpenDocument(const QString& path) override;
    bool onSaveDocument(const QString& path) override;

    using desk::CommandTarget::onCommand;
    using desk::CommandTarget::onUpdate;

    QString savedTo;
    static int saveCount;
};

class TestView : public desk::View {
public:
    TestView();
    ~TestView() override;
    void onInitialUpdate() override;
    void onDraw(desk::DrawContext& context) override;
    void onMouseMove(unsigned buttons, int x, int y) override;
    bool onMouseWheel(unsigned buttons, int delta, int x, int y) override;
    void onTimer(unsigned timerId) override;
    void onSize(int width, int height) override;
    void onDestroy() override;
    bool onPreparePrinting(desk::PrintInfo& info) override;
    void onBeginPrinting(desk::DrawContext& context, desk::PrintInfo& info) override;
    void onEndPrinting(desk::DrawContext& context, desk::PrintInfo& info) override;

    using desk::CommandTarget::onCommand;
    using desk::CommandTarget::onUpdate;

    int draws = 0;
    int printedPages = 0;
    int lastWidth = 0;
    int lastHeight = 0;
    bool wheelHandled = true;
};

class TestChildFrame : public desk::ChildFrame {
public:
    ~TestChildFrame() override;
    using desk::CommandTarget::onCommand;
    using desk::CommandTarget::onUpdate;
};

class TestMainFrame : public desk::MainFrame {
public:
    bool onCreate() override;
    void loadWorkspace() override;
    using desk::CommandTarget::onCommand;
    using desk::CommandTarget::onCommandRange;
    using desk::CommandTarget::onUpdate;
    using desk::CommandTarget::onUpdateRange;
};

class TestApplication : public desk::Application {
public:
    bool initInstance() override;
    int exitInstance() override;
    void preLoadState() override;
    MessageResult doMessageBox(const QString& text, MessageButtons buttons,
                               MessageIcon icon) override;
    QStringList promptOpenFileNames() override;
    QString promptSaveFileName(const QString& suggestedPath,
                               const desk::DocumentTemplate* docTemplate) override;

    using desk::Application::onCommand;
    using desk::Application::onUpdate;

    QStringList messages;
    MessageResult answer = MessageResult::Ok;
    QString saveAsAnswer;
    QStringList openAnswer;
    bool startSucceeds = true;
    bool useRealMessageBoxes = false;
    int exitResult = 0;
};

// Starts Qt on its X11 platform once per test program.
void ensureQtApplication();

class FrameworkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    // Starts the test application with what the profile holds; SetUp empties it first.
    void startApplication();

    // Resources of the two document types and the frame.
    static void defineResources();
    // A file in the test's folder with the given name and some content.
    QString makeFile(const QString& name, const QByteArray& content = "content");
    desk::DocumentTemplate* alphaTemplate() const;
    desk::DocumentTemplate* betaTemplate() const;
    QList<desk::ChildFrame*> shownFrames() const;
    static TestView* viewOf(desk::Document* document, int index = 0);

    TestMainFrame* mainFrame() const { return static_cast<TestMainFrame*>(frame.data()); }

    std::unique_ptr<TestApplication> app;
    QPointer<desk::MainFrame> frame;
    QTemporaryDir folder;

    static QTemporaryDir* configHome;
};

} // namespace fwtest
