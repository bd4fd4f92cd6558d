// Commands as a user gives them to the program's own frame: chosen from its dockable menu bar
// and its pane menu with the pointer, pressed as keys, assigned to keys in the customise
// dialog. Real pointer and key input (XTest) on the private X server.

#include "MirocleWindowsTest.h"

#include "ServerPointer.h"
#include "framework/bars/CustomizeDialog.h"
#include "framework/bars/DockableMenuBar.h"
#include "framework/core/CommandIds.h"
#include "framework/core/CommandState.h"
#include "framework/core/CommandTarget.h"
#include "framework/core/MenuItem.h"
#include "framework/core/RecentFileList.h"
#include "framework/core/Resources.h"
#include "framework/document/Document.h"
#include "framework/document/DocumentArea.h"
#include "viewer/CMainFrame.h"
#include "viewer/CMirocleApp.h"
#include "viewer/COutputList.h"
#include "viewer/COutputWnd.h"
#include "viewer/MirocleIds.h"

#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <X11/keysym.h>

#include <map>

namespace {

// Takes every command, enabled, while it has the keyboard focus. The frame puts a focused
// widget that takes commands first on the route (as it does for the output list), so each
// choice ends here, counted, instead of in the program's handlers.
class CommandCounter : public QWidget, public desk::CommandTarget {
public:
    explicit CommandCounter(QWidget* parent) : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(8, 8);
    }
    bool handlesCommand(int id) const override { return id > 0; }
    bool updateCommand(desk::CommandState& state) override
    {
        state.enable();
        return true;
    }
    bool runCommand(int id) override
    {
        ++runs[id];
        return true;
    }

    std::map<int, int> runs;
};

QString plain(QString text)
{
    return text.remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
}

struct MenuCommand {
    QStringList titles;
    int id;
};

// Every command item of a menu resource with its title path, and the items the framework adds
// to the program's menus: the pane menu's Customize in place of the View menu's placeholder,
// and the windows dialog in the Window menu.
void collectCommands(const std::vector<desk::MenuItem>& items, const QStringList& path, QList<MenuCommand>& into)
{
    for (const desk::MenuItem& item : items) {
        const QStringList titles = path + QStringList{plain(item.text)};
        if (item.kind == desk::MenuItem::Popup)
            collectCommands(item.items, titles, into);
        else if (item.kind == desk::MenuItem::Command && item.commandId == desk::ids::ViewToolbar)
            into << MenuCommand{path + QStringList{"Customize..."}, mirocle::ids::ViewCustomize};
        else if (item.kind == desk::MenuItem::Command)
            into << MenuCommand{titles, item.commandId};
        if (item.kind == desk::MenuItem::Command && item.commandId == desk::ids::WindowNew)
            into << MenuCommand{path + QStringList{"Windows..."}, mirocle::ids::WindowManager};
    }
}

QList<MenuCommand> commandsOfMenu(int menuId, const QString& onlyTitle = QString())
{
    QList<MenuCommand> commands;
    for (const desk::MenuItem& top : *desk::Resources::instance().menu(menuId)) {
        if (onlyTitle.isEmpty() || plain(top.text) == onlyTitle)
            collectCommands(top.items, {plain(top.text)}, commands);
    }
    return commands;
}

// The X keysym of a key as an accelerator table spells it.
unsigned long keysymOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return XK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return XK_BackSpace;
    case Qt::Key_Delete: return XK_Delete;
    case Qt::Key_Insert: return XK_Insert;
    default: return 0;
    }
}

QList<unsigned long> modifierKeysOf(Qt::KeyboardModifiers modifiers)
{
    QList<unsigned long> keys;
    if (modifiers & Qt::ControlModifier)
        keys << XK_Control_L;
    if (modifiers & Qt::ShiftModifier)
        keys << XK_Shift_L;
    if (modifiers & Qt::AltModifier)
        keys << XK_Alt_L;
    return keys;
}

ServerPointer::Step pressKeys(const QKeySequence& keys)
{
    const QKeyCombination combination = keys[0];
    return ServerPointer::typeKey(keysymOf(combination.key()), modifierKeysOf(combination.keyboardModifiers()));
}

} // namespace

class MirocleCommandsTest : public MirocleWindowsTest {
protected:
    // From here on every routed command is counted and runs nothing else.
    void countCommands()
    {
        m_counter = new CommandCounter(m_frame->statusBar());
        m_frame->statusBar()->addPermanentWidget(m_counter);
        m_frame->activateWindow();
        m_counter->setFocus();
        ASSERT_TRUE(pumpUntil([this] { return QApplication::focusWidget() == m_counter; }));
    }

    // Plays the input, waits until a command has run (or until the input had its effect) and a
    // little longer, so that a second run would show too, then gives what ran.
    std::map<int, int> runsOf(const QList<ServerPointer::Step>& input, std::function<bool()> done = {})
    {
        m_counter->runs.clear();
        if (!done)
            done = [this] { return !m_counter->runs.empty(); };
        ServerPointer::play(input);
        pumpUntil(done);
        pumpUntil([] { return !QApplication::activePopupWidget(); });
        pump(150);
        return m_counter->runs;
    }

    void expectEachRunsOnce(const QList<MenuCommand>& commands)
    {
        for (MenuCommand command : commands) {
            // The recent-file item shows the first file of the list in place of its own text.
            if (command.id == desk::ids::FileRecentFirst)
                command.titles.last() = plain(theApp.recentFiles()->menuText(0));
            SCOPED_TRACE(command.titles.join(" > ").toStdString());
            EXPECT_EQ(runsOf(ServerPointer::chooseFromMenuBar(dockableMenuBar(), command.titles)),
                      (std::map<int, int>{{command.id, 1}}));
        }
    }

    // A triangle as ASCII STL, or an empty DXF drawing.
    desk::Document* openModel(const std::string& name)
    {
        const bool drawing = name.size() > 4 && name.substr(name.size() - 4) == ".dxf";
        const std::filesystem::path path =
            writeModel(name, drawing ? "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"
                                     : "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                       "vertex 0 1 0\nendloop\nendfacet\nendsolid t\n");
        desk::Document* document = theApp.openDocumentFile(QString::fromStdString(path.string()));
        pump(300);
        return document;
    }

    // Opens the menus of the path with the pointer (an item with a submenu opens it when
    // clicked), looks at the last once it is drawn and closes them all again. The menu bar's
    // menus run a loop of their own, so the look is taken from within it.
    bool lookAtMenu(const QStringList& titles, const std::function<void(QMenu*)>& look)
    {
        return lookAtMenu(ServerPointer::chooseFromMenuBar(dockableMenuBar(), titles), titles.last(), look);
    }

    // The same for a menu that the steps open, the one with that title.
    static bool lookAtMenu(const QList<ServerPointer::Step>& opening, const QString& title,
                           const std::function<void(QMenu*)>& look)
    {
        const auto lastOpen = [title] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->title().remove('&') == title ? menu : nullptr;
        };
        bool looked = false;
        bool done = false;
        ServerPointer::play(opening
                            + QList<ServerPointer::Step>{ServerPointer::waitFor(lastOpen),
                                                         ServerPointer::step([lastOpen, look, &looked, &done] {
                                                             pump(200);   // drawn on the screen by now
                                                             if (QMenu* menu = lastOpen()) {
                                                                 look(menu);
                                                                 looked = true;
                                                             }
                                                             while (QWidget* popup = QApplication::activePopupWidget())
                                                                 popup->close();
                                                             done = true;
                                                         })});
        return pumpUntil([&done] { return done && !QApplication::activePopupWidget(); }) && looked;
    }

    CommandCounter* m_counter = nullptr;
};

TEST_F(MirocleCommandsTest, EveryCommandOfTheFramesMenuRunsOnceWhenChosen)
{
    // A file in the recent-file list, so that its item can be chosen.
    ASSERT_NE(openModel("triangle.stl"), nullptr);
    ASSERT_TRUE(m_frame->closeAllDocuments());
    ASSERT_TRUE(pumpUntil([this] { return m_frame->shownMenuId() == mirocle::ids::MainFrame; }));
    countCommands();
    expectEachRunsOnce(commandsOfMenu(mirocle::ids::MainFrame));
}

TEST_F(MirocleCommandsTest, EveryCommandOfTheDocumentMenusRunsOnceWhenChosen)
{
    ASSERT_NE(openModel("triangle.stl"), nullptr);
    ASSERT_EQ(m_frame->shownMenuId(), mirocle::ids::StlType);
    countCommands();
    expectEachRunsOnce(commandsOfMenu(mirocle::ids::StlType));

    // The DXF menu is the one document menu with the View menu.
    ASSERT_NE(openModel("drawing.dxf"), nullptr);
    ASSERT_EQ(m_frame->shownMenuId(), mirocle::ids::DxfType);
    m_counter->setFocus();
    expectEachRunsOnce(commandsOfMenu(mirocle::ids::DxfType, "View"));
}

TEST_F(MirocleCommandsTest, ThePaneMenuShowsOnceAndItsCustomizeRunsOnce)
{
    countCommands();
    const auto paneMenu = [this](const QStringList& titles) {
        desk::DockableMenuBar* bar = dockableMenuBar();
        // A right-click beside the menu bar's items, on the docking area.
        return ServerPointer::click([bar] { return bar->mapToGlobal(QPoint(bar->width() - 6, bar->height() / 2)); }, 3)
            + ServerPointer::chooseFromMenu([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                                            titles);
    };
    EXPECT_EQ(runsOf(paneMenu({"Customize..."})), (std::map<int, int>{{mirocle::ids::ViewCustomize, 1}}));

    // The pane's own item is no command: it hides the pane, once.
    COutputWnd* pane = m_frame->outputPane();
    ASSERT_TRUE(pane->isVisible());
    EXPECT_TRUE(runsOf(paneMenu({"Output"}), [pane] { return pane->isHidden(); }).empty());
    EXPECT_TRUE(pane->isHidden());
}

namespace {

// A command chosen with the keys alone: the keys pressed, one after the other.
struct KeyedChoice {
    const char* keys;
    QList<ServerPointer::Step> input;
    int id;
};

} // namespace

TEST_F(MirocleCommandsTest, CommandsChosenWithTheKeyboardRunOnce)
{
    countCommands();
    using SP = ServerPointer;
    const KeyedChoice choices[] = {
        {"Alt+F, O", {SP::typeKey(XK_f, {XK_Alt_L}), SP::typeKey(XK_o)}, desk::ids::FileOpen},
        {"F10, Down, Down, Enter", {SP::typeKey(XK_F10), SP::typeKey(XK_Down), SP::typeKey(XK_Down), SP::typeKey(XK_Return)},
         desk::ids::FileClose},
        {"Alt, Right, Down, Down, Enter",
         {SP::typeKey(XK_Alt_L), SP::typeKey(XK_Right), SP::typeKey(XK_Down), SP::typeKey(XK_Down), SP::typeKey(XK_Return)},
         desk::ids::ViewStatusBar},
        {"F10, Left, Enter, Enter", {SP::typeKey(XK_F10), SP::typeKey(XK_Left), SP::typeKey(XK_Return), SP::typeKey(XK_Return)},
         desk::ids::AppAbout},
    };
    for (const KeyedChoice& choice : choices) {
        SCOPED_TRACE(choice.keys);
        EXPECT_EQ(runsOf(choice.input), (std::map<int, int>{{choice.id, 1}}));
        // The keyboard is back where it was.
        EXPECT_EQ(QApplication::focusWidget(), m_counter);
    }
}

TEST_F(MirocleCommandsTest, EveryKeyOfTheAcceleratorTableRunsItsCommandOnce)
{
    countCommands();
    for (const desk::Accelerator& accelerator : *desk::Resources::instance().accelerators(mirocle::ids::MainFrame)) {
        SCOPED_TRACE(accelerator.keys.toStdString());
        EXPECT_EQ(runsOf({pressKeys(QKeySequence(accelerator.keys))}),
                  (std::map<int, int>{{accelerator.commandId, 1}}));
    }
}

namespace {

// The customise dialog, once it shows.
desk::CustomizeDialog* shownCustomizeDialog(const CMainFrame* frame)
{
    desk::CustomizeDialog* dialog = frame->findChild<desk::CustomizeDialog*>();
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

QStringList itemTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; list && row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

} // namespace

TEST_F(MirocleCommandsTest, AKeyGivenToAnotherCommandOnTheKeyboardPageRunsThatCommand)
{
    ServerPointer::play(ServerPointer::chooseFromMenuBar(dockableMenuBar(),
                                                         {"View", "Toolbars and Docking Windows", "Customize..."}));
    ASSERT_TRUE(pumpUntil([this] { return shownCustomizeDialog(m_frame); }));
    desk::CustomizeDialog* dialog = shownCustomizeDialog(m_frame);
    const auto commands = dialog->findChild<QListWidget*>("keyboardCommands");
    const auto currentKeys = dialog->findChild<QListWidget*>("currentKeys");
    const auto owner = dialog->findChild<QLabel*>("keyAssignedTo");
    const auto play = [](const QList<ServerPointer::Step>& steps) {
        bool done = false;
        ServerPointer::play(steps + QList<ServerPointer::Step>{ServerPointer::step([&done] { done = true; })});
        return pumpUntil([&done] { return done; });
    };

    QTabBar* pages = dialog->pages()->tabBar();
    ASSERT_TRUE(play(ServerPointer::click([pages] {
        for (int page = 0; page < pages->count(); ++page)
            if (pages->tabText(page) == "&Keyboard")
                return pages->mapToGlobal(pages->tabRect(page).center());
        return QPoint();
    })));
    // The File category comes first; Open shows the key of the accelerator table.
    ASSERT_TRUE(play(ServerPointer::click([commands] { return itemIn(commands, "Open..."); })));
    EXPECT_EQ(itemTexts(currentKeys), QStringList({"Ctrl+O"}));

    // Pressed for Close, the key names the command that has it now, before it moves.
    ASSERT_TRUE(play(ServerPointer::click([commands] { return itemIn(commands, "Close"); })
                     + ServerPointer::click([dialog] { return centreOf(dialog->findChild<QWidget*>("newKey")); })
                     + QList<ServerPointer::Step>{ServerPointer::typeKey(XK_o, {XK_Control_L})}));
    EXPECT_TRUE(pumpUntil([owner] { return owner->text() == "Currently assigned to: Open..."; }))
        << owner->text().toStdString();
    ASSERT_TRUE(play(ServerPointer::click([dialog] { return buttonIn(dialog, "&Assign"); })));
    EXPECT_EQ(itemTexts(currentKeys), QStringList({"Ctrl+O"}));
    ASSERT_TRUE(play(ServerPointer::click([commands] { return itemIn(commands, "Open..."); })));
    EXPECT_EQ(itemTexts(currentKeys), QStringList());
    ASSERT_TRUE(play(ServerPointer::click([dialog] { return buttonIn(dialog, "Close"); })));
    ASSERT_TRUE(pumpUntil([this] { return !shownCustomizeDialog(m_frame); }));

    // The key now closes the active window (the start page) and opens nothing.
    bool openDialogShown = false;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&openDialogShown] {
        if (auto* open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            openDialogShown = true;
            open->reject();
        }
    });
    answerer.start(50);
    ASSERT_EQ(m_frame->documentArea()->frames().size(), 1);
    m_frame->activateWindow();
    ASSERT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == m_frame; }));
    ASSERT_TRUE(play({ServerPointer::typeKey(XK_o, {XK_Control_L})}));
    EXPECT_TRUE(pumpUntil([this] { return m_frame->documentArea()->frames().isEmpty(); }, 3000));
    EXPECT_FALSE(openDialogShown);
}

namespace {

// A menu item's row as the screen shows it.
QImage itemOnScreen(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (plain(action->text()) != title)
            continue;
        const QRect row = menu->actionGeometry(action);
        const QPoint at = menu->mapToGlobal(row.topLeft());
        return menu->screen()->grabWindow(0, at.x(), at.y(), row.width(), row.height()).toImage();
    }
    return QImage();
}

// What is drawn in the left part of an item's row, where its mark or icon goes: the pixels
// unlike the row's background (taken at its right end) and the box around them.
struct MarkInk {
    int pixels = 0;
    QRect box;
    // How much of its box the mark fills: about π/4 for a dot, far less for a tick.
    double fill() const { return box.isEmpty() ? 0 : double(pixels) / (box.width() * box.height()); }
};

MarkInk markInk(const QImage& row, int columnWidth)
{
    const QColor background = row.pixelColor(row.width() - 4, row.height() / 2);
    MarkInk ink;
    for (int y = 1; y < row.height() - 1; ++y)
        for (int x = 1; x < columnWidth; ++x) {
            const QColor pixel = row.pixelColor(x, y);
            if (qAbs(pixel.red() - background.red()) + qAbs(pixel.green() - background.green())
                    + qAbs(pixel.blue() - background.blue()) > 90) {
                ++ink.pixels;
                ink.box |= QRect(x, y, 1, 1);
            }
        }
    return ink;
}

enum class Mark { None, Dot, Tick };

void PrintTo(Mark mark, std::ostream* out)
{
    *out << (mark == Mark::Dot ? "dot" : mark == Mark::Tick ? "tick" : "no mark");
}

Mark markOf(const MarkInk& ink)
{
    if (ink.pixels < 4)
        return Mark::None;
    return ink.fill() > 0.6 ? Mark::Dot : Mark::Tick;
}

struct MenuMark {
    QStringList menu;   // the titles that open it
    QString item;
    Mark mark;
};

} // namespace

TEST_F(MirocleCommandsTest, TheCurrentLookCarriesTheRadioMarkAndTheStatusBarItemATick)
{
    // The frame starts with the default look, Office 2007 in its black style.
    const MenuMark cases[] = {
        {{"View", "Application Look", "Office 2007"}, "Black Style", Mark::Dot},
        {{"View", "Application Look", "Office 2007"}, "Blue Style", Mark::None},
        {{"View", "Application Look"}, "Office 2003", Mark::None},
        {{"View"}, "Status Bar", Mark::Tick},
    };
    for (const MenuMark& each : cases) {
        SCOPED_TRACE((each.menu.join(" > ") + " > " + each.item).toStdString());
        MarkInk ink;
        ASSERT_TRUE(lookAtMenu(each.menu, [&ink, &each](QMenu* menu) { ink = markInk(itemOnScreen(menu, each.item), 22); }));
        EXPECT_EQ(markOf(ink), each.mark);
    }
}

TEST_F(MirocleCommandsTest, CheckedItemsWithIconsShowTheirMark)
{
    const auto markPixels = [](QMenu* menu, const QString& item) { return markInk(itemOnScreen(menu, item), 26).pixels; };

    // Output in the pane menu, checked while the pane shows.
    const QStringList paneMenu{"View", "Toolbars and Docking Windows"};
    int shown = 0, hidden = 0;
    ASSERT_TRUE(lookAtMenu(paneMenu, [&](QMenu* menu) { shown = markPixels(menu, "Output"); }));
    m_frame->outputPane()->logList()->runCommand(mirocle::ids::ViewOutputWindow);   // Hide
    ASSERT_TRUE(pumpUntil([this] { return m_frame->outputPane()->isHidden(); }));
    ASSERT_TRUE(lookAtMenu(paneMenu, [&](QMenu* menu) { hidden = markPixels(menu, "Output"); }));
    EXPECT_GT(shown, hidden + 40) << "checked " << shown << ", unchecked " << hidden;

    // The document list of the tab area: the current document (the last opened) checked; the
    // two documents are of one type, so their icons are alike.
    ASSERT_NE(openModel("a.stl"), nullptr);
    ASSERT_NE(openModel("b.stl"), nullptr);
    QWidget* listButton = m_frame->documentArea()->findChild<QWidget*>("documentMenuButton");
    ASSERT_NE(listButton, nullptr);
    int current = 0, other = 0;
    ASSERT_TRUE(lookAtMenu(ServerPointer::click([listButton] { return centreOf(listButton); }), QString(),
                           [&](QMenu* menu) {
                               current = markPixels(menu, "b.stl");
                               other = markPixels(menu, "a.stl");
                           }));
    EXPECT_GT(current, other + 40) << "current " << current << ", other " << other;
}

TEST_F(MirocleCommandsTest, AMenuItemsTooltipShowsBesideItsMenuAndCoversNoItem)
{
    // File > Open... has the tooltip "Open".
    QRect tip, open, close;
    ASSERT_TRUE(lookAtMenu({"File"}, [&](QMenu* menu) {
        const auto rowOf = [menu](const QString& title) {
            for (QAction* action : menu->actions())
                if (plain(action->text()) == title)
                    return QRect(menu->mapToGlobal(menu->actionGeometry(action).topLeft()), menu->actionGeometry(action).size());
            return QRect();
        };
        open = rowOf("Open...");
        close = rowOf("Close");
        ServerPointer::moveTo(open.center());
        ServerPointer::moveTo(open.center() + QPoint(1, 0));
        QWidget* shown = nullptr;
        pumpUntil([&shown] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->inherits("QTipLabel") && window->isVisible())
                    shown = window;
            return shown;
        }, 5000);
        if (shown)
            tip = shown->geometry();
    }));
    ASSERT_FALSE(tip.isEmpty()) << "no tooltip";
    EXPECT_FALSE(tip.intersects(close));
    EXPECT_FALSE(tip.intersects(open));
    // Level with its item.
    EXPECT_TRUE(tip.top() <= open.bottom() && tip.bottom() >= open.top());
}
