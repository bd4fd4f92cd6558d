/*
 * Builds the about box from its dialog template and runs it modally.
 */
#include "viewer/CAboutDlg.h"

#include "viewer/MirocleIds.h"

CAboutDlg::CAboutDlg() : desk::TemplateDialog(mirocle::ids::AboutDialog) {}

CAboutDlg::~CAboutDlg() = default;

int CAboutDlg::DoModal()
{
    return doModal();
}
