// The program's windows looked at from inside: the program's own classes run in the test
// process (one program per test process), on a private X server.

#include "MirocleWindowsTest.h"

#include "ServerPointer.h"
#include "ViewerProcess.h"
#include "framework/bars/CommandToolBar.h"
#include "framework/bars/CustomizeDialog.h"
#include "framework/bars/DockableMenuBar.h"
#include "framework/bars/PopupMenu.h"
#include "framework/bars/ToolBarImages.h"
#include "framework/bars/ToolBarManager.h"
#include "framework/core/CommandIds.h"
#include "framework/core/CommandState.h"
#include "framework/core/Resources.h"
#include "framework/document/ChildFrame.h"
#include "framework/document/Document.h"
#include "framework/document/DocumentArea.h"
#include "framework/document/View.h"
#include "framework/frame/WindowsDialog.h"
#include "framework/look/LookManager.h"
#include "framework/tabs/TabControl.h"
#include "viewer/CMainFrame.h"
#include "viewer/CMirocleApp.h"
#include "viewer/COutputList.h"
#include "viewer/COutputWnd.h"
#include "viewer/MirocleIds.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Pixels of a picture that are not the render view's background grey.
int modelPixels(const QImage& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // A pixel counts as model when any one channel is more than 2 away from 26, so (26,
            // 29, 26) counts through its green while (27, 25, 28) does not.
            if (qAbs(qRed(pixel) - 26) > 2 || qAbs(qGreen(pixel) - 26) > 2 || qAbs(qBlue(pixel) - 26) > 2)
                ++count;
        }
    return count;
}

} // namespace

// Runs the event loop for a fixed time. processEvents returns as soon as the queue is empty, so
// the loop keeps polling until the time is up, and one slice can run it up to 20 ms over.
void pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Checks the condition before each slice of event processing, so a condition that already holds
// returns true at once. The result is false only once more than the given milliseconds have passed
// with the condition still false.
bool pumpUntil(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// googletest picks this overload to show a QString in failure messages, quoted so that empty or
// space-padded texts stay visible.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A null widget gives the null point; otherwise the centre of the widget's own rectangle in screen
// coordinates.
QPoint centreOf(const QWidget* widget)
{
    return widget ? widget->mapToGlobal(widget->rect().center()) : QPoint();
}

// The text must match exactly, mnemonic ampersand included, so a button shown as Save is found
// only as "&Save". Hidden buttons are skipped, and the first match in findChildren order wins.
QPoint buttonIn(const QWidget* window, const QString& text)
{
    for (const QAbstractButton* button : window ? window->findChildren<QAbstractButton*>() : QList<QAbstractButton*>()) {
        if (button->text() == text && button->isVisible())
            return centreOf(button);
    }
    return QPoint();
}

// visualItemRect is in the viewport's coordinates, so the viewport, not the list, maps the centre
// to the screen. With duplicate texts the first found item is used, and an absent list or text
// gives the null point.
QPoint itemIn(const QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list ? list->findItems(text, Qt::MatchExactly) : QList<QListWidgetItem*>();
    return found.isEmpty() ? QPoint()
                           : list->viewport()->mapToGlobal(list->visualItemRect(found.first()).center());
}

// The filter sits on the application, so it sees the Show event of every widget in the process,
// not just one window's.
ShownWindows::ShownWindows(const char* className) : m_className(className)
{
    qApp->installEventFilter(this);
}

// inherits compares meta-object class names, so the name must be the fully qualified one, as in
// "desk::WindowsDialog". Every Show of a matching top-level window counts, so one window shown
// twice counts twice. The event is passed on unchanged.
bool ShownWindows::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()
        && watched->inherits(m_className))
        ++m_count;
    return QObject::eventFilter(watched, event);
}

void MirocleWindowsTest::SetUp()
{
    // mkdtemp replaces the XXXXXX in place, which is why the pattern is a writable string handed
    // over through data().
    ASSERT_TRUE(m_server.running());
    std::string pattern = (fs::temp_directory_path() / "mirocle-windows-XXXXXX").string();
    m_home = mkdtemp(pattern.data());
    const ViewerUser user(m_home);
    // Each entry is split at its first '=', so a value that itself holds '=' is kept whole.
    for (const std::string& variable : user.environment()) {
        const auto equals = variable.find('=');
        setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    // The environment is set before the QApplication below is made, so the toolkit reads these
    // values when it starts.
    setenv("QT_QUICK_BACKEND", "software", 1);
    // Application attributes take effect only when set before the QApplication is constructed.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    m_toolkit = std::make_unique<QApplication>(m_argc, m_argv);
    // Without this, closing the last visible window, such as a dialog, would make the application
    // quit its loop.
    QApplication::setQuitOnLastWindowClosed(false);
    m_workingFolder = fs::current_path();
    // The temporary home becomes the working folder before beforeStart, so the files a subclass
    // writes with relative names land there.
    fs::current_path(m_home);
    // A subclass's hook runs before the program starts, so stored settings and files are already
    // in place when the frame reads them.
    beforeStart();
    ASSERT_TRUE(theApp.start());
    m_frame = dynamic_cast<CMainFrame*>(theApp.mainFrame());
    ASSERT_NE(m_frame, nullptr);
    // Gives the new frame time to show and lay out before the test looks at it.
    pump(500);
}

void MirocleWindowsTest::TearDown()
{
    // The frame goes first, then the program's own shutdown, then the toolkit; the widgets must
    // not outlive the QApplication.
    delete theApp.mainFrame();
    theApp.finish();
    m_toolkit.reset();
    // The old working folder is restored before the home is removed, so the process is not left in
    // a deleted folder.
    fs::current_path(m_workingFolder);
    std::error_code ignored;
    fs::remove_all(m_home, ignored);
}

void MirocleWindowsTest::writeProfileValue(const QString& key, const QVariant& value) const
{
    const ViewerUser user(m_home);
    // The QSettings object writes its changes out when it is destroyed at the end of this scope,
    // before the program reads the profile.
    QSettings profile(QString::fromStdString(user.profile().string()), QSettings::IniFormat);
    profile.setValue(key, value);
}

desk::DockableMenuBar* MirocleWindowsTest::dockableMenuBar() const
{
    // Returns the first DockableMenuBar among the frame's descendants, or null if there is none.
    return m_frame->findChild<desk::DockableMenuBar*>();
}

fs::path MirocleWindowsTest::writeModel(const std::string& name, const std::string& content) const
{
    const fs::path path = m_home / name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned. An existing file of that name is overwritten.
    std::ofstream(path) << content;
    return path;
}

TEST_F(MirocleWindowsTest, OutputPaneHoldsOneLogTabWithTheTwoWelcomeLines)
{
    COutputWnd* pane = m_frame->outputPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->logList()->lines(),
              QStringList({">: Welcome to use Tolvane Viewer.", ">: /mirocle/start/index.html"}));

    auto* tabs = pane->findChild<desk::TabControl*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->label(0), "Log");
    // The debug and find lists exist beside the log list, without a tab and without a size.
    const QList<COutputList*> lists = tabs->findChildren<COutputList*>();
    // Three lists: log, debug and find. Only the log list has a tab.
    ASSERT_EQ(lists.size(), 3);
    int unsized = 0;
    // Counts the lists other than the log list whose size is still empty, meaning they were never
    // laid out.
    for (COutputList* list : lists)
        if (list != pane->logList() && list->size().isEmpty())
            ++unsized;
    EXPECT_EQ(unsized, 2);
}

TEST_F(MirocleWindowsTest, CopyAndClearOnlySaySoAndChangeNothing)
{
    COutputList* log = m_frame->outputPane()->logList();
    const QStringList linesBefore = log->lines();
    QApplication::clipboard()->setText(QStringLiteral("left alone"));
    // Both commands run in turn, each expected to show a message box with its own text.
    for (const auto& [command, text] : {std::pair{desk::ids::EditCopy, "Copy output"},
                                        std::pair{desk::ids::EditClear, "Clear output"}}) {
        SCOPED_TRACE(text);
        QString shown;
        // runCommand blocks in the message box's modal loop, so this timer fires inside that loop,
        // records the box's text and accepts it, letting runCommand return.
        QTimer::singleShot(300, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        EXPECT_TRUE(log->runCommand(command));
        EXPECT_EQ(shown, text);
        EXPECT_EQ(log->lines(), linesBefore);
        // The clipboard keeps the text placed there beforehand, which shows that Copy put nothing
        // on it.
        EXPECT_EQ(QApplication::clipboard()->text(), "left alone");
    }
}

TEST_F(MirocleWindowsTest, ShiftF10AndTheMenuKeyOpenTheListsMenuAtTheList)
{
    ASSERT_TRUE(ServerPointer::available());
    COutputList* log = m_frame->outputPane()->logList();
    m_frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
    // A click into the list, below its lines, gives it the keyboard.
    ServerPointer::moveTo(log->mapToGlobal(QPoint(log->width() / 2, log->height() - 8)));
    pump(100);
    ServerPointer::press();
    ServerPointer::release();
    ASSERT_TRUE(QTest::qWaitFor([log] { return log->hasFocus(); }));

    struct Case {
        const char* name;
        unsigned long key;
        bool shift;
    };
    // The same checks run for Shift+F10 and for the Menu key; Shift is held around F10 only.
    for (const Case& item : {Case{"Shift+F10", XK_F10, true}, Case{"Menu", XK_Menu, false}}) {
        SCOPED_TRACE(item.name);
        if (item.shift)
            ServerPointer::keyDown(XK_Shift_L);
        ServerPointer::keyDown(item.key);
        ServerPointer::keyUp(item.key);
        if (item.shift)
            ServerPointer::keyUp(XK_Shift_L);
        // The key events go through the X server, so the popup shows only once the event loop has
        // handled them.
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 3000))
            << "no menu";
        auto* popup = qobject_cast<desk::PopupMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->owner(), log);
        // Asked for from the keyboard, the menu has no place of its own: it opens at the list.
        EXPECT_EQ(popup->pos(), log->mapToGlobal(QPoint(0, 0)));
        QStringList items;
        for (const QAction* action : popup->actions())
            items << action->text();
        EXPECT_EQ(items, QStringList({"&Copy", "&Clear", "", "&Hide"}));
        // Escape closes the popup, and focus must then go back to the list.
        ServerPointer::keyDown(XK_Escape);
        ServerPointer::keyUp(XK_Escape);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 3000));
        EXPECT_TRUE(log->hasFocus());
    }
}

TEST_F(MirocleWindowsTest, HideFromTheListsMenuHidesThePane)
{
    COutputWnd* pane = m_frame->outputPane();
    ASSERT_TRUE(pane->isVisible());
    // Running the command through the list hides the whole pane, not just the list.
    pane->logList()->runCommand(mirocle::ids::ViewOutputWindow);
    pump(200);
    EXPECT_FALSE(pane->isVisible());
}

TEST_F(MirocleWindowsTest, StlWindowHasTheMeshMenuAndGenerateDoesNothing)
{
    // An ASCII STL file holding a single facet.
    const fs::path stl = writeModel("triangle.stl", "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
                                                    "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid t\n");
    ASSERT_NE(theApp.openDocumentFile(QString::fromStdString(stl.string())), nullptr);
    pump(300);
    // Opening an STL file switches the frame to the menu set for that document type.
    EXPECT_EQ(m_frame->shownMenuId(), mirocle::ids::StlType);
    QStringList titles;
    for (QAction* top : m_frame->menuBar()->actions())
        titles << top->text();
    EXPECT_EQ(titles, QStringList({"&File", "Mesh", "&Window", "&Help"}));

    EXPECT_TRUE(m_frame->queryCommand(mirocle::ids::MeshGenerate).isEnabled());
    // Generate is enabled and handled, yet the number of document windows stays the same.
    const auto windowsBefore = m_frame->documentArea()->frames().size();
    EXPECT_TRUE(m_frame->routeCommand(mirocle::ids::MeshGenerate));
    pump(200);
    EXPECT_EQ(m_frame->documentArea()->frames().size(), windowsBefore);
}

TEST_F(MirocleWindowsTest, NewWindowThenClosingOneLeavesTheOtherDrawing)
{
    const fs::path step = sampleFolder() / "bracket.step";
    desk::Document* document = theApp.openDocumentFile(QString::fromStdString(step.string()));
    ASSERT_NE(document, nullptr);
    pump(500);
    m_frame->onWindowNew();
    pump(500);
    // New Window adds a second view of the same document; the title then carries its number.
    ASSERT_EQ(document->views().size(), 2u);
    EXPECT_EQ(m_frame->windowTitle(), "bracket.step:2 - Tolvane Viewer");

    desk::ChildFrame* second = m_frame->activeChildFrame();
    // The view that is not in the active, newest frame is the first one, whichever order views()
    // keeps them in.
    desk::View* first = document->views().front() == second->view() ? document->views().back()
                                                                      : document->views().front();
    second->close();
    pump(800);
    ASSERT_EQ(document->views().size(), 1u);
    ASSERT_EQ(document->views().front(), first);
    // Activated and repainted, the remaining view must still draw the model: more than 1000 pixels
    // that differ from the background grey.
    first->frame()->activateFrame();
    first->update();
    pump(800);
    EXPECT_GT(modelPixels(first->captureWindow()), 1000);
}

// A stored look the frame starts with: the look it selects, and whether a View menu item
// carries the radio mark. The value itself is kept, unchanged, whatever it is.
struct StoredLook {
    // The integer stored under Workspace/ApplicationLook before start.
    int value;
    desk::Look look;
    bool markedInMenu;
};

// Lets googletest name a failing case by its stored value.
void PrintTo(const StoredLook& stored, std::ostream* out) { *out << "look " << stored.value; }

class MirocleStoredLookTest : public MirocleWindowsTest, public ::testing::WithParamInterface<StoredLook> {
protected:
    // Runs before the program starts, so the frame finds this value in the profile.
    void beforeStart() override { writeProfileValue(QStringLiteral("Workspace/ApplicationLook"), GetParam().value); }

    // The look items of the frame's menus that show a mark now.
    QList<int> markedLookItems() const
    {
        // The radio marks are refreshed first, so the checked states read below are current.
        m_frame->updateCommandActions();
        QList<int> marked;
        for (QAction* action : m_frame->menuBar()->findChildren<QAction*>()) {
            const int id = desk::Resources::commandIdOf(action);
            // Only ids within the look range count, and only those whose action is checked.
            if (id >= mirocle::ids::FirstLook && id <= mirocle::ids::LastLook && action->isChecked())
                marked << id;
        }
        return marked;
    }
};

TEST_P(MirocleStoredLookTest, FrameStartsWithTheStoredLookAndWritesItBack)
{
    const StoredLook stored = GetParam();
    // The stored number is kept as it is even when the look falls back; 500 stays 500 while the
    // look becomes Office2007.
    EXPECT_EQ(theApp.m_nAppLook, static_cast<unsigned>(stored.value));
    EXPECT_EQ(desk::LookManager::instance().look(), stored.look);
    // The frame writes the same value back, under the application's own key.
    EXPECT_EQ(theApp.getInt(QStringLiteral("ApplicationLook"), -1), stored.value);
    EXPECT_EQ(markedLookItems(), stored.markedInMenu ? QList<int>{stored.value} : QList<int>{});
}

INSTANTIATE_TEST_SUITE_P(Looks, MirocleStoredLookTest,
                         ::testing::Values(StoredLook{mirocle::ids::LookVisualStudio2005, desk::Look::VisualStudio2005, true},
                                           // Reachable from no menu: only a stored value selects it.
                                           StoredLook{mirocle::ids::LookWindows7, desk::Look::Windows7, false},
                                           // Unassigned ids inside and outside the range fall back.
                                           StoredLook{212, desk::Look::Office2007, false},
                                           StoredLook{0, desk::Look::Office2007, false},
                                           StoredLook{500, desk::Look::Office2007, false}),
                         [](const ::testing::TestParamInfo<StoredLook>& info) {
                             // Case names come from the value, as in Stored212.
                             return "Stored" + std::to_string(info.param.value);
                         });

TEST_F(MirocleWindowsTest, WindowsXpTabsStayThreeDimensionalAfterTheNextLook)
{
    desk::LookManager& looks = desk::LookManager::instance();
    // The setting is off at start; Windows XP turns it on, and it stays on after a change to
    // Office 2003.
    EXPECT_FALSE(looks.windowsXp3dTabs());
    ASSERT_TRUE(m_frame->routeCommand(mirocle::ids::LookWindowsXP));
    ASSERT_TRUE(m_frame->routeCommand(mirocle::ids::LookOffice2003));
    EXPECT_EQ(looks.look(), desk::Look::Office2003);
    EXPECT_TRUE(looks.windowsXp3dTabs());
    // The last look chosen is the one written back.
    EXPECT_EQ(theApp.getInt(QStringLiteral("ApplicationLook"), -1), mirocle::ids::LookOffice2003);
}

desk::WindowsDialog* shownWindowsDialog()
{
    // Null whenever the active modal widget is not a windows dialog, including when no modal
    // widget shows.
    return qobject_cast<desk::WindowsDialog*>(QApplication::activeModalWidget());
}

QPoint entryOf(const QString& title)
{
    // Without a shown dialog the list is null, so the null point comes back.
    return itemIn(shownWindowsDialog() ? shownWindowsDialog()->windowList() : nullptr, title);
}

QPoint buttonOf(const QString& text)
{
    return buttonIn(shownWindowsDialog(), text);
}

// Sends away windows dialogs that show once the test is done with its own: a second one
// would hold the test in its loop.
void sendAwayLaterDialogs(QTimer& timer, const bool& done)
{
    // The lambda keeps a reference to done, so done must live as long as the timer runs. Once done
    // is set, any windows dialog that shows is rejected at the next 50 ms tick.
    QObject::connect(&timer, &QTimer::timeout, [&done] {
        if (done && shownWindowsDialog())
            shownWindowsDialog()->reject();
    });
    timer.start(50);
}

TEST_F(MirocleWindowsTest, WindowsChosenFromTheMenuOpensOneDialogListingTheOpenWindows)
{
    const fs::path stl = writeModel("triangle.stl", "solid t\nendsolid t\n");
    ASSERT_NE(theApp.openDocumentFile(QString::fromStdString(stl.string())), nullptr);
    // With the start page, three windows are open: the start page and these two documents.
    ASSERT_NE(theApp.openDocumentFile(QString::fromStdString((sampleFolder() / "bracket.step").string())), nullptr);
    pump(300);

    // The dialog is modal: what the user does in it runs from the dialog's own loop.
    ShownWindows dialogs("desk::WindowsDialog");
    QStringList listed;
    bool closed = false;
    QTimer second;
    sendAwayLaterDialogs(second, closed);
    // The whole sequence runs inside the dialog's modal loop: open it from the menu, wait for it,
    // read its list, press OK, then mark the test's part as done.
    ServerPointer::play(ServerPointer::chooseFromMenuBar(dockableMenuBar(), {"Window", "Windows..."})
                        + QList<ServerPointer::Step>{ServerPointer::waitFor([] { return shownWindowsDialog(); }),
                                                     ServerPointer::step([&listed] {
                                                         QListWidget* list = shownWindowsDialog()->windowList();
                                                         for (int row = 0; row < list->count(); ++row)
                                                             listed << list->item(row)->text();
                                                     })}
                        + ServerPointer::click([] { return buttonOf("OK"); })
                        + QList<ServerPointer::Step>{ServerPointer::step([&closed] { closed = true; })});
    // Waits until the steps ran and no modal widget is left.
    ASSERT_TRUE(pumpUntil([&closed] { return closed && !QApplication::activeModalWidget(); }));
    pump(300);   // a second dialog would show by now
    EXPECT_EQ(dialogs.count(), 1);
    // Sorted, so the order in which the dialog lists windows does not matter.
    listed.sort();
    EXPECT_EQ(listed, QStringList({"Start", "bracket.step", "triangle.stl"}));
}

// Chosen in the windows dialog: the windows selected (the first clicked, the others added
// with Ctrl held) and the documents whose Save As dialog the Save button brings up.
struct WindowsToSave {
    const char* what;
    QStringList windows;
    QStringList prompted;
};

TEST_F(MirocleWindowsTest, SaveInTheWindowsDialogSavesEachChosenDocumentOnce)
{
    // Read-only files: saving one asks for a new name, which shows that it was saved.
    for (const char* name : {"a.stl", "b.stl"}) {
        const fs::path model = writeModel(name, "solid t\nendsolid t\n");
        fs::permissions(model, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        ASSERT_NE(theApp.openDocumentFile(QString::fromStdString(model.string())), nullptr);
        // a.stl gets a second window, so its windows are titled a.stl:1 and a.stl:2.
        if (std::string(name) == "a.stl")
            m_frame->onWindowNew();
    }
    pump(300);

    QStringList prompted;
    QTimer answerer;
    // Polls every 50 ms for a file dialog, notes the file name it offers and rejects it, so
    // nothing is written and each prompt is counted once.
    QObject::connect(&answerer, &QTimer::timeout, [&prompted] {
        if (auto* prompt = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            prompted << QFileInfo(prompt->selectedFiles().value(0)).fileName();
            prompt->reject();
        }
    });
    answerer.start(50);

    const WindowsToSave cases[] = {
        {"two windows of one document", {"a.stl:1", "a.stl:2"}, {"a.stl"}},
        {"two documents", {"b.stl", "a.stl:2"}, {"a.stl", "b.stl"}},
    };
    QList<QStringList> answers;
    bool closed = false;
    QTimer second;
    sendAwayLaterDialogs(second, closed);
    QList<ServerPointer::Step> steps = ServerPointer::chooseFromMenuBar(dockableMenuBar(), {"Window", "Windows..."});
    steps << ServerPointer::waitFor([] { return shownWindowsDialog(); });
    for (const WindowsToSave& each : cases) {
        // The first window is picked with a plain click, which drops the previous case's
        // selection; the rest are added with Ctrl held.
        steps << ServerPointer::click([title = each.windows.first()] { return entryOf(title); });
        for (const QString& title : each.windows.mid(1)) {
            steps << ServerPointer::step([] { ServerPointer::keyDown(XK_Control_L); });
            steps << ServerPointer::click([title] { return entryOf(title); });
            steps << ServerPointer::step([] { ServerPointer::keyUp(XK_Control_L); });
        }
        steps << ServerPointer::click([] { return buttonOf("&Save"); });
        // The prompts answered and the dialog back; a prompt too many would come meanwhile.
        steps << ServerPointer::waitFor([&prompted, expected = each.prompted.size()] {
            return prompted.size() >= expected && shownWindowsDialog();
        });
        // Leaves time for an extra prompt, which would then show up in this case's answers.
        steps << ServerPointer::step([] { pump(300); });
        // Each case's prompts are stored sorted and then cleared, so the next case starts from
        // zero.
        steps << ServerPointer::step([&answers, &prompted] {
            prompted.sort();
            answers << prompted;
            prompted.clear();
        });
    }
    steps << ServerPointer::click([] { return buttonOf("OK"); });
    steps << ServerPointer::step([&closed] { closed = true; });
    ServerPointer::play(steps);
    ASSERT_TRUE(pumpUntil([&closed] { return closed && !QApplication::activeModalWidget(); }, 30000));
    // One answer list per case means every case got as far as its Save.
    ASSERT_EQ(answers.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(answers[int(i)], cases[i].prompted);
    }
}

// The item the toolbar's customise button offers last, as its menu shows it.
QAction* customizeItem(desk::CommandToolBar* toolBar)
{
    QToolButton* button = toolBar->customizeButton();
    if (!button || !button->menu())
        return nullptr;
    // The menu is filled through aboutToShow, the same way it is before it shows, so the items are
    // read as a user would see them.
    emit button->menu()->aboutToShow();
    const QList<QAction*> items = button->menu()->actions();
    // The last item is returned, or null when the menu is empty.
    return items.isEmpty() ? nullptr : items.back();
}

void expectCustomizeButton(desk::CommandToolBar* toolBar)
{
    SCOPED_TRACE(toolBar->windowTitle().toStdString());
    const QAction* item = customizeItem(toolBar);
    ASSERT_NE(item, nullptr) << "no customise button";
    EXPECT_EQ(item->text(), "Customize...");
    // The item is checked by both its text and its command id.
    EXPECT_EQ(desk::Resources::commandIdOf(item), mirocle::ids::ViewCustomize);
}

// The modeless customise dialog, while it shows.
desk::CustomizeDialog* shownCustomizeDialog()
{
    // The dialog is modeless, so it is not the active modal widget and has to be looked for among
    // the top-level windows.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<desk::CustomizeDialog*>(window); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Steps that make a toolbar with the Toolbars page's New button: its name typed into the
// dialog that asks for it (lower-case letters), then OK.
QList<ServerPointer::Step> newToolbarNamed(const QString& name)
{
    // The input dialog that asks for the name, or null while it is not the active modal widget.
    const auto asking = [] { return qobject_cast<QInputDialog*>(QApplication::activeModalWidget()); };
    QList<ServerPointer::Step> steps = ServerPointer::click([] { return buttonIn(shownCustomizeDialog(), "&New..."); });
    steps << ServerPointer::waitFor(asking);
    steps << ServerPointer::click([asking] { return asking() ? centreOf(asking()->findChild<QLineEdit*>()) : QPoint(); });
    // Ctrl+A selects any text already in the field, so the name typed next replaces it.
    steps << ServerPointer::typeKey(XK_a, {XK_Control_L});
    for (const QChar letter : name)
        steps << ServerPointer::typeKey(XK_a + (letter.unicode() - 'a'));
    steps << ServerPointer::click([asking] { return buttonIn(asking(), "OK"); });
    // The next step waits until the name dialog has gone.
    steps << ServerPointer::waitFor([asking] { return !asking(); });
    return steps;
}

TEST_F(MirocleWindowsTest, UserToolbarsCarryTheCustomizeButtonWhenMadeAndWhenRestored)
{
    ShownWindows dialogs("desk::CustomizeDialog");
    bool done = false;
    ServerPointer::play(
        ServerPointer::chooseFromMenuBar(dockableMenuBar(), {"View", "Toolbars and Docking Windows", "Customize..."})
        + QList<ServerPointer::Step>{ServerPointer::waitFor(shownCustomizeDialog)}
        + ServerPointer::click([] {
              // Finds the page tab by its exact text, ampersand included; without it the step gets
              // the null point.
              QTabBar* pages = shownCustomizeDialog()->pages()->tabBar();
              for (int page = 0; page < pages->count(); ++page)
                  if (pages->tabText(page) == "&Toolbars")
                      return pages->mapToGlobal(pages->tabRect(page).center());
              return QPoint();
          })
        + newToolbarNamed("mine") + newToolbarNamed("other")
        + ServerPointer::click([] { return buttonIn(shownCustomizeDialog(), "Close"); })
        + QList<ServerPointer::Step>{ServerPointer::waitFor([] { return !shownCustomizeDialog(); }),
                                     ServerPointer::step([&done] { done = true; })});
    ASSERT_TRUE(pumpUntil([&done] { return done; }, 30000));
    EXPECT_EQ(dialogs.count(), 1);
    // Both toolbars made in the dialog exist, and each must have a customise button that offers
    // Customize.
    const QList<desk::CommandToolBar*> made = desk::ToolBarManager::of(m_frame)->userToolbars();
    ASSERT_EQ(made.size(), 2);
    for (desk::CommandToolBar* toolBar : made)
        expectCustomizeButton(toolBar);

    // The toolbar's customise button opens the dialog again, once.
    QToolButton* button = made.first()->customizeButton();
    // The button must be visible before a click can reach it.
    ASSERT_TRUE(pumpUntil([button] { return button->isVisible(); }));
    done = false;
    ServerPointer::play(ServerPointer::click([button] { return centreOf(button); })
                        + ServerPointer::chooseFromMenu([button] { return button->menu(); }, {"Customize..."})
                        + QList<ServerPointer::Step>{ServerPointer::waitFor(shownCustomizeDialog),
                                                     ServerPointer::step([&done] { done = true; })});
    ASSERT_TRUE(pumpUntil([&done] { return done; }));
    pump(300);   // a second dialog would show by now
    // One more dialog since the first count, so the button opened exactly one.
    EXPECT_EQ(dialogs.count(), 2);
    shownCustomizeDialog()->close();
    pump(200);
    // The workspace is saved, so the second frame below reads the two user toolbars back.
    m_frame->saveWorkspace();

    // A second frame reads the saved workspace as the next start would.
    auto* restarted = new CMainFrame;
    // A second frame loads from the saved workspace, and the restored toolbars must carry the
    // button too.
    ASSERT_TRUE(restarted->loadFrame(mirocle::ids::MainFrame));
    const QList<desk::CommandToolBar*> restored = desk::ToolBarManager::of(restarted)->userToolbars();
    ASSERT_EQ(restored.size(), 2);
    for (desk::CommandToolBar* toolBar : restored)
        expectCustomizeButton(toolBar);
    delete restarted;
}

TEST_F(MirocleWindowsTest, SettingsChangeGivesTheOutputListsTheRegularFontAgain)
{
    const QList<COutputList*> lists = m_frame->outputPane()->findChildren<COutputList*>();
    ASSERT_EQ(lists.size(), 3);
    QFont odd = QApplication::font();
    odd.setPointSize(31);
    // A font set directly on a widget does not follow QApplication::setFont by itself, so each
    // list ending at the new size shows that the frame gave it the regular font again.
    for (COutputList* list : lists)
        list->setFont(odd);

    QFont changed = QApplication::font();
    changed.setPointSize(changed.pointSize() + 3);
    QApplication::setFont(changed);
    pump(200);
    for (COutputList* list : lists)
        EXPECT_EQ(list->font().pointSize(), changed.pointSize());
}

TEST_F(MirocleWindowsTest, ViewMenuStatusBarItemHidesAndShowsTheStatusBar)
{
    QAction* item = nullptr;
    // Searches every top-level menu for the action with the Status Bar command id; if more than
    // one matches, the last one is used.
    for (QAction* top : m_frame->menuBar()->actions())
        if (top->menu())
            for (QAction* action : top->menu()->actions())
                if (desk::Resources::commandIdOf(action) == desk::ids::ViewStatusBar)
                    item = action;
    ASSERT_NE(item, nullptr) << "no Status Bar item in the View menu";
    ASSERT_TRUE(m_frame->statusBar()->isVisible());
    // The first trigger hides the bar and the second shows it again; the command's check state
    // must follow each time.
    for (bool shownAfter : {false, true}) {
        item->trigger();
        pump(100);
        EXPECT_EQ(m_frame->statusBar()->isVisible(), shownAfter);
        EXPECT_EQ(m_frame->queryCommand(desk::ids::ViewStatusBar).check() == desk::CommandState::Checked, shownAfter);
    }
}

// What the working folder holds as UserImages.bmp when the frame starts; the frame starts
// either way, taking the images only from a usable file within the size limit.
struct UserImagesFile {
    const char* what; // also the case's name
    // QSize() is invalid and so empty, which means no file is written.
    QSize size;  // empty: no file
    bool padToOversize;
    bool taken;
};

void PrintTo(const UserImagesFile& file, std::ostream* out) { *out << file.what << " file"; }

class MirocleUserImagesTest : public MirocleWindowsTest, public ::testing::WithParamInterface<UserImagesFile> {
protected:
    void beforeStart() override
    {
        const UserImagesFile file = GetParam();
        // An empty size leaves the working folder without the file.
        if (file.size.isEmpty())
            return;
        QImage strip(file.size, QImage::Format_RGB32);
        strip.fill(Qt::darkCyan);
        // The working folder is already the temporary home, so the relative name puts the file
        // there.
        ASSERT_TRUE(strip.save(QStringLiteral("UserImages.bmp"), "BMP"));
        if (file.padToOversize)
            fs::resize_file("UserImages.bmp", 819201);
    }
};

TEST_P(MirocleUserImagesTest, FrameStartsAndTakesOnlyAUsableFile)
{
    const UserImagesFile file = GetParam();
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_NE(m_frame->outputPane(), nullptr);
    const desk::ToolBarImages* images = desk::ToolBarManager::of(m_frame)->userImages();
    // Images exist only in the cases marked taken, and the frame starts in every case.
    EXPECT_EQ(images != nullptr, file.taken);
    if (images)
        EXPECT_EQ(images->count(), file.size.width() / 16);
}

INSTANTIATE_TEST_SUITE_P(Files, MirocleUserImagesTest,
                         ::testing::Values(UserImagesFile{"none", QSize(), false, false},
                                           UserImagesFile{"usable", QSize(64, 15), false, true},
                                           UserImagesFile{"oversized", QSize(64, 15), true, false},
                                           UserImagesFile{"narrower", QSize(8, 15), false, false}),
                         [](const ::testing::TestParamInfo<UserImagesFile>& info) { return std::string(info.param.what); });

// The first picture a PDF file holds, as the file stores it (JPEG).
QImage firstPictureIn(const fs::path& pdf)
{
    QFile file(QString::fromStdString(pdf.string()));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray content = file.readAll();
    // The file must contain an image object with DCTDecode somewhere after it, or no picture comes
    // back.
    const qsizetype image = content.indexOf("/Subtype /Image");
    if (image < 0 || content.indexOf("/DCTDecode", image) < 0)
        return QImage();
    // Data starts right after the word stream (6 characters), past the CR and LF that end that
    // line; everything up to endstream is decoded as JPEG.
    qsizetype begin = content.indexOf("stream", image) + 6;
    while (begin < content.size() && (content[begin] == '\r' || content[begin] == '\n'))
        ++begin;
    const qsizetype end = content.indexOf("endstream", begin);
    return end < 0 ? QImage() : QImage::fromData(content.mid(begin, end - begin), "JPEG");
}

// Pixels near the render view's dark background, and light grey ones (the part's faces);
// loose enough for JPEG's noise.
std::pair<int, int> backgroundAndFacePixels(const QImage& picture)
{
    int background = 0, faces = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // Neutral means no two neighbouring channels differ by more than 8. A neutral pixel
            // within 6 of 26 is background; a neutral one with red at 100 or more counts as face,
            // so (120, 118, 125) is a face pixel.
            const bool neutral = qAbs(qRed(pixel) - qGreen(pixel)) <= 8 && qAbs(qGreen(pixel) - qBlue(pixel)) <= 8;
            if (neutral && qAbs(qRed(pixel) - 26) <= 6)
                ++background;
            else if (neutral && qRed(pixel) >= 100)
                ++faces;
        }
    return {background, faces};
}

TEST_F(MirocleWindowsTest, PrintingToAPdfFilePutsThePictureOnThePage)
{
    desk::Document* document =
        theApp.openDocumentFile(QString::fromStdString((sampleFolder() / "bracket.step").string()));
    ASSERT_NE(document, nullptr);
    pump(800);
    const desk::View* view = document->views().front();
    const fs::path pdf = m_home / "page.pdf";
    // The shared printer is set to write a PDF file into the temporary home.
    theApp.printer().setOutputFormat(QPrinter::PdfFormat);
    theApp.printer().setOutputFileName(QString::fromStdString(pdf.string()));
    // Printing runs before routeCommand returns, so the file is there when it is read just below.
    ASSERT_TRUE(m_frame->routeCommand(desk::ids::FilePrintDirect));

    const QImage picture = firstPictureIn(pdf);
    ASSERT_FALSE(picture.isNull()) << "no picture in the PDF file";
    // The printed picture is the view's exact pixel size, and it must show plenty of both
    // background and face pixels.
    EXPECT_EQ(picture.size(), view->size());
    const auto [background, faces] = backgroundAndFacePixels(picture);
    EXPECT_GT(background, 10000);
    EXPECT_GT(faces, 10000);
}
