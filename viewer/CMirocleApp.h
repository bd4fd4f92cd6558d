#pragma once

#include "framework/app/Application.h"

#include <QStringList>

#include <memory>

namespace desk {
class DocumentTemplate;
}

// The program's application object: registers the ten document types, builds the main
// window, carries out the command line and opens the start page last.
class CMirocleApp : public desk::Application {
public:
    CMirocleApp();
    ~CMirocleApp() override;

    bool initInstance() override;
    int exitInstance() override;
    void preLoadState() override;

    void OnAppAbout();

    // Starts reading the first model that the arguments (without the program's name) open,
    // for its render view to take: reading takes longer than building the windows.
    static void readAheadCommandLineModel(const QStringList& arguments);

    unsigned m_nAppLook = 0; // the current application look, a command id 205-219
    bool m_bHiColorIcons = true;

private:
    bool addDocumentTypes();

    // Never registered: the start page takes no files and is not offered to the shell.
    std::unique_ptr<desk::DocumentTemplate> m_pStartTemplate;
};

extern CMirocleApp theApp;
