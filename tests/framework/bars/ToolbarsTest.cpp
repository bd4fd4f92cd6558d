/*
 * Exercises the toolbar, menu, keyboard and workspace-saving parts of the framework against a
 * TestFrame that init shows fresh for each test and cleanup deletes. Helpers in the anonymous
 * namespace build command drag payloads, deliver whole drag-and-drop event sequences, read toolbar
 * button texts and visible menu command ids, and write coloured image strips. Persistence tests
 * save a WorkspaceState into an INI-format QSettings file in a temporary directory. reopenFrom
 * then replaces m_frame with a new TestFrame that restores from that file before it is shown. The
 * Alt-drag test moves the real pointer through ServerPointer and skips when the display cannot do
 * that.
 */
#include "ServerPointer.h"
#include "TestFrame.h"

#include "framework/bars/CommandToolBar.h"
#include "framework/bars/CustomMenus.h"
#include "framework/bars/CustomizeDialog.h"
#include "framework/bars/DockableMenuBar.h"
#include "framework/bars/KeyboardManager.h"
#include "framework/bars/MenuShadows.h"
#include "framework/bars/PersonalizedMenus.h"
#include "framework/bars/ToolBarImages.h"
#include "framework/bars/ToolBarManager.h"
#include "framework/core/CommandAction.h"
#include "framework/docking/DockPane.h"
#include "framework/docking/DockingManager.h"
#include "framework/frame/WorkspaceState.h"
#include "framework/tabs/DocumentTabGroups.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QListWidget>
#include <QMenuBar>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QDrag>
#include <QtTest>

#include <X11/keysym.h>

using namespace desk;

namespace {

// Returns the toolbar's commands as their texts, with "-" for an entry whose id is 0 so separators
// show in comparisons; for example Open, a separator and About give {"&Open", "-", "&About"}.
QStringList buttonTexts(const CommandToolBar* bar)
{
    QStringList texts;
    for (const ToolBarCommand& command : bar->commands())
        texts << (command.id == 0 ? QStringLiteral("-") : command.text);
    return texts;
}

// The frame's create notification as the program answers it: the base creation, then
// the customise button on the new toolbar.
struct CreateNotification {
    // names and ids record each call the frame's create handler receives, in order, so tests can
    // see which requests reached the frame.
    QStringList names;
    QList<int> ids;

    // The lambda captures this and the frame by reference, so both must outlive any call to the
    // handler; tests keep the notification on the stack for the frame's remaining use.
    void install(TestFrame& frame)
    {
        frame.toolBars->setCreateHandler([this, &frame](const QString& name, int id) {
            names << name;
            ids << id;
            CommandToolBar* bar = frame.toolBars->createUserToolbar(name, id);
            if (bar)
                bar->enableCustomizeButton(true, TestFrame::customizeCommand, "Customize...", true);
            // A null bar from createUserToolbar is handed back as it is, so the caller sees the
            // refusal; only a real bar gets the customise button.
            return bar;
        });
    }
};

// A command as the customise dialog's command list hands it to a drag.
std::unique_ptr<QMimeData> commandData(int id, const QString& text)
{
    auto data = std::make_unique<QMimeData>();
    // Uses CommandToolBar's own encoding under its own mime type, so targets that take toolbar
    // commands recognise the payload; the icon is left empty.
    data->setData(CommandToolBar::mimeType(), CommandToolBar::encode({id, text, QIcon()}));
    return data;
}

// Delivers a whole drop (enter, move, drop) to a widget at a point of it.
bool dropOn(QWidget* target, const QPoint& at, const QMimeData* data)
{
    // Events are sent synchronously in drag order; if the move is not accepted no drop is sent, so
    // false means either the move or the drop was refused.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Keeps only visible actions whose command id is above zero, in menu order, so separators, plain
// actions and items hidden by a removal are left out.
QList<int> shownIds(const QMenu* menu)
{
    QList<int> ids;
    for (const QAction* action : menu->actions()) {
        if (action->isVisible() && commandIdOf(action) > 0)
            ids << commandIdOf(action);
    }
    return ids;
}

// Matches the exact action text including the ampersand, e.g. "&File"; returns null when no menu
// action has that title.
QMenu* topMenu(const QMenuBar* bar, const QString& title)
{
    for (QAction* action : bar->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// The menu opens (and so takes the user's changes) and closes again.
void openAndClose(QMenu* menu)
{
    // Emitting the signals runs their connected handlers without popping a window up; show comes
    // before hide as in a real opening.
    emit menu->aboutToShow();
    emit menu->aboutToHide();
}

// A strip of user images, one colour each.
QString writeUserImages(const QTemporaryDir& dir, const QList<QColor>& colours)
{
    // Each colour fills one 16×15 cell side by side, so two colours make a 32×15 strip and cell i
    // spans x from 16*i to 16*i+15.
    QImage strip(16 * colours.size(), 15, QImage::Format_RGB32);
    for (int i = 0; i < colours.size(); ++i) {
        for (int x = 0; x < 16; ++x) {
            for (int y = 0; y < 15; ++y)
                strip.setPixelColor(16 * i + x, y, colours[i]);
        }
    }
    const QString path = dir.filePath("UserImages.bmp");
    // If the save fails an empty path is returned, and the later load is then given that empty
    // path.
    return strip.save(path, "BMP") ? path : QString();
}

// Draws the icon at 16×15 and samples (8, 7), the middle of one cell, which tells which user image
// a button carries.
QColor iconColour(const QIcon& icon) { return icon.pixmap(16, 15).toImage().pixelColor(8, 7); }

} // namespace

class ToolbarsTest : public QObject {
    Q_OBJECT
private slots:
    // QVERIFY inside init fails the test when TestFrame::shown gives null.
    void init() { QVERIFY((m_frame = TestFrame::shown())); }

    // Tests that replace the frame store the newest one in m_frame, so cleanup deletes that one.
    void cleanup() { delete m_frame; }

    // With both ends inclusive, 59432 to 59441 holds ten ids and is accepted, 59442 makes eleven
    // and is refused, and a last id below the first is refused.
    void theUserToolbarRangeHoldsAtMostTen_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ten") << 59432 << 59441 << true;
        QTest::newRow("one") << 59432 << 59432 << true;
        QTest::newRow("eleven") << 59432 << 59442 << false;
        QTest::newRow("reversed") << 59441 << 59432 << false;
    }

    void theUserToolbarRangeHoldsAtMostTen()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, accepted);
        // A separate manager on the same frame, so only its initUserToolbars result is checked.
        ToolBarManager manager(m_frame);
        QCOMPARE(manager.initUserToolbars(first, last), accepted);
    }

    void aNewToolbarInTheDialogAsksTheFrame()
    {
        // The handler has to be in place before newToolbar runs, since the test expects the dialog
        // to go through the frame's create notification.
        CreateNotification notification;
        notification.install(*m_frame);
        // A QPointer follows the dialog so the end of the test can see that closing it led to its
        // deletion.
        QPointer<CustomizeDialog> dialog = new CustomizeDialog(m_frame, true, CustomizeDialog::Flags(0xF));
        dialog->enableUserDefinedToolbars(true);
        dialog->create();
        QVERIFY(dialog->isVisible());
        // The dialog is expected to be modeless, so the frame can still be worked on while it is
        // open.
        QVERIFY(!dialog->isModal());

        CommandToolBar* bar = dialog->newToolbar("Mine");
        QVERIFY(bar);
        QCOMPARE(notification.names, QStringList({"Mine"}));
        // The first user toolbar gets TestFrame::firstUserToolbar, the start of the reserved
        // range.
        QCOMPARE(notification.ids, QList<int>({TestFrame::firstUserToolbar}));
        QCOMPARE(bar->toolBarId(), TestFrame::firstUserToolbar);
        QVERIFY(bar->isUserDefined());
        QVERIFY(bar->customizeButton());
        QCOMPARE(m_frame->toolBars->userToolbarByIndex(0), bar);
        QCOMPARE(dialog->toolbarList()->count(), 2);

        // All ten ids taken: the eleventh is refused before the frame is asked.
        for (int i = 1; i < ToolBarManager::maxUserToolbars; ++i)
            QVERIFY(dialog->newToolbar(QString("T%1").arg(i)));
        // The recorded names stay at maxUserToolbars, showing the eleventh request never reached
        // the handler.
        QVERIFY(!dialog->newToolbar("Eleventh"));
        QCOMPARE(notification.names.size(), ToolBarManager::maxUserToolbars);

        // A freed id is used again.
        QVERIFY(dialog->deleteToolbar(bar));
        // The dialog refuses to delete the frame's built-in standard bar.
        QVERIFY(!dialog->deleteToolbar(m_frame->standardBar));
        // Deleting the first toolbar freed the lowest id, so the next new toolbar takes it again.
        QCOMPARE(dialog->newToolbar("Again")->toolBarId(), TestFrame::firstUserToolbar);

        dialog->close();
        // Flushing DeferredDelete events runs any pending deleteLater now, so the QPointer reads
        // null if close scheduled the deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog.isNull());
    }

    void theDialogWithoutUserToolbarsCreatesNone()
    {
        // enableUserDefinedToolbars is never called here, and newToolbar is expected to refuse.
        auto* dialog = new CustomizeDialog(m_frame, true, CustomizeDialog::NoHelp);
        dialog->create();
        QVERIFY(!dialog->newToolbar("Mine"));
        QVERIFY(m_frame->toolBars->userToolbars().isEmpty());
        dialog->close();
    }

    void theCommandsPageOffersTheMenusCommandsForDragging()
    {
        auto* dialog = new CustomizeDialog(m_frame, true, CustomizeDialog::Flags(0xF));
        dialog->enableUserDefinedToolbars(true);
        dialog->create();
        // The categories are the frame's menus followed by an "All Commands" entry.
        QCOMPARE(dialog->categories(), QStringList({"File", "View", "Help", "All Commands"}));
        // The item the pane menu stands in for is no command.
        QCOMPARE(dialog->commandsIn("View"), QList<int>({59393}));

        CommandToolBar* bar = dialog->newToolbar("Mine");
        // Takes the second QListWidget on the first page as the command list; this depends on the
        // order of that page's children.
        auto* commands = dialog->pages()->widget(0)->findChildren<QListWidget*>().at(1);
        QCOMPARE(commands->count(), 1);   // File: Open
        // The list model's own mimeData is used, so the test checks that the dialog's drag format
        // is one the toolbar accepts; the caller owns the returned object, hence the unique_ptr.
        std::unique_ptr<QMimeData> data(commands->model()->mimeData({commands->model()->index(0, 0)}));
        // Only enter and drop are sent here, with no move event in between.
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &drop);
        QCOMPARE(buttonTexts(bar), QStringList({"Open..."}));
        QCOMPARE(bar->commands().first().id, 57601);

        // A button of a user toolbar sends its command to the frame.
        qobject_cast<QToolButton*>(bar->widgetForAction(bar->actions().first()))->click();
        // routed holds the command ids the frame received, in the order they came.
        QCOMPARE(m_frame->routed, QList<int>({57601}));
        dialog->close();
    }

    void theCustomiseButtonOffersTheButtonsAndTheCustomiseCommand()
    {
        CommandToolBar* bar = m_frame->standardBar;
        // Gives the built-in bar a customise button routed to TestFrame::customizeCommand.
        bar->enableCustomizeButton(true, TestFrame::customizeCommand, "Customize...", true);
        QMenu* menu = bar->customizeButton()->menu();
        // Emitting aboutToShow makes the menu fill itself: a submenu of the bar's buttons, then
        // the customise command.
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().size(), 2);
        QMenu* buttons = menu->actions().first()->menu();
        QCOMPARE(buttons->actions().size(), 2);   // Open and About, not the separator
        // Toggling an entry of the buttons submenu changes the visibility of the matching toolbar
        // action.
        buttons->actions().first()->toggle();      // hide Open
        QVERIFY(!bar->actions().first()->isVisible());
        // The last entry of the top menu is the customise command, which goes to the frame.
        menu->actions().last()->trigger();
        QCOMPARE(m_frame->routed, QList<int>({TestFrame::customizeCommand}));
        // The customise button stays last when buttons are added.
        bar->addCommand({57665, "E&xit", QIcon()});
        QCOMPARE(bar->widgetForAction(bar->actions().last()), bar->customizeButton());
        // Reset brings back the buttons the toolbar was built with.
        bar->resetToOriginal();
        // The Exit button added above is gone after the reset.
        QCOMPARE(buttonTexts(bar), QStringList({"&Open", "-", "&About"}));
    }

    void userImagesLoadOnlyFromAUsableFileWithinTheLimit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("images");
        // A 48-pixel-wide strip holds three 16-pixel images and a 10-pixel one none; the limit of
        // 100 makes load refuse the same strip that 819200 lets through.
        QTest::newRow("three buttons") << "strip" << qint64(819200) << 3;
        QTest::newRow("over the limit") << "strip" << qint64(100) << 0;
        QTest::newRow("missing") << "missing" << qint64(819200) << 0;
        QTest::newRow("not a bitmap") << "text" << qint64(819200) << 0;
        QTest::newRow("narrower than a button") << "narrow" << qint64(819200) << 0;
    }

    void userImagesLoadOnlyFromAUsableFileWithinTheLimit()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, limit);
        QFETCH(int, images);
        QTemporaryDir dir;
        const QString path = dir.filePath("UserImages.bmp");
        // For "missing" no file is written at all.
        if (kind == "strip" || kind == "narrow") {
            QImage strip(kind == "strip" ? 48 : 10, 15, QImage::Format_RGB32);
            strip.fill(Qt::red);
            QVERIFY(strip.save(path, "BMP"));
        } else if (kind == "text") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a bitmap at all");
        }
        ToolBarImages loaded;
        // load returns true exactly when images are expected, and count shows how many were cut
        // from the strip.
        QCOMPARE(loaded.load(path, limit), images > 0);
        QCOMPARE(loaded.count(), images);
        if (images > 0)
            QCOMPARE(loaded.image(2).pixelColor(8, 7), QColor(Qt::red));
    }

    void screenTipsFollowTheOptions_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("shortcuts");
        QTest::addColumn<QString>("tip");
        // The tip is the command text without the ampersand and the tab part, with "(Ctrl+O)"
        // added when shortcuts are included, and empty when tips are off.
        QTest::newRow("tips") << true << false << "Open...";
        QTest::newRow("tips with keys") << true << true << "Open... (Ctrl+O)";
        QTest::newRow("no tips") << false << true << "";
    }

    void screenTipsFollowTheOptions()
    {
        QFETCH(bool, show);
        QFETCH(bool, shortcuts);
        QFETCH(QString, tip);
        MenuOptions options;
        options.screenTips = show;
        options.shortcutsInTips = shortcuts;
        // The static screenTip is expected to follow the options set on the frame's manager.
        m_frame->toolBars->setMenuOptions(options);
        QAction* open = m_frame->standardBar->addCommand({57601, "&Open...\tCtrl+O", QIcon()});
        QCOMPARE(CommandToolBar::screenTip(open), tip);
        // The default options go back before the test ends.
        m_frame->toolBars->setMenuOptions(MenuOptions());
    }

    void personalisedMenusShowBasicAndRecentCommandsFirst()
    {
        QMenuBar bar;
        QMenu* file = bar.addMenu("&File");
        // Each id serves as the action's text too.
        for (int id : {57600, 57601, 57602, 57606})
            file->addAction(makeCommandAction(id, QString::number(id), file));
        // Only the first two ids are basic, so a shortened menu shows just these.
        m_frame->toolBars->setBasicCommands({57600, 57601});
        PersonalizedMenus menus(m_frame->toolBars);
        menus.attachTo(&bar);
        // Unlike shownIds this counts any non-zero id.
        auto visible = [file] {
            QList<int> ids;
            for (QAction* action : file->actions()) {
                if (action->isVisible() && commandIdOf(action))
                    ids << commandIdOf(action);
            }
            return ids;
        };
        // Off: the full menu.
        emit file->aboutToShow();
        QCOMPARE(visible(), QList<int>({57600, 57601, 57602, 57606}));

        MenuOptions options;
        options.recentlyUsedFirst = true;
        options.fullMenusAfterDelay = false;
        m_frame->toolBars->setMenuOptions(options);
        // With recentlyUsedFirst on and no delayed expansion, showing the menu hides the non-basic
        // commands.
        emit file->aboutToShow();
        QCOMPARE(visible(), QList<int>({57600, 57601}));
        QVERIFY(menus.isShortened(file));
        // A command chosen once is shown from then on.
        file->actions().at(2)->setVisible(true);
        emit file->triggered(file->actions().at(2));
        emit file->aboutToHide();
        QCOMPARE(visible(), QList<int>({57600, 57601, 57602, 57606}));
        emit file->aboutToShow();
        // On the next show 57602 stays because it was used, while 57606 is hidden again.
        QCOMPARE(visible(), QList<int>({57600, 57601, 57602}));
        // The last item expands the menu.
        emit file->actions().last()->hovered();
        QCOMPARE(visible(), QList<int>({57600, 57601, 57602, 57606}));
        QVERIFY(!menus.isShortened(file));
    }

    void fullMenusFollowAfterAShortDelay()
    {
        QMenuBar bar;
        QMenu* file = bar.addMenu("&File");
        // Kept apart so the test can watch this non-basic command appear.
        QAction* rare = makeCommandAction(57606, "Print Setup", file);
        file->addAction(makeCommandAction(57601, "Open", file));
        file->addAction(rare);
        m_frame->toolBars->setBasicCommands({57601});
        MenuOptions options;
        options.recentlyUsedFirst = true;
        options.fullMenusAfterDelay = true;
        m_frame->toolBars->setMenuOptions(options);
        PersonalizedMenus menus(m_frame->toolBars);
        menus.attachTo(&bar);
        // A real popup rather than emitted signals, so the delay timer runs while the menu is
        // open.
        file->popup(m_frame->mapToGlobal(QPoint(10, 10)));
        QVERIFY(!rare->isVisible());
        // QTRY keeps processing events for up to three times the delay, so the timer has to fire
        // and reveal the command within that time.
        QTRY_VERIFY_WITH_TIMEOUT(rare->isVisible(), PersonalizedMenus::fullMenuDelayMs * 3);
        file->close();
    }

    void assignedKeysRunTheirCommands()
    {
        KeyboardManager* keyboard = m_frame->keyboard;
        const int table = TestFrame::acceleratorTable;
        QCOMPARE(keyboard->keys(table, 57601), QList<QKeySequence>({QKeySequence("Ctrl+O")}));   // the resource's
        // Assigning to a command that had no key succeeds; an empty sequence is refused.
        QVERIFY(keyboard->assign(table, 57664, QKeySequence("Ctrl+Shift+K")));
        QVERIFY(!keyboard->assign(table, 57664, QKeySequence()));
        QVERIFY(!keyboard->assign(table + 1, 57664, QKeySequence("Ctrl+K")));   // no such table
        // A key given to another command leaves the command it belonged to.
        QCOMPARE(keyboard->commandForKey(table, QKeySequence("Ctrl+O")), 57601);
        // Giving Ctrl+O to 57665 takes it away from 57601.
        QVERIFY(keyboard->assign(table, 57665, QKeySequence("Ctrl+O")));
        QVERIFY(keyboard->keys(table, 57601).isEmpty());
        QCOMPARE(keyboard->commandForKey(table, QKeySequence("Ctrl+O")), 57665);

        // Key clicks reach the shortcuts only when the frame is the active window, hence the wait.
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
        QTest::keyClick(m_frame, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(m_frame, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(m_frame->routed, QList<int>({57664, 57665}));
        // After the removal the same key routes nothing, so routed stays at two entries.
        keyboard->remove(table, 57664, QKeySequence("Ctrl+Shift+K"));
        QTest::keyClick(m_frame, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_frame->routed.size(), 2);
        // Reset All: the resource's table again.
        keyboard->resetAll();
        QTest::keyClick(m_frame, Qt::Key_O, Qt::ControlModifier);
        // Ctrl+O belongs to 57601 again, and 57665 has lost the key assigned to it earlier.
        QCOMPARE(m_frame->routed, QList<int>({57664, 57665, 57601}));
        QVERIFY(keyboard->keys(table, 57665).isEmpty());
    }

    void theWorkspaceComesBackInTheNextFrame()
    {
        QTemporaryDir dir;
        // The profile lives in the temporary directory and goes when that is removed at the end of
        // the test.
        const QString profile = dir.filePath("profile.conf");
        {
            // The QSettings object sits in its own scope so it is destroyed, writing its changes
            // to the file, before reopenFrom reads the profile.
            QSettings settings(profile, QSettings::IniFormat);
            CreateNotification notification;
            notification.install(*m_frame);
            // requestNewToolbar runs the installed create handler, which gives the toolbar its id
            // and customise button.
            CommandToolBar* mine = m_frame->toolBars->requestNewToolbar("Mine");
            mine->addCommand({57601, "&Open", QIcon()});
            mine->addCommand({57664, "&About", QIcon()});
            m_frame->toolBars->requestNewToolbar("Second");
            // Moving the output pane left makes a non-default dock position part of what is saved.
            m_frame->docking->dockPane(m_frame->outputPane, Qt::LeftDockWidgetArea);
            m_frame->keyboard->assign(TestFrame::acceleratorTable, 57664, QKeySequence("Ctrl+Shift+K"));
            m_frame->keyboard->assign(TestFrame::acceleratorTable, 57665, QKeySequence("Ctrl+O"));
            MenuOptions options;
            options.recentlyUsedFirst = true;
            // largeIcons shows after the restore as a 32×32 icon size on the standard bar.
            options.largeIcons = true;
            m_frame->toolBars->setMenuOptions(options);
            WorkspaceState(m_frame).save(settings);
        }
        // reopenFrom deletes the old frame, so the pointers taken above are no longer valid.
        QVERIFY(reopenFrom(profile));
        const QList<CommandToolBar*> users = m_frame->toolBars->userToolbars();
        // Both user toolbars come back in creation order, the first on the first reserved id and
        // shown.
        QCOMPARE(users.size(), 2);
        QCOMPARE(users[0]->windowTitle(), QString("Mine"));
        QCOMPARE(users[0]->toolBarId(), TestFrame::firstUserToolbar);
        QCOMPARE(buttonTexts(users[0]), QStringList({"&Open", "&About"}));
        QCOMPARE(users[1]->windowTitle(), QString("Second"));
        QVERIFY(users[0]->isVisible());
        QCOMPARE(m_frame->dockWidgetArea(m_frame->outputPane), Qt::LeftDockWidgetArea);
        QCOMPARE(m_frame->keyboard->keys(TestFrame::acceleratorTable, 57664),
                 QList<QKeySequence>({QKeySequence("Ctrl+Shift+K")}));
        QCOMPARE(m_frame->keyboard->commandForKey(TestFrame::acceleratorTable, QKeySequence("Ctrl+O")), 57665);
        QVERIFY(m_frame->toolBars->menuOptions().recentlyUsedFirst);
        QCOMPARE(m_frame->standardBar->iconSize(), QSize(32, 32));
    }

    void anAutoHiddenPaneStaysAutoHiddenAcrossFrames()
    {
        QTemporaryDir dir;
        const QString profile = dir.filePath("profile.conf");
        {
            QSettings settings(profile, QSettings::IniFormat);
            // setAutoHide reports whether the pane was switched to auto-hide.
            QVERIFY(m_frame->docking->setAutoHide(m_frame->outputPane, true));
            WorkspaceState(m_frame).save(settings);
        }
        QVERIFY(reopenFrom(profile));
        // After the restore the pane is auto-hidden, hidden, and on the bottom side.
        QVERIFY(m_frame->outputPane->isAutoHidden());
        QVERIFY(m_frame->outputPane->isHidden());
        QCOMPARE(m_frame->docking->autoHideSide(m_frame->outputPane), Qt::BottomDockWidgetArea);
    }

    void anEmptyProfileRestoresNothing()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath("empty.conf"), QSettings::IniFormat);
        // restore reports false for a file with no saved workspace, and the frame keeps its
        // defaults: the output pane at the bottom and no user toolbars.
        QVERIFY(!WorkspaceState(m_frame).restore(settings));
        QCOMPARE(m_frame->dockWidgetArea(m_frame->outputPane), Qt::BottomDockWidgetArea);
        QVERIFY(m_frame->toolBars->userToolbars().isEmpty());
    }

    void userToolbarsOutsideTheReservedRangeAreLeftOut()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath("profile.conf"), QSettings::IniFormat);
        // A real save first so the profile is complete; then the user toolbar array in
        // "Workspace/Frame" is overwritten by hand with two entries.
        WorkspaceState(m_frame).save(settings);
        settings.beginGroup("Workspace/Frame");
        settings.beginWriteArray("UserToolbars");
        settings.setArrayIndex(0);
        settings.setValue("Id", 1);   // the built-in toolbar's id
        settings.setValue("Name", "Impostor");
        settings.setArrayIndex(1);
        // An id well away from the user toolbar range.
        settings.setValue("Id", 70000);
        settings.setValue("Name", "Far");
        settings.endArray();
        settings.endGroup();
        // Both entries are dropped, and the built-in bar keeps its title, so an entry carrying a
        // built-in id cannot rename it.
        WorkspaceState(m_frame).restore(settings);
        QVERIFY(m_frame->toolBars->userToolbars().isEmpty());
        QCOMPARE(m_frame->standardBar->windowTitle(), QString("Standard"));
    }

    void theMenuPageAddsRemovesAndResetsMenuCommands()
    {
        auto* dialog = new CustomizeDialog(m_frame, true, CustomizeDialog::Flags(0xF));
        dialog->create();
        // The choice lists menus by title without the ampersand, and a submenu as "Parent >
        // Child".
        QCOMPARE(dialog->menuChoice()->itemText(0), QString("File"));
        QCOMPARE(dialog->menuChoice()->itemText(2), QString("View > Toolbars and Docking Windows"));
        QMenu* file = topMenu(m_frame->menuSource, "&File");
        dialog->menuChoice()->setCurrentIndex(0);
        // selectedMenu is the very menu object from the frame's menu source.
        QCOMPARE(dialog->selectedMenu(), file);
        QListWidget* items = dialog->menuItemList();
        QCOMPARE(items->count(), 1);   // Open

        // Dropped twice, the Status Bar command joins the File menu once.
        auto data = commandData(59393, "Status Bar");
        // Drops go to the viewport, which is the widget of a QListWidget that receives drag
        // events.
        QVERIFY(dropOn(items->viewport(), QPoint(5, 5), data.get()));
        QVERIFY(dropOn(items->viewport(), QPoint(5, 5), data.get()));
        // The second drop adds nothing; the command appears once, after Open.
        QCOMPARE(shownIds(file), QList<int>({57601, 59393}));
        QCOMPARE(items->count(), 2);

        // The built item goes (hidden, so that a reset brings it back), the added one too.
        auto* remove = dialog->findChild<QPushButton*>("removeMenuItem");
        // Remove acts on the current row, and row 0 is chosen each time because the list moves up
        // after a removal.
        items->setCurrentRow(0);
        remove->click();
        QCOMPARE(shownIds(file), QList<int>({59393}));
        items->setCurrentRow(0);
        remove->click();
        QVERIFY(shownIds(file).isEmpty());
        // isCustomized takes the title without its ampersand.
        QVERIFY(m_frame->customMenus->isCustomized("File"));

        // The command is added again so the reset has an added item to take away.
        QVERIFY(dropOn(items->viewport(), QPoint(5, 5), data.get()));
        dialog->findChild<QPushButton*>("resetMenu")->click();
        QCOMPARE(shownIds(file), QList<int>({57601}));
        // Reset takes the added action out of the menu entirely rather than hiding it, leaving
        // only Open.
        QCOMPARE(file->actions().size(), 1);
        QVERIFY(!m_frame->customMenus->isCustomized("File"));
        dialog->close();
    }

    void aCommandDroppedOnAMenuBarItemJoinsThatMenu()
    {
        // The button at index 1 is treated as the View item, which depends on the bar's item
        // order.
        QToolButton* viewItem = m_frame->menuBar->itemButtons().at(1);
        // The drop point is in menu bar coordinates, at the centre of that item.
        const QPoint onView = viewItem->mapTo(m_frame->menuBar, viewItem->rect().center());
        auto data = commandData(57601, "&Open...");
        QVERIFY(dropOn(m_frame->menuBar, onView, data.get()));
        QMenu* view = topMenu(m_frame->menuSource, "&View");
        // The dropped command goes after the menu's existing one.
        QCOMPARE(shownIds(view), QList<int>({59393, 57601}));
        // Not a command: the bar takes nothing.
        QMimeData text;
        // Plain text holding a number does not carry the command mime type.
        text.setText("57601");
        QVERIFY(!dropOn(m_frame->menuBar, onView, &text));
    }

    void menuChangesComeBackInTheNextFrameAndInRebuiltMenus()
    {
        QTemporaryDir dir;
        const QString profile = dir.filePath("profile.conf");
        {
            QSettings settings(profile, QSettings::IniFormat);
            QMenu* view = topMenu(m_frame->menuSource, "&View");
            // addCommand and removeCommand report success; removing a command that is not in the
            // menu fails.
            QVERIFY(m_frame->customMenus->addCommand(view, {57601, "&Open...", QIcon()}));
            QVERIFY(m_frame->customMenus->removeCommand(view, 59393));
            QVERIFY(!m_frame->customMenus->removeCommand(view, 57665));   // not in the menu
            WorkspaceState(m_frame).save(settings);
        }
        QVERIFY(reopenFrom(profile));
        QMenu* view = topMenu(m_frame->menuSource, "&View");
        // The recorded changes are applied when the menu opens.
        openAndClose(view);
        QCOMPARE(shownIds(view), QList<int>({57601}));

        // The frame shows another document type's menu: a new View menu with the same title.
        m_frame->menuSource->clear();
        // The new menu has the same title as before but is a different object.
        QMenu* rebuilt = m_frame->menuSource->addMenu("&View");
        rebuilt->addAction(makeCommandAction(59393, "&Status Bar", rebuilt));
        QTest::qWait(0);   // the watcher looks at the new menus once they are filled
        openAndClose(rebuilt);
        // The changes recorded under the View title apply to the rebuilt menu as well, replacing
        // 59393 with 57601.
        QCOMPARE(shownIds(rebuilt), QList<int>({57601}));
    }

    void aButtonShowsImageTextOrBothAndAUserImage()
    {
        QTemporaryDir dir;
        ToolBarImages images;
        // Two user images: red at index 0 and blue at index 1.
        QVERIFY(images.load(writeUserImages(dir, {Qt::red, Qt::blue}), 819200));
        m_frame->toolBars->setUserImages(&images);
        CommandToolBar* bar = m_frame->toolBars->createUserToolbar("Mine");
        bar->addCommand({57601, "&Open", QIcon()});
        // Id 0 makes a separator.
        bar->addCommand({0, QString(), QIcon()});
        bar->addCommand({57664, "&About", QIcon()});
        auto* dialog = new CustomizeDialog(m_frame, true, CustomizeDialog::Flags(0xF));
        dialog->enableUserDefinedToolbars(true);
        dialog->create();
        // The image list has one entry per loaded image.
        QCOMPARE(dialog->userImageList()->count(), 2);
        auto buttonAt = [bar](int position) {
            return qobject_cast<QToolButton*>(bar->widgetForAction(bar->actions().at(position)));
        };

        // Through the page: the toolbar, its first button, a user image, then "Text only".
        dialog->toolbarList()->setCurrentRow(dialog->toolbarList()->count() - 1);
        // The separator counts as a row in the button list.
        QCOMPARE(dialog->buttonList()->count(), 3);
        dialog->buttonList()->setCurrentRow(0);
        dialog->userImageList()->setCurrentRow(1);
        // The first QButtonGroup in the dialog, whose button ids are ButtonAppearance values.
        dialog->findChild<QButtonGroup*>()->button(int(ButtonAppearance::Text))->click();
        QCOMPARE(buttonAt(0)->toolButtonStyle(), Qt::ToolButtonTextOnly);
        // The chosen user image is stored by index and the button's icon is drawn from it.
        QCOMPARE(bar->commands().at(0).userImage, 1);
        QCOMPARE(iconColour(bar->commands().at(0).icon), QColor(Qt::blue));

        // The fourth argument picks user image 0 for position 2; position 1 is refused as a
        // separator and 7 as past the three commands.
        QVERIFY(dialog->setButtonAppearance(bar, 2, ButtonAppearance::ImageAndText, 0));
        QVERIFY(!dialog->setButtonAppearance(bar, 1, ButtonAppearance::Text));   // a separator
        QVERIFY(!dialog->setButtonAppearance(bar, 7, ButtonAppearance::Text));
        QCOMPARE(buttonAt(2)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QCOMPARE(iconColour(bar->commands().at(2).icon), QColor(Qt::red));

        // The toolbar's text labels change the toolbar's buttons, not those with a look of their own.
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // Lets any queued style updates run before checking.
        QTest::qWait(0);
        QCOMPARE(buttonAt(0)->toolButtonStyle(), Qt::ToolButtonTextOnly);
        dialog->close();

        // Saved and restored with the workspace, the user image found again by its index.
        const QString profile = dir.filePath("profile.conf");
        {
            QSettings settings(profile, QSettings::IniFormat);
            WorkspaceState(m_frame).save(settings);
        }
        // The frame is replaced by hand instead of through reopenFrom so the user images can be
        // given before the restore.
        delete m_frame;
        m_frame = new TestFrame;
        // Set before restoring so the saved image index can be found again.
        m_frame->toolBars->setUserImages(&images);
        QSettings settings(profile, QSettings::IniFormat);
        QVERIFY(WorkspaceState(m_frame).restore(settings));
        const QList<ToolBarCommand> restored = m_frame->toolBars->userToolbars().at(0)->commands();
        QCOMPARE(restored.at(0).appearance, ButtonAppearance::Text);
        QCOMPARE(restored.at(0).userImage, 1);
        QCOMPARE(iconColour(restored.at(0).icon), QColor(Qt::blue));
        QCOMPARE(restored.at(2).appearance, ButtonAppearance::ImageAndText);
        QCOMPARE(iconColour(restored.at(2).icon), QColor(Qt::red));
    }

    void aUserImageMissingInTheNextRunLeavesTheButtonWithoutIt()
    {
        QTemporaryDir dir;
        const QString profile = dir.filePath("profile.conf");
        {
            QSettings settings(profile, QSettings::IniFormat);
            ToolBarImages images;
            QVERIFY(images.load(writeUserImages(dir, {Qt::red, Qt::blue}), 819200));
            m_frame->toolBars->setUserImages(&images);
            CommandToolBar* bar = m_frame->toolBars->createUserToolbar("Mine");
            // The command carries user image 1 and the Image appearance from the start.
            bar->addCommand({57601, "&Open", images.icon(1), 1, ButtonAppearance::Image});
            WorkspaceState(m_frame).save(settings);
            // Cleared before the stack images go out of scope.
            m_frame->toolBars->setUserImages(nullptr);
        }
        QVERIFY(reopenFrom(profile));   // no user images this time
        const ToolBarCommand open = m_frame->toolBars->userToolbars().at(0)->commands().at(0);
        // -1 means no user image; the saved appearance is still kept.
        QCOMPARE(open.userImage, -1);
        QVERIFY(open.icon.isNull());
        QCOMPARE(open.appearance, ButtonAppearance::Image);
    }

    void altDraggingAButtonMovesItOrTakesItOff_data()
    {
        QTest::addColumn<bool>("ontoToolbar");
        QTest::addColumn<QStringList>("mine");
        // Dropped near Exit's right edge, Open ends up after Exit; dropped over the document area,
        // Open leaves every toolbar.
        QTest::newRow("onto another toolbar") << true << QStringList({"E&xit", "&Open"});
        QTest::newRow("away from every toolbar") << false << QStringList({"E&xit"});
    }

    void altDraggingAButtonMovesItOrTakesItOff()
    {
        QFETCH(bool, ontoToolbar);
        QFETCH(QStringList, mine);
        if (!ServerPointer::available())
            QSKIP("the display has no XTest extension");
        // A static switch that turns on Alt-dragging of buttons.
        CommandToolBar::enableQuickCustomization(true);
        CommandToolBar* bar = m_frame->toolBars->createUserToolbar("Mine");
        bar->addCommand({57665, "E&xit", QIcon()});
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
        QWidget* open = m_frame->standardBar->widgetForAction(m_frame->standardBar->actions().at(0));
        QWidget* exit = bar->widgetForAction(bar->actions().at(0));
        // Waits until the new toolbar's button is laid out and shown, so its mapped position means
        // something.
        QTRY_VERIFY(exit->isVisible());
        const QPoint from = open->mapToGlobal(open->rect().center());
        // Two pixels inside Exit's right edge, so the drop falls past Exit's middle.
        const QPoint to = ontoToolbar ? exit->mapToGlobal(QPoint(exit->width() - 2, exit->height() / 2))
                                      : m_frame->groups->mapToGlobal(m_frame->groups->rect().center());
        ServerPointer::moveTo(from);
        // A short pause lets the pointer move arrive before Alt goes down.
        QTest::qWait(50);
        ServerPointer::keyDown(XK_Alt_L);
        QToolBar* standard = m_frame->standardBar;
        const auto dragging = [standard] { return standard->findChild<QDrag*>() != nullptr; };
        // Press, wait with the pointer at the start until a QDrag child exists on the standard
        // bar, glide to the target, release, then let go of Alt as the last step.
        ServerPointer::play(QList<ServerPointer::Step>{ServerPointer::step(ServerPointer::press),
                                                       ServerPointer::until(dragging, from)}
                            + ServerPointer::glide(from, to)
                            + QList<ServerPointer::Step>{ServerPointer::step(ServerPointer::release),
                                                         ServerPointer::step([] { ServerPointer::keyUp(XK_Alt_L); })});
        // Open leaves the standard bar in both rows, leaving the separator and About; the check
        // polls for up to five seconds while the drag finishes.
        QTRY_COMPARE_WITH_TIMEOUT(buttonTexts(m_frame->standardBar), QStringList({"-", "&About"}), 5000);
        QCOMPARE(buttonTexts(bar), mine);
    }

    void menuShadowsFollowTheOption()
    {
        // A white window under the menu, so that the shadow shows against it.
        QWidget under;
        // autoFillBackground makes the widget paint its palette's white.
        under.setAutoFillBackground(true);
        QPalette palette = under.palette();
        palette.setColor(QPalette::Window, Qt::white);
        under.setPalette(palette);
        under.setGeometry(300, 300, 400, 300);
        under.show();
        QVERIFY(QTest::qWaitForWindowExposed(&under));

        QList<int> widths;
        // The same two-item menu is shown at the same point with shadows on, then off.
        for (const bool on : {true, false}) {
            MenuOptions options = m_frame->toolBars->menuOptions();
            options.menuShadows = on;
            m_frame->toolBars->setMenuOptions(options);
            QCOMPARE(MenuShadows::isEnabled(), on);
            QMenu menu;
            menu.addAction("First item");
            menu.addAction("Second item");
            menu.popup(QPoint(350, 350));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
            // A pause so the shadow has painted before the screen is grabbed.
            QTest::qWait(100);
            const QRect frame = menu.geometry();
            // grabWindow(0) takes the whole screen, and the popup's geometry is in the same screen
            // coordinates.
            const QImage screen = menu.screen()->grabWindow(0).toImage();
            const int w = MenuShadows::shadowWidth;
            widths << frame.width();
            // Half-way down the right edge, just inside the menu's last column.
            const QColor edge = screen.pixelColor(frame.right() - w / 2, frame.center().y());
            // The top-right corner pixel is expected to be outside the shadow, which starts below
            // the top.
            const QColor corner = screen.pixelColor(frame.right(), frame.top());
            if (on) {
                // The shadow's room is a right and bottom margin of shadowWidth.
                QCOMPARE(menu.contentsMargins(), QMargins(0, 0, w, w));
                QVERIFY2(edge.lightness() < 230, qPrintable(edge.name()));   // darkened white
                QCOMPARE(corner, QColor(Qt::white));   // what lay beneath shows beside the shadow
            } else {
                QCOMPARE(menu.contentsMargins(), QMargins());
                QVERIFY(!menu.findChild<QWidget*>("menuShadow"));
                // The screen shows the menu's own last column there, nothing laid over it.
                const QImage own = menu.grab().toImage();
                // With shadows off, the screen pixel equals the menu's own rendering at the same
                // spot.
                QCOMPARE(edge, own.pixelColor(own.width() - 1 - w / 2, own.height() / 2));
            }
            menu.close();
        }
        QCOMPARE(widths[0], widths[1] + MenuShadows::shadowWidth);   // the items keep their room
    }

private:
    // The next run of the program: a new frame that restores the profile while it loads.
    bool reopenFrom(const QString& profile)
    {
        // The old frame is deleted first, so any pointer into it is invalid afterwards.
        delete m_frame;
        m_frame = new TestFrame;
        QSettings settings(profile, QSettings::IniFormat);
        // The restore runs before show, as a program restoring its layout while it loads.
        const bool restored = WorkspaceState(m_frame).restore(settings);
        m_frame->show();
        // True only when the restore succeeded and the new frame was exposed.
        return restored && QTest::qWaitForWindowExposed(m_frame);
    }

    // The frame the current test uses; cleanup deletes it.
    TestFrame* m_frame = nullptr;
};

// The .moc include below is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ToolbarsTest)
#include "ToolbarsTest.moc"
