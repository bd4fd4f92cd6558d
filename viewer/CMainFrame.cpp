/*
 * Builds and runs the program's main window. The constructor restores the saved look id from the
 * profile and binds the look, window-manager and customise commands. onCreate then applies that
 * look and sets up the document tabs. It swaps the native menu bar for a dockable one and creates
 * the toolbar manager, status bar, docking manager and output pane, in an order where later steps
 * attach to objects made earlier. loadFrame gives customise buttons to user toolbars restored from
 * a saved workspace. Every look change goes through OnApplicationLook, which applies the row that
 * lookChoiceFor picks and writes the id back to the profile.
 */
#include "viewer/CMainFrame.h"

#include "framework/bars/CommandToolBar.h"
#include "framework/bars/CustomMenus.h"
#include "framework/bars/CustomizeDialog.h"
#include "framework/bars/DockableMenuBar.h"
#include "framework/bars/KeyboardManager.h"
#include "framework/bars/PersonalizedMenus.h"
#include "framework/bars/ToolBarImages.h"
#include "framework/bars/ToolBarManager.h"
#include "framework/core/CommandIds.h"
#include "framework/core/CommandState.h"
#include "framework/core/Resources.h"
#include "framework/core/WaitCursor.h"
#include "framework/docking/DockingManager.h"
#include "framework/docking/PaneContextMenu.h"
#include "framework/document/DocumentArea.h"
#include "framework/frame/FrameStatusBar.h"
#include "framework/frame/WindowsMenu.h"
#include "framework/look/LookManager.h"
#include "framework/look/RegularFont.h"
#include "framework/tabs/DocumentTabGroups.h"
#include "viewer/CMirocleApp.h"
#include "viewer/COutputWnd.h"
#include "viewer/MirocleIds.h"

#include <QMenuBar>

#include <optional>

namespace {

// Profile entry holding the look command id; the constructor reads it and OnApplicationLook
// rewrites it on every change.
const QString ApplicationLookEntry = QStringLiteral("ApplicationLook");
// The largest user button-image file that is read.
constexpr qint64 UserImagesMaximumSize = 819200;
// The commands that personalised menus always show, in this order.
const QList<int> BasicCommands = {
    desk::ids::FileNew,         desk::ids::FileOpen,       desk::ids::FileSave,
    desk::ids::FilePrint,       desk::ids::AppExit,        desk::ids::EditCut,
    desk::ids::EditPaste,       desk::ids::EditUndo,       desk::ids::AppAbout,
    desk::ids::ViewStatusBar,   desk::ids::ViewToolbar,    mirocle::ids::LookOffice2003,
    mirocle::ids::LookVisualStudio2005, mirocle::ids::LookOffice2007Blue, mirocle::ids::LookOffice2007Silver,
    mirocle::ids::LookOffice2007Black,  mirocle::ids::LookOffice2007Aqua, mirocle::ids::LookWindows7};
// Until a saved placement says otherwise.
constexpr QSize DefaultSize(1024, 768);

// What each look command selects. Unknown ids fall back to the last row's manager.
struct LookChoice {
    // The framework look that OnApplicationLook switches to.
    desk::Look look;
    // Applied before the look only when present; nullopt leaves the current style as it is.
    std::optional<desk::Office2007Style> office2007Style;
    // When true, OnApplicationLook puts the docking manager back into smart mode, provided one
    // exists yet.
    bool smartDocking;
};

// Maps a look command id to what OnApplicationLook applies; only the first three rows have
// smartDocking false.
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
    // A missing entry yields mirocle::ids::DefaultLook; the int is cast to unsigned to match the
    // ids the look handlers compare. The look is only stored here and is applied later in
    // onCreate.
    theApp.m_nAppLook = static_cast<unsigned>(theApp.getInt(ApplicationLookEntry, mirocle::ids::DefaultLook));
    // Every id in the FirstLook..LastLook range reaches the same handler, which receives the id
    // that was chosen.
    onCommandRange(mirocle::ids::FirstLook, mirocle::ids::LastLook,
                   [this](int id) { OnApplicationLook(static_cast<unsigned>(id)); });
    // The update handler marks the current look's menu item as the selected radio item.
    onUpdateRange(mirocle::ids::FirstLook, mirocle::ids::LastLook,
                  [this](desk::CommandState& state) { OnUpdateApplicationLook(state); });
    onCommand(mirocle::ids::WindowManager, [this] { OnWindowManager(); });
    onCommand(mirocle::ids::ViewCustomize, [this] { OnViewCustomize(); });
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::onCreate()
{
    // Nothing of this frame is built if the framework's own creation fails.
    if (!desk::MainFrame::onCreate())
        return false;
    // Before any pane exists, so that every pane is made under the chosen look.
    OnApplicationLook(theApp.m_nAppLook);

    desk::TabGroupSettings tabs;
    tabs.style = desk::TabStyle::OneNote;
    tabs.activeTabCloseButton = true;
    tabs.tabIcons = false;
    tabs.autoColor = true;
    tabs.documentMenu = true;
    documentArea()->tabGroups()->setSettings(tabs);

    // The dockable bar mirrors the native menu bar, which is then hidden. The native bar stays the
    // source that the pane, windows, custom and personalised menus attach to below.
    m_menuBar = new desk::DockableMenuBar(this);
    m_menuBar->setSource(menuBar());
    menuBar()->hide();
    m_menuBar->setPaneStyle(m_menuBar->paneStyle() | desk::DockableMenuBar::SizeDynamic
                            | desk::DockableMenuBar::Tooltips | desk::DockableMenuBar::FlyBy);

    // User toolbars take ids from the FirstUserToolbar..LastUserToolbar range. Their buttons route
    // commands through this frame, and new ones are made by OnToolbarCreateNew so that each gets a
    // customise button.
    m_toolBars = new desk::ToolBarManager(this);
    m_toolBars->initUserToolbars(mirocle::ids::FirstUserToolbar, mirocle::ids::LastUserToolbar);
    m_toolBars->setCommandRoute([this](int id) { routeCommand(id); });
    m_toolBars->setCreateHandler([this](const QString& name, int id) { return OnToolbarCreateNew(name, id); });

    m_statusBar = new desk::FrameStatusBar(this);
    m_statusBar->setIdleText(desk::Resources::instance().string(desk::ids::IdleMessageString));
    // Four panes: the message pane first, then the caps, num and scroll lock indicators, whose
    // texts come from string resources.
    m_statusBar->setIndicators({{desk::FrameStatusBar::MessagePane, QString()},
                                {desk::FrameStatusBar::CapsLockIndicator, desk::Resources::instance().string(59137)},
                                {desk::FrameStatusBar::NumLockIndicator, desk::Resources::instance().string(59138)},
                                {desk::FrameStatusBar::ScrollLockIndicator,
                                 desk::Resources::instance().string(59139)}});
    setStatusBar(m_statusBar);

    m_docking = new desk::DockingManager(this);
    // The menu bar may dock on any toolbar edge, panes on any dock edge, and auto-hide is allowed
    // on every edge.
    m_menuBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_docking->enableDocking(Qt::AllDockWidgetAreas);
    addToolBar(Qt::TopToolBarArea, m_menuBar);
    // Set here explicitly because the OnApplicationLook call above ran before m_docking existed,
    // so it skipped its own smart-mode switch.
    m_docking->setDockingMode(desk::DockingManager::Mode::Smart);
    m_docking->enableAutoHide(Qt::AllDockWidgetAreas);

    // A failed output pane aborts creation; on success m_outputPane is set and can be registered
    // and docked.
    if (!CreateDockingWindows())
        return false;
    m_docking->addPane(m_outputPane);
    m_docking->dockPane(m_outputPane, Qt::BottomDockWidgetArea);

    // The pane context menu gets a customise item bound to ViewCustomize, with ViewToolbar as its
    // placeholder command. Its chosen commands are routed like toolbar commands.
    desk::PaneContextMenu::Options paneMenu;
    paneMenu.customizeCommand = mirocle::ids::ViewCustomize;
    paneMenu.placeholderCommand = desk::ids::ViewToolbar;
    m_paneMenu = new desk::PaneContextMenu(m_docking, paneMenu);
    m_paneMenu->setParent(this);
    m_paneMenu->attachTo(menuBar());
    connect(m_paneMenu, &desk::PaneContextMenu::commandRequested, this, [this](int id) { routeCommand(id); });

    // The windows menu knows documents only through these three callbacks: list the tab groups'
    // documents, report the active one, and activate a chosen one.
    auto* windowsMenu = new desk::WindowsMenu(
        {[this] {
             // Collected into a plain QWidget list, the type the windows menu's first callback
             // returns.
             QList<QWidget*> windows;
             for (QWidget* window : documentArea()->tabGroups()->documents())
                 windows.append(window);
             return windows;
         },
         [this] { return documentArea()->tabGroups()->activeDocument(); },
         [this](QWidget* window) { documentArea()->tabGroups()->activateDocument(window); }},
        this);
    // Adds the window-manager item, bound to the WindowManager command that OnWindowManager
    // handles.
    windowsMenu->enableWindowsDialog(mirocle::ids::WindowManager,
                                     desk::Resources::instance().string(mirocle::ids::WindowManagerString), true);
    windowsMenu->attachTo(menuBar());
    // Commands the user adds to or removes from menus in the customise dialog.
    (new desk::CustomMenus(this))->attachTo(menuBar());

    desk::CommandToolBar::enableQuickCustomization(true);
    // The frame owns the images and the manager gets only a pointer, so they live as long as the
    // frame. Loading is tried only when the manager has no user images yet and reads at most
    // UserImagesMaximumSize bytes. If it fails, the manager is left without them.
    m_userImages = std::make_unique<desk::ToolBarImages>();
    if (!m_toolBars->userImages() && m_userImages->load(QStringLiteral("./UserImages.bmp"), UserImagesMaximumSize))
        m_toolBars->setUserImages(m_userImages.get());
    m_toolBars->setBasicCommands(BasicCommands);

    new desk::KeyboardManager(this);
    (new desk::PersonalizedMenus(m_toolBars))->attachTo(menuBar());

    // A change of the regular font settings refreshes the output pane's fonts through
    // OnSettingChange.
    connect(&desk::RegularFont::instance(), &desk::RegularFont::settingsChanged, this, &CMainFrame::OnSettingChange);
    setPrefixTitle(true);
    resize(DefaultSize);
    return true;
}

bool CMainFrame::loadFrame(int resourceId)
{
    if (!desk::MainFrame::loadFrame(resourceId))
        return false;
    // Toolbars the saved workspace brought back get the customise button too.
    for (int index = 0; index < 10; ++index)
        if (desk::CommandToolBar* toolBar = m_toolBars->userToolbarByIndex(index))
            enableCustomizeButton(toolBar);
    return true;
}

// Called by the toolbar manager for each new user toolbar; a null result from the manager is
// passed back unchanged, with no customise button.
desk::CommandToolBar* CMainFrame::OnToolbarCreateNew(const QString& name, int id)
{
    desk::CommandToolBar* toolBar = m_toolBars->createUserToolbar(name, id);
    if (toolBar)
        enableCustomizeButton(toolBar);
    return toolBar;
}

// The button runs ViewCustomize and takes its label from the CustomizeLabelString resource.
void CMainFrame::enableCustomizeButton(desk::CommandToolBar* toolBar)
{
    toolBar->enableCustomizeButton(true, mirocle::ids::ViewCustomize,
                                   desk::Resources::instance().string(mirocle::ids::CustomizeLabelString), true);
}

void CMainFrame::OnWindowManager()
{
    showWindowsDialog();
}

// Modeless; the dialog frees itself when it closes.
void CMainFrame::OnViewCustomize()
{
    auto* dialog = new desk::CustomizeDialog(this, true,
                                             desk::CustomizeDialog::MenuShadows | desk::CustomizeDialog::TextLabels
                                                 | desk::CustomizeDialog::MenuAnimations
                                                 | desk::CustomizeDialog::NoHelp);
    dialog->enableUserDefinedToolbars(true);
    dialog->create();
}

bool CMainFrame::CreateDockingWindows()
{
    desk::DockPane::Options options;
    options.caption = desk::Resources::instance().string(mirocle::ids::OutputCaptionString);
    // The pane's id is ViewOutputWindow, the same command the output list handles to hide it.
    options.id = mirocle::ids::ViewOutputWindow;
    options.initialRect = QRect(0, 0, 100, 100);
    options.gripper = true;
    options.side = Qt::BottomDockWidgetArea;
    options.styles = desk::DockPane::defaultStyles();
    options.floatMulti = true;
    m_outputPane = new COutputWnd(options, this);
    if (!m_outputPane->OnCreate())
        return false;
    // The icon depth follows the application's m_bHiColorIcons setting.
    SetDockingWindowIcons(theApp.m_bHiColorIcons);
    return true;
}

void CMainFrame::SetDockingWindowIcons(bool hiColorIcons)
{
    // For example, with m_bHiColorIcons true the OutputIconHighColour resource is used, otherwise
    // OutputIcon.
    const int icon = hiColorIcons ? mirocle::ids::OutputIconHighColour : mirocle::ids::OutputIcon;
    m_outputPane->setSmallIcon(desk::Resources::instance().icon(icon));
}

void CMainFrame::OnApplicationLook(unsigned id)
{
    // The wait cursor shows for the whole switch and goes away when this returns.
    desk::WaitCursor waitCursor;
    // Stored first so that the update handler's radio mark follows the new look.
    theApp.m_nAppLook = id;

    const LookChoice choice = lookChoiceFor(id);
    desk::LookManager& looks = desk::LookManager::instance();
    // Only this one look touches the 3D tab setting.
    if (choice.look == desk::Look::WindowsXP)
        looks.setWindowsXp3dTabs(true);
    // Set before setLook, so the new look starts with it.
    if (choice.office2007Style)
        looks.setOffice2007Style(*choice.office2007Style);
    looks.setLook(choice.look);
    // m_docking is null during the first call from onCreate, which then sets smart mode itself.
    if (choice.smartDocking && m_docking)
        m_docking->setDockingMode(desk::DockingManager::Mode::Smart);

    // Repaints under the new look; the id is then saved so that the next start restores it.
    update();
    theApp.writeInt(ApplicationLookEntry, static_cast<int>(theApp.m_nAppLook));
}

void CMainFrame::OnUpdateApplicationLook(desk::CommandState& state)
{
    // For example, with look 210 current, only the item whose id is 210 shows as selected.
    state.setRadio(theApp.m_nAppLook == static_cast<unsigned>(state.id()));
}

void CMainFrame::OnSettingChange()
{
    // OnSettingChange is public, so this may run before onCreate has made the pane.
    if (m_outputPane)
        m_outputPane->UpdateFonts();
}
