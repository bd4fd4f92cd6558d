#pragma once

#include "framework/app/CommandLineInfo.h"
#include "framework/document/ApplicationServices.h"
#include "framework/shell/ShellRegistration.h"
#include "framework/shell/ShellRequest.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QApplication;
class QPrinter;

namespace desk {

class Document;
class DocumentTemplate;
class MainFrame;
class Profile;
class RecentFileList;
class ShellRequestServer;

// The application object: one per program, the last target of every routed command. A
// program derives from it, overrides the hooks and calls run() from main().
// Commands of its own: Exit (57665) and the recent-file items (57616-57631); a derived class
// binds Open (onFileOpen) and Print Setup (onFilePrintSetup) if it offers them.
class Application : public ApplicationServices {
public:
    Application();
    ~Application() override;

    static Application* instance();

    // Starts the toolkit (on its X11 platform), runs the start hook and, when it succeeds, the
    // message loop until the main window closes; returns the exit hook's result. A session
    // ending (SIGTERM, SIGHUP) ends the loop too, with the workspace saved and no questions.
    int run(int& argc, char** argv);
    // The same steps for a caller that runs the loop itself: start() runs the start hook and on
    // failure destroys any main window and runs the exit hook at once (its result in exitCode).
    bool start();
    int finish();
    int exitCode() const { return m_exitCode; }

    // Hooks.
    virtual bool initInstance();
    virtual int exitInstance();
    void preLoadState() override;

    // Identity. The application id names the desktop entry and is the windows' class.
    void setAppId(const QString& id);
    const QString& appId() const { return m_appId; }
    QString appName() const override; // string 57344, else the program file name
    // Restart support flags; with RestartSupport set, a session manager restarts the program
    // (with --restart) when the session is restored.
    static constexpr unsigned RestartSupport = 0x01;
    void setRestartSupport(unsigned flags) { m_restartFlags = flags; }
    unsigned restartSupport() const { return m_restartFlags; }
    void setProgramIconId(int id) { m_programIconId = id; }

    // Profile: the registry key names the folder, the application name the file.
    void setRegistryKey(const QString& key);
    Profile& profile() const override; // made on first use, under the registry key
    void loadStdProfileSettings(int recentFileCount);
    RecentFileList* recentFiles() const override { return m_recentFiles.get(); }
    void addToRecentFileList(const QString& path) override;
    // Values of the application's own section.
    int getInt(const QString& entry, int defaultValue) const;
    bool writeInt(const QString& entry, int value);
    QString getString(const QString& entry, const QString& defaultValue = QString()) const;
    bool writeString(const QString& entry, const QString& value);
    QByteArray getBinary(const QString& entry) const;
    bool writeBinary(const QString& entry, const QByteArray& value);
    static const char* const SettingsSection;

    // Document templates, in registration order; the application owns them.
    void addDocumentTemplate(std::unique_ptr<DocumentTemplate> docTemplate);
    const std::vector<std::unique_ptr<DocumentTemplate>>& documentTemplates() const override
    {
        return m_templates;
    }
    // The template listing the path's extension, else the first.
    DocumentTemplate* templateFor(const QString& path) const;
    // Open dialog filters in registration order, the all-files entry last.
    QStringList openFileFilters() const;
    // Opens a file in a new window, or activates the window that already shows it.
    Document* openDocumentFile(const QString& path) override;
    void onFileOpen();
    void onFilePrintSetup();
    bool saveAllModified();

    // Main window.
    void setMainFrame(MainFrame* frame);
    MainFrame* mainFrame() const;

    // Command line and shell.
    void parseCommandLine(CommandLineInfo& info) const;
    // Carries the record out; false after register, unregister or print, and when it fails.
    bool processShellCommand(const CommandLineInfo& info);
    // Listens for the shell's open and print requests on the per-user socket.
    void enableShellOpen();
    bool registerShellFileTypes();
    void unregisterShellFileTypes();
    QString shellSocketName() const;
    void handleShellRequest(const ShellRequest& request);

    // Message boxes, captioned with the application name.
    MessageResult messageBox(const QString& text, MessageButtons buttons = MessageButtons::Ok,
                             MessageIcon icon = MessageIcon::None) override;
    MessageResult messageBox(int stringId, MessageButtons buttons = MessageButtons::Ok,
                             MessageIcon icon = MessageIcon::None);

    // The printer that Print Setup chooses and direct printing uses.
    QPrinter& printer() override;

    // Overridable prompts (tests answer them without a dialog).
    virtual MessageResult doMessageBox(const QString& text, MessageButtons buttons,
                                       MessageIcon icon);
    virtual QStringList promptOpenFileNames();
    QString promptSaveFileName(const QString& suggestedPath,
                               const DocumentTemplate* docTemplate) override;

protected:
    void onOpenRecentFile(int id);
    void onAppExit();

private:
    void enableSessionRestart();
    void endSession();
    void stopServingShell();
    bool isShellServer() const;
    static ShellRequest absoluteRequest(const QStringList& files);
    ShellRegistration shellRegistration() const;
    void printFiles(const QStringList& files, const QString& printerName);
    DocumentArea* documentArea() const override;

    std::unique_ptr<QApplication> m_qtApplication;
    std::vector<std::unique_ptr<DocumentTemplate>> m_templates;
    QPointer<MainFrame> m_mainFrame;
    mutable std::unique_ptr<Profile> m_profile;
    std::unique_ptr<RecentFileList> m_recentFiles;
    std::unique_ptr<QPrinter> m_printer;
    ShellRequestServer* m_shellServer = nullptr;
    QString m_registryKey;
    QString m_appId;
    unsigned m_restartFlags = 0;
    int m_programIconId = 0;
    int m_exitCode = 0;
};

} // namespace desk
