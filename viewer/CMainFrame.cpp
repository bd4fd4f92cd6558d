#include "viewer/CMainFrame.h"

#include "framework/CommandState.h"
#include "framework/LookManager.h"
#include "framework/WaitCursor.h"
#include "viewer/CMirocleApp.h"
#include "viewer/MirocleIds.h"

#include <optional>

namespace {

const QString ApplicationLookEntry = QStringLiteral("ApplicationLook");

// What each look command selects. Unknown ids fall back to the last row's manager.
struct LookChoice {
    desk::Look look;
    std::optional<desk::Office2007Style> office2007Style;
    bool smartDocking;
};

LookChoice lookChoiceFor(unsigned id)
{
    using desk::Look;
    using desk::Office2007Style;
    switch (id) {
    case mirocle::ids::LookWindows2000:
        return {Look::Windows2000, std::nullopt, false};
    case mirocle::ids::LookOfficeXP:
        return {Look::OfficeXP, std::nullopt, false};
    case mirocle::ids::LookWindowsXP:
        return {Look::WindowsXP, std::nullopt, false};
    case mirocle::ids::LookOffice2003:
        return {Look::Office2003, std::nullopt, true};
    case mirocle::ids::LookVisualStudio2005:
        return {Look::VisualStudio2005, std::nullopt, true};
    case mirocle::ids::LookVisualStudio2008:
        return {Look::VisualStudio2008, std::nullopt, true};
    case mirocle::ids::LookOffice2007Blue:
        return {Look::Office2007, Office2007Style::Blue, true};
    case mirocle::ids::LookOffice2007Black:
        return {Look::Office2007, Office2007Style::Black, true};
    case mirocle::ids::LookOffice2007Silver:
        return {Look::Office2007, Office2007Style::Silver, true};
    case mirocle::ids::LookOffice2007Aqua:
        return {Look::Office2007, Office2007Style::Aqua, true};
    case mirocle::ids::LookWindows7:
        return {Look::Windows7, std::nullopt, true};
    default:
        // The Office 2007 style stays whatever it was.
        return {Look::Office2007, std::nullopt, true};
    }
}

} // namespace

CMainFrame::CMainFrame()
{
    theApp.m_nAppLook = static_cast<unsigned>(theApp.getInt(ApplicationLookEntry, mirocle::ids::DefaultLook));
    onCommandRange(mirocle::ids::FirstLook, mirocle::ids::LastLook,
                   [this](int id) { OnApplicationLook(static_cast<unsigned>(id)); });
    onUpdateRange(mirocle::ids::FirstLook, mirocle::ids::LastLook,
                  [this](desk::CommandState& state) { OnUpdateApplicationLook(state); });
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::onCreate()
{
    if (!desk::MainFrame::onCreate())
        return false;
    // Before any pane exists, so that every pane is made under the chosen look.
    OnApplicationLook(theApp.m_nAppLook);
    setPrefixTitle(true);
    return true;
}

bool CMainFrame::loadFrame(int resourceId)
{
    return desk::MainFrame::loadFrame(resourceId);
}

void CMainFrame::OnApplicationLook(unsigned id)
{
    desk::WaitCursor waitCursor;
    theApp.m_nAppLook = id;

    const LookChoice choice = lookChoiceFor(id);
    desk::LookManager& looks = desk::LookManager::instance();
    if (choice.look == desk::Look::WindowsXP)
        looks.setWindowsXp3dTabs(true);
    if (choice.office2007Style)
        looks.setOffice2007Style(*choice.office2007Style);
    looks.setLook(choice.look);

    update();
    theApp.writeInt(ApplicationLookEntry, static_cast<int>(theApp.m_nAppLook));
}

void CMainFrame::OnUpdateApplicationLook(desk::CommandState& state)
{
    state.setRadio(theApp.m_nAppLook == static_cast<unsigned>(state.id()));
}
