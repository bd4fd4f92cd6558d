#pragma once

#include "framework/app/Application.h"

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

    unsigned m_nAppLook = 0; // the current application look, a command id 205-219
    bool m_bHiColorIcons = true;

private:
    void readAheadCommandLineModel() const;
    bool addDocumentTypes();

    // Never registered: the start page takes no files and is not offered to the shell.
    std::unique_ptr<desk::DocumentTemplate> m_pStartTemplate;
};

extern CMirocleApp theApp;
