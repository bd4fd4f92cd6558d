#pragma once

#include "framework/widgets/TemplateDialog.h"

// The about box, built from dialog template 100: program icon, copyright line, the support
// and web links (which do nothing when activated) and OK.
class CAboutDlg : public desk::TemplateDialog {
    Q_OBJECT
public:
    CAboutDlg();
    ~CAboutDlg() override;

    int DoModal();
};
