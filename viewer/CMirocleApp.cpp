#include "viewer/CMirocleApp.h"

#include "framework/app/CommandLineInfo.h"
#include "framework/bars/ContextMenuManager.h"
#include "framework/bars/TooltipManager.h"
#include "framework/core/CommandIds.h"
#include "framework/core/Resources.h"
#include "framework/document/DocumentTemplate.h"
#include "render/TvReadAhead.h"
#include "viewer/CAboutDlg.h"
#include "viewer/CChildFrame.h"
#include "viewer/CMainFrame.h"
#include "viewer/CMirocleDoc.h"
#include "viewer/CMirocleView.h"
#include "viewer/MirocleIds.h"
#include "viewer/MirocleResources.h"
#include "viewer/TvuStartView.h"

#include <QFileInfo>

#include <utility>

CMirocleApp theApp;

namespace {

// Every aspect of restart support: restart, recovery, autosave at restart and at interval,
// reopening and restoring files.
constexpr unsigned RestartSupportAllAspects = 0x3F;
constexpr int RecentFileCount = 10;

// What the system's shared MIME database calls files of a document type, so that a file
// manager finds this program for them whichever type the database settles on (STEP files only
// in newer databases; the other types have none there).
const std::pair<int, const char*> SystemMimeTypes[] = {
    {mirocle::ids::StepType, "model/step"},  {mirocle::ids::IgesType, "model/iges"},
    {mirocle::ids::DxfType, "image/vnd.dxf"}, {mirocle::ids::StlType, "model/stl"},
    {mirocle::ids::ThreeDsType, "image/x-3ds"}, {mirocle::ids::ObjType, "model/obj"},
};

QStringList systemMimeTypesOf(int type)
{
    QStringList types;
    for (const auto& [documentType, mimeType] : SystemMimeTypes) {
        if (documentType == type)
            types.append(QString::fromLatin1(mimeType));
    }
    return types;
}

} // namespace

CMirocleApp::CMirocleApp()
{
    setRestartSupport(RestartSupportAllAspects);
    setAppId(QStringLiteral("Mirocle.AppID.x64.5"));
    setProgramIconId(mirocle::ids::MainFrame);
    onCommand(desk::ids::AppAbout, [this] { OnAppAbout(); });
    onCommand(desk::ids::FileOpen, [this] { onFileOpen(); });
    onCommand(desk::ids::FilePrintSetup, [this] { onFilePrintSetup(); });
}

CMirocleApp::~CMirocleApp() = default;

bool CMirocleApp::initInstance()
{
    MirocleResources::install();
    desk::Application::initInstance();

    setRegistryKey(QStringLiteral("Tolvane Viewer x64 5"));
    loadStdProfileSettings(RecentFileCount);

    // Tooltips of every kind in the current look's colours.
    desk::TooltipManager::instance().setParams(desk::TooltipManager::All, desk::TooltipParams());

    if (!addDocumentTypes())
        return false;
    m_pStartTemplate = desk::DocumentTemplate::create<CMirocleDoc, CChildFrame, TvuStartView>(mirocle::ids::MainFrame);

    auto* mainFrame = new CMainFrame;
    if (!mainFrame->loadFrame(mirocle::ids::MainFrame)) {
        delete mainFrame;
        return false;
    }
    setMainFrame(mainFrame);
    mainFrame->setAcceptFiles(true);

    // A bare path on the command line opens nothing; only a switch names a command.
    desk::CommandLineInfo commandLine;
    commandLine.shellCommand = desk::CommandLineInfo::ShellCommand::Nothing;
    parseCommandLine(commandLine);

    registerShellFileTypes();
    // The command line first: a shell request goes to a program that already serves the
    // shell, and this one listens only once it knows that it is the one to serve.
    if (!processShellCommand(commandLine))
        return false;
    enableShellOpen();

    mainFrame->show();
    // Last, so that the start page is the newest window whatever the command line opened.
    m_pStartTemplate->openDocumentFile(QString(), true);
    return true;
}

// Should the file not be opened after all (a running program takes it, say), the read is dropped.
void CMirocleApp::readAheadCommandLineModel(const QStringList& arguments)
{
    using Command = desk::CommandLineInfo::ShellCommand;
    desk::CommandLineInfo commandLine;
    commandLine.shellCommand = Command::Nothing;
    commandLine.parse(arguments);
    const bool opens = commandLine.shellCommand == Command::Open || commandLine.shellCommand == Command::ShellOpen;
    if (opens && !commandLine.files.isEmpty())
        TvReadAhead::Start(QFileInfo(commandLine.files.first()).absoluteFilePath().toLocal8Bit().constData());
}

bool CMirocleApp::addDocumentTypes()
{
    for (int type : mirocle::ids::DocumentTypes) {
        auto docTemplate = desk::DocumentTemplate::create<CMirocleDoc, CChildFrame, CMirocleView>(type);
        if (!docTemplate)
            return false;
        docTemplate->setSystemMimeTypes(systemMimeTypesOf(type));
        addDocumentTemplate(std::move(docTemplate));
    }
    return true;
}

int CMirocleApp::exitInstance()
{
    m_pStartTemplate.reset();
    return desk::Application::exitInstance();
}

// Registers popup menu 119 under the name string 306 gives ("Edit").
void CMirocleApp::preLoadState()
{
    desk::ContextMenuManager::instance().addMenu(
        desk::Resources::instance().string(mirocle::ids::EditMenuNameString), mirocle::ids::EditPopupMenu,
        [](QWidget* parent) { return desk::Resources::instance().createPopupMenu(mirocle::ids::EditPopupMenu, 0, parent); });
}

void CMirocleApp::OnAppAbout()
{
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}
