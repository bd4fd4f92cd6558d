/*
 * Runs the program's life cycle around a QApplication. run creates the toolkit only if none
 * exists, calls start (session restart hook, context menu key, initInstance), runs the event loop
 * only when a main frame was set, then stops the shell server, deletes the main frame and returns
 * exitInstance's code. In between, the object owns the document templates, the lazily made
 * profile, printer and recent file list, and the local shell server. File opening, printing and
 * requests from the shell or a second process are routed through the templates. Opening a path
 * first reuses a document any template already holds, else asks the template picked by extension.
 */
#include "framework/app/Application.h"

#include "framework/app/ContextMenuKey.h"
#include "framework/app/SignalNotifier.h"
#include "framework/core/CommandIds.h"
#include "framework/core/Profile.h"
#include "framework/core/RecentFileList.h"
#include "framework/core/Resources.h"
#include "framework/document/ChildFrame.h"
#include "framework/document/Document.h"
#include "framework/document/DocumentTemplate.h"
#include "framework/document/View.h"
#include "framework/frame/MainFrame.h"
#include "framework/shell/ShellRegistration.h"
#include "framework/shell/ShellRequestServer.h"
#include "framework/widgets/PrintSetupDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinter>
#include <QSessionManager>
#include <QTimer>

#include <algorithm>
#include <csignal>

namespace desk {

// Section under which every getInt, writeInt, getString, writeString, getBinary and writeBinary
// call below stores its entry.
const char* const Application::SettingsSection = "Workspace";

namespace {

QMessageBox::StandardButtons standardButtons(Application::MessageButtons buttons)
{
    switch (buttons) {
    case Application::MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Application::MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Application::MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    // Ok and any value not listed get a lone Ok button.
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon standardIcon(Application::MessageIcon icon)
{
    switch (icon) {
    case Application::MessageIcon::Information:
        return QMessageBox::Information;
    case Application::MessageIcon::Warning:
        return QMessageBox::Warning;
    case Application::MessageIcon::Error:
        return QMessageBox::Critical;
    case Application::MessageIcon::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

Application::MessageResult resultOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return Application::MessageResult::Ok;
    case QMessageBox::Yes:
        return Application::MessageResult::Yes;
    case QMessageBox::No:
        return Application::MessageResult::No;
    // Any other button value counts as Cancel.
    default:
        return Application::MessageResult::Cancel;
    }
}

} // namespace

Application::Application()
{
    // Set before the command handlers are registered; the destructor clears it only if it still
    // points here.
    s_instance = this;
    onCommand(ids::AppExit, [this] { onAppExit(); });
    onCommandRange(ids::FileRecentFirst, ids::FileRecentLast,
                   [this](int id) { onOpenRecentFile(id); });
    onUpdateRange(ids::FileRecentFirst, ids::FileRecentLast, [this](CommandState& state) {
        // Each id in the range maps to a list slot: if FileRecentFirst were 100 and three files
        // were listed, ids 100 to 102 would be enabled and 103 on disabled; every id stays
        // disabled until loadStdProfileSettings creates the list.
        const int index = state.id() - ids::FileRecentFirst;
        state.enable(m_recentFiles && index < m_recentFiles->files().size());
    });
}

Application::~Application()
{
    delete m_shellServer;
    m_templates.clear();
    if (s_instance == this)
        s_instance = nullptr;
}

Application* Application::instance()
{
    return dynamic_cast<Application*>(s_instance);
}

int Application::run(int& argc, char** argv)
{
    // Platform and attribute must be set before the toolkit application exists; an application
    // made elsewhere is reused with its settings as they are.
    if (!QApplication::instance()) {
        // The render view draws with GLX into the views' X11 windows, also in a Wayland session.
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        m_qtApplication = std::make_unique<QApplication>(argc, argv);
    }
    // The loop ends when the main frame is destroyed (see setMainFrame) or through endSession, not
    // by closing the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    // While this object lives, its received signal runs endSession, so those two signals save the
    // workspace and end the loop.
    SignalNotifier sessionEnd({SIGTERM, SIGHUP});
    QObject::connect(&sessionEnd, &SignalNotifier::received, [this] { endSession(); });
    // On failure start has already run exitInstance through finish, so m_exitCode holds its code.
    if (!start())
        return m_exitCode;
    // With no main frame, no loop runs and shutdown follows at once.
    if (m_mainFrame)
        QApplication::exec();
    stopServingShell(); // a request taken from now on would never be carried out
    delete m_mainFrame;
    return finish();
}

void Application::endSession()
{
    if (m_mainFrame)
        m_mainFrame->saveWorkspace();
    stopServingShell();
    // Every loop ends, a dialog's too; the windows close and the exit hook runs after it.
    QCoreApplication::exit(0);
}

void Application::stopServingShell()
{
    delete m_shellServer;
    m_shellServer = nullptr;
}

bool Application::start()
{
    enableSessionRestart();
    ContextMenuKey::install();
    if (initInstance())
        return true;
    // initInstance may have made a main frame before failing; it is deleted before exitInstance
    // runs.
    delete m_mainFrame;
    finish();
    return false;
}

int Application::finish()
{
    m_exitCode = exitInstance();
    return m_exitCode;
}

void Application::enableSessionRestart()
{
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Remembers which toolkit application has the hook: a second Application on the same toolkit
    // does not connect twice, while a new toolkit, after the old one is gone and the pointer has
    // become null, connects again.
    static QPointer<QGuiApplication> connected;
    if (!gui || connected == gui)
        return;
    connected = gui;
    // Asks for the application of the moment: one toolkit may outlive several of them.
    QObject::connect(gui, &QGuiApplication::saveStateRequest, gui, [](QSessionManager& manager) {
        const Application* app = Application::instance();
        if (!app || !(app->restartSupport() & RestartSupport))
            return;
        // Asks the session manager to start the program again with --restart only while it runs at
        // session end.
        manager.setRestartHint(QSessionManager::RestartIfRunning);
        manager.setRestartCommand({QCoreApplication::applicationFilePath(),
                                   QStringLiteral("--restart")});
    });
}

bool Application::initInstance()
{
    // The base start-up succeeds without making a main frame, so run then skips the loop.
    return true;
}

int Application::exitInstance()
{
    // The recent list is written back only if loadStdProfileSettings created it.
    if (m_recentFiles)
        m_recentFiles->save(profile());
    return 0;
}

void Application::preLoadState() {}

void Application::setAppId(const QString& id)
{
    m_appId = id;
    QGuiApplication::setDesktopFileName(id);
    QCoreApplication::setApplicationName(id); // the X11 window class
}

QString Application::appName() const
{
    const QString name = Resources::instance().string(ids::AppTitleString);
    // Falls back to the executable's file name when the title string is empty.
    return name.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : name;
}

void Application::setRegistryKey(const QString& key)
{
    m_registryKey = key;
    // Dropped so the next profile() call opens the profile under the new key.
    m_profile.reset();
}

Profile& Application::profile() const
{
    // Made on first use, also from const callers, under the registry key or, if none was set, the
    // application name.
    if (!m_profile)
        m_profile = std::make_unique<Profile>(m_registryKey.isEmpty() ? appName() : m_registryKey,
                                              appName());
    return *m_profile;
}

void Application::loadStdProfileSettings(int recentFileCount)
{
    // Capped at the size of the command id range: if that range ran from 100 to 103, at most 4
    // entries would be kept whatever count is asked for.
    m_recentFiles = std::make_unique<RecentFileList>(
        std::min(recentFileCount, ids::FileRecentLast - ids::FileRecentFirst + 1));
    m_recentFiles->load(profile());
}

void Application::addToRecentFileList(const QString& path)
{
    if (m_recentFiles)
        m_recentFiles->add(path);
}

int Application::getInt(const QString& entry, int defaultValue) const
{
    return profile().getInt(SettingsSection, entry, defaultValue);
}

bool Application::writeInt(const QString& entry, int value)
{
    return profile().writeInt(SettingsSection, entry, value);
}

QString Application::getString(const QString& entry, const QString& defaultValue) const
{
    return profile().getString(SettingsSection, entry,
                                                                defaultValue);
}

bool Application::writeString(const QString& entry, const QString& value)
{
    return profile().writeString(SettingsSection, entry, value);
}

QByteArray Application::getBinary(const QString& entry) const
{
    return profile().getBinary(SettingsSection, entry);
}

bool Application::writeBinary(const QString& entry, const QByteArray& value)
{
    return profile().writeBinary(SettingsSection, entry, value);
}

void Application::addDocumentTemplate(std::unique_ptr<DocumentTemplate> docTemplate)
{
    m_templates.push_back(std::move(docTemplate));
}

DocumentTemplate* Application::templateFor(const QString& path) const
{
    if (m_templates.empty())
        return nullptr;
    for (const auto& docTemplate : m_templates) {
        if (docTemplate->listsExtensionOf(path))
            return docTemplate.get();
    }
    // With no extension match, the first template added takes the file.
    return m_templates.front().get();
}

QStringList Application::openFileFilters() const
{
    QStringList filters;
    for (const auto& docTemplate : m_templates) {
        const QString filter = docTemplate->openFilter();
        if (!filter.isEmpty())
            filters.append(filter);
    }
    // The catch-all filter always comes last, also when no template gives a filter.
    filters.append(QStringLiteral("All Files (*)"));
    return filters;
}

Document* Application::openDocumentFile(const QString& path)
{
    // Made absolute first so one file reached through different relative paths finds the document
    // already open.
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    for (const auto& docTemplate : m_templates) {
        Document* open = docTemplate->findDocument(fullPath);
        // A document with no views is not reused; the path then goes to templateFor like a new
        // file.
        if (open && !open->views().empty()) {
            if (ChildFrame* frame = open->views().front()->frame())
                frame->activateFrame();
            return open;
        }
    }
    DocumentTemplate* docTemplate = templateFor(fullPath);
    return docTemplate ? docTemplate->openDocumentFile(fullPath) : nullptr;
}

void Application::onFileOpen()
{
    // A cancelled dialog gives an empty list and opens nothing.
    for (const QString& path : promptOpenFileNames())
        openDocumentFile(path);
}

void Application::onFilePrintSetup()
{
    PrintSetupDialog dialog(&printer(), m_mainFrame);
    dialog.exec();
}

bool Application::saveAllModified()
{
    for (const auto& docTemplate : m_templates) {
        for (Document* document : docTemplate->documents()) {
            // Stops at the first document whose saveModified returns false; later documents are
            // not asked.
            if (!document->saveModified())
                return false;
        }
    }
    return true;
}

void Application::setMainFrame(MainFrame* frame)
{
    m_mainFrame = frame;
    if (frame)
        QObject::connect(frame, &QObject::destroyed, [] { QCoreApplication::quit(); });
}

MainFrame* Application::mainFrame() const
{
    return m_mainFrame;
}

DocumentArea* Application::documentArea() const
{
    return m_mainFrame ? m_mainFrame->documentArea() : nullptr;
}

void Application::parseCommandLine(CommandLineInfo& info) const
{
    // The program path is dropped before parsing.
    info.parse(QCoreApplication::arguments().mid(1));
}

bool Application::processShellCommand(const CommandLineInfo& info)
{
    using Command = CommandLineInfo::ShellCommand;
    switch (info.shellCommand) {
    case Command::New:
        if (handlesCommand(ids::FileNew))
            runCommand(ids::FileNew);
        else if (!m_templates.empty())
            m_templates.front()->openDocumentFile(QString());
        // New counts as success only if a main frame exists afterwards.
        return m_mainFrame != nullptr;
    case Command::Open:
        // all_of stops at the first file that fails to open, leaving later files untried; the
        // returned document pointer is read as true or false.
        return std::all_of(info.files.begin(), info.files.end(),
                           [this](const QString& file) { return openDocumentFile(file); });
    case Command::Print:
    case Command::PrintTo: {
        ShellRequest request = absoluteRequest(info.files);
        request.command = info.shellCommand == Command::Print ? ShellRequest::Command::Print
                                                              : ShellRequest::Command::PrintTo;
        request.printerName = info.printerName;
        // A running program prints them; else this one does, and then ends.
        if (!isShellServer() && ShellRequestServer::send(shellSocketName(), request))
            return false;
        // Printed here when no other program took the request, including when this process is
        // itself the server; false is returned after printing too.
        printFiles(request.paths, request.printerName);
        return false;
    }
    case Command::ShellOpen: {
        // With no files a plain start is enough.
        if (info.files.isEmpty())
            return true;
        const ShellRequest request = absoluteRequest(info.files);
        // A running program takes the files; else this one opens them once started.
        if (!isShellServer() && ShellRequestServer::send(shellSocketName(), request))
            return false;
        // Taken like a request from the shell, once the start-up is over.
        if (m_mainFrame)
            QTimer::singleShot(0, m_mainFrame, [this, request] { handleShellRequest(request); });
        return true;
    }
    case Command::Register:
        registerShellFileTypes();
        return false;
    case Command::Unregister:
        unregisterShellFileTypes();
        return false;
    case Command::Restart:
    case Command::Nothing:
        return true;
    }
    return true;
}

bool Application::isShellServer() const
{
    // A server that failed to listen does not count, so this process still tries to send to
    // another one.
    return m_shellServer && m_shellServer->isListening();
}

ShellRequest Application::absoluteRequest(const QStringList& files)
{
    ShellRequest request;
    // Made absolute here because the receiving process may have a different working directory.
    for (const QString& file : files)
        request.paths.append(QFileInfo(file).absoluteFilePath());
    return request;
}

void Application::enableShellOpen()
{
    // One server at most; later calls do nothing.
    if (m_shellServer)
        return;
    m_shellServer = new ShellRequestServer(shellSocketName());
    QObject::connect(m_shellServer, &ShellRequestServer::requestReceived,
                     [this](const ShellRequest& request) { handleShellRequest(request); });
    m_shellServer->listen();
}

ShellRegistration Application::shellRegistration() const
{
    std::vector<const DocumentTemplate*> templates;
    for (const auto& docTemplate : m_templates)
        templates.push_back(docTemplate.get());
    // The id falls back to the application name when no app id was set, the same rule
    // shellSocketName uses.
    return ShellRegistration({m_appId.isEmpty() ? appName() : m_appId, appName(),
                              QCoreApplication::applicationFilePath(), m_programIconId},
                             templates);
}

bool Application::registerShellFileTypes()
{
    return shellRegistration().registerTypes();
}

void Application::unregisterShellFileTypes()
{
    shellRegistration().unregisterTypes();
}

QString Application::shellSocketName() const
{
    // For example, an app id of editor gives the socket name editor.shell.
    return (m_appId.isEmpty() ? appName() : m_appId) + QStringLiteral(".shell");
}

void Application::handleShellRequest(const ShellRequest& request)
{
    if (request.command == ShellRequest::Command::Open) {
        for (const QString& path : request.paths)
            openDocumentFile(path);
        if (m_mainFrame) {
            // Brought to the front so the files opened at the shell's request are seen.
            m_mainFrame->raise();
            m_mainFrame->activateWindow();
        }
    } else {
        printFiles(request.paths, request.printerName);
    }
}

Application::MessageResult Application::messageBox(const QString& text, MessageButtons buttons,
                                                   MessageIcon icon)
{
    return doMessageBox(text, buttons, icon);
}

Application::MessageResult Application::messageBox(int stringId, MessageButtons buttons,
                                                   MessageIcon icon)
{
    return doMessageBox(Resources::instance().string(stringId), buttons, icon);
}

QPrinter& Application::printer()
{
    // Made on first use and kept, so settings from the print setup dialog carry over to later
    // printing.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    return *m_printer;
}

Application::MessageResult Application::doMessageBox(const QString& text, MessageButtons buttons,
                                                     MessageIcon icon)
{
    // Titled with the application name and parented to the main frame, which may be null.
    QMessageBox box(standardIcon(icon), appName(), text, standardButtons(buttons), m_mainFrame);
    return resultOf(box.exec());
}

QStringList Application::promptOpenFileNames()
{
    // Filters are joined with ";;", the separator QFileDialog expects between them.
    return QFileDialog::getOpenFileNames(m_mainFrame, QString(), QString(),
                                         openFileFilters().join(QStringLiteral(";;")));
}

QString Application::promptSaveFileName(const QString& suggestedPath,
                                        const DocumentTemplate* docTemplate)
{
    // Without a template the dialog offers no filter.
    const QString filter = docTemplate ? docTemplate->openFilter() : QString();
    return QFileDialog::getSaveFileName(m_mainFrame, QString(), suggestedPath, filter);
}

void Application::onOpenRecentFile(int id)
{
    if (!m_recentFiles)
        return;
    // value() gives an empty string for an index past the list's end, which the next check skips.
    const QString path = m_recentFiles->files().value(id - ids::FileRecentFirst);
    if (!path.isEmpty() && !openDocumentFile(path))
        m_recentFiles->remove(path); // the open has said why
}

void Application::onAppExit()
{
    if (m_mainFrame)
        m_mainFrame->close();
}

void Application::printFiles(const QStringList& files, const QString& printerName)
{
    // An empty name keeps whichever printer was chosen before.
    if (!printerName.isEmpty())
        printer().setPrinterName(printerName);
    for (const QString& file : files) {
        // Checked before opening: a document this loop opens is closed again after printing, while
        // one already open stays open.
        const bool wasOpen = std::any_of(m_templates.begin(), m_templates.end(),
                                         [&](const auto& t) { return t->findDocument(file); });
        Document* document = openDocumentFile(file);
        if (!document || !m_mainFrame)
            continue;
        // Its window is active now: the print command reaches its view.
        m_mainFrame->routeCommand(ids::FilePrintDirect);
        if (!wasOpen)
            document->onCloseDocument();
    }
}

} // namespace desk
