/*
 * Builds the test frame and creates it on demand through shown(). A hidden QMenuBar is filled
 * first and used as the menu source that the dockable menu bar, the custom menus and the pane
 * context menu all attach to. Two coloured label documents go into the tab groups. An output pane
 * holds a tab control with a log list. Toolbar and keyboard commands are not executed: their ids
 * are appended to routed for tests to check.
 */
#include "TestFrame.h"

#include "framework/bars/CommandToolBar.h"
#include "framework/bars/CustomMenus.h"
#include "framework/bars/DockableMenuBar.h"
#include "framework/bars/KeyboardManager.h"
#include "framework/core/Resources.h"
#include "framework/bars/ToolBarManager.h"
#include "framework/core/CommandAction.h"
#include "framework/docking/DockPane.h"
#include "framework/docking/DockingManager.h"
#include "framework/docking/PaneContextMenu.h"
#include "framework/frame/FrameStatusBar.h"
#include "framework/tabs/DocumentTabGroups.h"
#include "framework/tabs/TabControl.h"
#include "framework/widgets/ListBox.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTest>

using namespace desk;

namespace {
QWidget* makeDocument(const QString& title, const QColor& colour)
{
    auto* document = new QLabel(title);
    document->setWindowTitle(title);
    document->setAlignment(Qt::AlignCenter);
    document->setAutoFillBackground(true);
    QPalette palette = document->palette();
    palette.setColor(QPalette::Window, colour);
    document->setPalette(palette);
    return document;
}
}

TestFrame* TestFrame::shown()
{
    auto* frame = new TestFrame;
    frame->show();
    // If the window is not exposed before the wait times out, the frame is deleted and null is
    // returned.
    if (QTest::qWaitForWindowExposed(frame))
        return frame;
    delete frame;
    return nullptr;
}

TestFrame::TestFrame()
{
    resize(900, 640);
    setWindowTitle(QStringLiteral("part.step - Test Frame"));

    // The frame fills its own menu bar; the dockable bar shows it in its place.
    menuSource = new QMenuBar(this);
    setMenuBar(menuSource);
    // Hidden so that only the dockable bar's copy of these menus is visible.
    menuSource->hide();
    QMenu* file = menuSource->addMenu(QStringLiteral("&File"));
    file->addAction(makeCommandAction(57601, QStringLiteral("&Open...\tCtrl+O"), file));
    QMenu* view = menuSource->addMenu(QStringLiteral("&View"));
    QMenu* bars = view->addMenu(QStringLiteral("&Toolbars and Docking Windows"));
    // This entry uses placeholderCommand, the same id that is given to the pane context menu
    // below.
    bars->addAction(makeCommandAction(placeholderCommand, QStringLiteral("<placeholder>"), bars));
    view->addAction(makeCommandAction(59393, QStringLiteral("&Status Bar"), view));
    QMenu* help = menuSource->addMenu(QStringLiteral("&Help"));
    help->addAction(makeCommandAction(57664, QStringLiteral("&About..."), help));

    menuBar = new DockableMenuBar(this);
    menuBar->setPaneStyle(DockableMenuBar::Gripper | DockableMenuBar::SizeDynamic
                          | DockableMenuBar::Tooltips | DockableMenuBar::FlyBy);
    menuBar->setSource(menuSource);
    // Rebuilt after setSource, so the bar mirrors the menus added above.
    menuBar->rebuild();
    addToolBar(Qt::TopToolBarArea, menuBar);

    groups = new DocumentTabGroups(this);
    TabGroupSettings settings;
    settings.style = TabStyle::OneNote;
    settings.activeTabCloseButton = true;
    settings.tabIcons = false;
    settings.autoColor = true;
    settings.documentMenu = true;
    groups->setSettings(settings);
    setCentralWidget(groups);
    documentA = makeDocument(QStringLiteral("part.step"), QColor(40, 40, 48));
    documentB = makeDocument(QStringLiteral("Start"), Qt::white);
    groups->addDocument(documentA);
    groups->addDocument(documentB);

    statusBar = new FrameStatusBar(this);
    statusBar->setIndicators({{FrameStatusBar::MessagePane, QString()},
                              {FrameStatusBar::CapsLockIndicator, QStringLiteral("CAP")},
                              {FrameStatusBar::NumLockIndicator, QStringLiteral("NUM")},
                              {FrameStatusBar::ScrollLockIndicator, QStringLiteral("SCRL")}});
    setStatusBar(statusBar);

    docking = new DockingManager(this);
    docking->enableDocking(Qt::AllDockWidgetAreas);
    docking->setDockingMode(DockingManager::Mode::Smart);
    docking->enableAutoHide(Qt::AllDockWidgetAreas);

    DockPane::Options options;
    options.caption = QStringLiteral("Output");
    options.id = outputPaneId;
    options.initialRect = QRect(0, 0, 100, 100);
    outputPane = new DockPane(options, this);
    outputTabs = new TabControl(TabStyle::Flat, TabControl::Location::Bottom, outputPane);
    logList = new ListBox(ListBox::Options(), outputTabs);
    logList->addString(QStringLiteral(">: Welcome to use Tolvane Viewer."));
    logList->addString(QStringLiteral(">: localhost/start.html"));
    outputTabs->addTab(logList, QStringLiteral("Log"), 0, true);
    outputPane->setContent(outputTabs);
    docking->addPane(outputPane);

    toolBars = new ToolBarManager(this);
    // Reserves the ids 59432 to 59441, ten in all, for user toolbars.
    toolBars->initUserToolbars(firstUserToolbar, lastUserToolbar);
    // The id is only recorded, so tests can check that a toolbar button routed its command.
    toolBars->setCommandRoute([this](int id) { routed << id; });
    standardBar = new CommandToolBar(1, QStringLiteral("Standard"), false, this);
    standardBar->addCommand({57601, QStringLiteral("&Open"), style()->standardIcon(QStyle::SP_DialogOpenButton)});
    standardBar->addCommand({0, QString(), QIcon()});
    standardBar->addCommand({57664, QStringLiteral("&About"), style()->standardIcon(QStyle::SP_MessageBoxInformation)});
    toolBars->addToolBar(standardBar);
    // The table is stored in the shared Resources before addTable reads it by its id, so this
    // order is required.
    Resources::instance().setAccelerators(acceleratorTable, {{QStringLiteral("Ctrl+O"), 57601}});
    keyboard = new KeyboardManager(this);
    keyboard->setCommandRoute([this](int id) { routed << id; });
    keyboard->addTable(acceleratorTable, QStringLiteral("Default"));
    customMenus = new CustomMenus(this);
    customMenus->attachTo(menuSource);

    PaneContextMenu::Options menuOptions;
    menuOptions.customizeCommand = customizeCommand;
    menuOptions.placeholderCommand = placeholderCommand;
    paneMenu = new PaneContextMenu(docking, menuOptions);
    // The pane menu attaches to the same hidden menu source as the custom menus.
    paneMenu->attachTo(menuSource);
}
