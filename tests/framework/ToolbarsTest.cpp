/*
 * Exercises the toolbar framework on a shown TestFrame: user toolbars made through the customise
 * dialog, commands dragged onto them, the customise button's menu, user button images, screen
 * tips, personalised menus, key assignments, and workspace profiles saved and restored through
 * QSettings. Each slot gets a new frame from init, which cleanup deletes, so routed commands, user
 * toolbars and key assignments from one slot do not carry into the next. CreateNotification
 * answers the frame's create request and records every name and id it is asked for. reopenFrom
 * replaces the frame and restores a profile into the new one.
 */
#include "TestFrame.h"

#include "framework/CommandAction.h"
#include "framework/CommandToolBar.h"
#include "framework/CustomizeDialog.h"
#include "framework/DockingManager.h"
#include "framework/DockPane.h"
#include "framework/KeyboardManager.h"
#include "framework/PersonalizedMenus.h"
#include "framework/ToolBarImages.h"
#include "framework/ToolBarManager.h"
#include "framework/WorkspaceState.h"

#include <QFile>
#include <QListWidget>
#include <QMenuBar>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace desk;

namespace {

// Turns a toolbar's command list into strings that can be compared; an id of 0 marks a separator
// and becomes "-", so Open, separator, About reads as "&Open", "-", "&About".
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
    // Names and ids are appended in call order, one entry per request, even when createUserToolbar
    // returns null.
    QStringList names;
    QList<int> ids;

    void install(TestFrame& frame)
    {
        // Both captures are references, so the handler may only run while this object and the
        // frame still exist.
        frame.toolBars->setCreateHandler([this, &frame](const QString& name, int id) {
            names << name;
            ids << id;
            CommandToolBar* bar = frame.toolBars->createUserToolbar(name, id);
            // A null bar is handed back unchanged and gets no customise button.
            if (bar)
                bar->enableCustomizeButton(true, TestFrame::customizeCommand, "Customize...", true);
            return bar;
        });
    }
};

} // namespace

class ToolbarsTest : public QObject {
    Q_OBJECT
private slots:
    // Wrapping the assignment in QVERIFY fails init when shown() yields null, so the slot does not
    // run against a null frame.
    void init() { QVERIFY((m_frame = TestFrame::shown())); }

    void cleanup() { delete m_frame; }

    void theUserToolbarRangeHoldsAtMostTen_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("accepted");
        // Ranges are inclusive: 59432..59441 holds ten ids and 59432..59432 holds one, both
        // accepted; 59432..59442 holds eleven and a reversed range holds none, both refused.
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
        // A new manager is built for each row, so one row's range cannot affect the next.
        ToolBarManager manager(m_frame);
        QCOMPARE(manager.initUserToolbars(first, last), accepted);
    }

    void aNewToolbarInTheDialogAsksTheFrame()
    {
        CreateNotification notification;
        notification.install(*m_frame);
        // The QPointer becomes null when the dialog is destroyed, which the last check of the slot
        // relies on.
        QPointer<CustomizeDialog> dialog = new CustomizeDialog(m_frame, true, CustomizeDialog::Flags(0xF));
        dialog->enableUserDefinedToolbars(true);
        dialog->create();
        QVERIFY(dialog->isVisible());
        // The dialog is modeless, so the slot can keep calling it while it is shown.
        QVERIFY(!dialog->isModal());

        // newToolbar goes through the create handler installed above, which is handed the name and
        // the first free id of the user range; the bar it returns is what the dialog returns.
        CommandToolBar* bar = dialog->newToolbar("Mine");
        QVERIFY(bar);
        QCOMPARE(notification.names, QStringList({"Mine"}));
        QCOMPARE(notification.ids, QList<int>({TestFrame::firstUserToolbar}));
        QCOMPARE(bar->toolBarId(), TestFrame::firstUserToolbar);
        QVERIFY(bar->isUserDefined());
        // The button exists because the create handler enabled it on the new bar.
        QVERIFY(bar->customizeButton());
        QCOMPARE(m_frame->toolBars->userToolbarByIndex(0), bar);
        // Two entries: the new toolbar and the one the frame had before.
        QCOMPARE(dialog->toolbarList()->count(), 2);

        // All ten ids taken: the eleventh is refused before the frame is asked.
        for (int i = 1; i < ToolBarManager::maxUserToolbars; ++i)
            QVERIFY(dialog->newToolbar(QString("T%1").arg(i)));
        // Loop starts at 1 because "Mine" already holds the first id, so after it maxUserToolbars
        // bars exist and every id is taken.
        QVERIFY(!dialog->newToolbar("Eleventh"));
        // Exactly maxUserToolbars names were recorded, so the refused request never reached the
        // handler.
        QCOMPARE(notification.names.size(), ToolBarManager::maxUserToolbars);

        // A freed id is used again.
        QVERIFY(dialog->deleteToolbar(bar));
        QVERIFY(!dialog->deleteToolbar(m_frame->standardBar));
        // Deleting "Mine" freed firstUserToolbar; the next toolbar takes that lowest free id, not
        // one past the last used id.
        QCOMPARE(dialog->newToolbar("Again")->toolBarId(), TestFrame::firstUserToolbar);

        dialog->close();
        // Deletion after close is deferred; delivering the posted DeferredDelete events carries it
        // out so the QPointer can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog.isNull());
    }

    void theDialogWithoutUserToolbarsCreatesNone()
    {
        auto* dialog = new CustomizeDialog(m_frame, true, CustomizeDialog::NoHelp);
        dialog->create();
        // enableUserDefinedToolbars was not called, so the request is refused and no toolbar is
        // created.
        QVERIFY(!dialog->newToolbar("Mine"));
        QVERIFY(m_frame->toolBars->userToolbars().isEmpty());
        dialog->close();
    }

    void theCommandsPageOffersTheMenusCommandsForDragging()
    {
        auto* dialog = new CustomizeDialog(m_frame, true, CustomizeDialog::Flags(0xF));
        dialog->enableUserDefinedToolbars(true);
        dialog->create();
        // Categories follow the frame's menus, with All Commands appended last.
        QCOMPARE(dialog->categories(), QStringList({"File", "View", "All Commands"}));
        QCOMPARE(dialog->commandsIn("View"), QList<int>({TestFrame::placeholderCommand, 59393}));

        CommandToolBar* bar = dialog->newToolbar("Mine");
        // The second QListWidget on the first page holds the commands of the selected category.
        auto* commands = dialog->pages()->widget(0)->findChildren<QListWidget*>().at(1);
        QCOMPARE(commands->count(), 1);   // File: Open
        // The model's own mime data is what a real drag would carry; the unique_ptr owns the
        // object mimeData returns.
        std::unique_ptr<QMimeData> data(commands->model()->mimeData({commands->model()->index(0, 0)}));
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &enter);
        // The enter event must be accepted, or the toolbar would not get the drop that follows.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &drop);
        QCOMPARE(buttonTexts(bar), QStringList({"Open..."}));
        // The dropped button keeps the command id of the menu entry it came from.
        QCOMPARE(bar->commands().first().id, 57601);

        // A button of a user toolbar sends its command to the frame.
        qobject_cast<QToolButton*>(bar->widgetForAction(bar->actions().first()))->click();
        // The click is routed through the frame, which records each routed id.
        QCOMPARE(m_frame->routed, QList<int>({57601}));
        dialog->close();
    }

    void theCustomiseButtonOffersTheButtonsAndTheCustomiseCommand()
    {
        CommandToolBar* bar = m_frame->standardBar;
        bar->enableCustomizeButton(true, TestFrame::customizeCommand, "Customize...", true);
        QMenu* menu = bar->customizeButton()->menu();
        // Emitting aboutToShow by hand builds the menu's entries without opening it.
        emit menu->aboutToShow();
        // One submenu listing the bar's buttons, then the customise command.
        QCOMPARE(menu->actions().size(), 2);
        QMenu* buttons = menu->actions().first()->menu();
        QCOMPARE(buttons->actions().size(), 2);   // Open and About, not the separator
        buttons->actions().first()->toggle();      // hide Open
        // Toggling the entry hides the matching action on the bar itself, not only in the menu.
        QVERIFY(!bar->actions().first()->isVisible());
        menu->actions().last()->trigger();
        QCOMPARE(m_frame->routed, QList<int>({TestFrame::customizeCommand}));
        // The customise button stays last when buttons are added.
        bar->addCommand({57665, "E&xit", QIcon()});
        QCOMPARE(bar->widgetForAction(bar->actions().last()), bar->customizeButton());
        // Reset brings back the buttons the toolbar was built with.
        bar->resetToOriginal();
        // The reset drops the added Exit command; the built-in list reads Open, separator, About.
        QCOMPARE(buttonTexts(bar), QStringList({"&Open", "-", "&About"}));
    }

    void userImagesLoadOnlyFromAUsableFileWithinTheLimit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("images");
        // The strip is 15 pixels high; 48 wide yields three images, so a button is 16 wide, and 10
        // wide is less than one button and yields none.
        QTest::newRow("three buttons") << "strip" << qint64(819200) << 3;
        // The same strip is refused when the limit is lowered to 100.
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
        if (kind == "strip" || kind == "narrow") {
            // "missing" writes nothing, so the path never exists.
            QImage strip(kind == "strip" ? 48 : 10, 15, QImage::Format_RGB32);
            strip.fill(Qt::red);
            QVERIFY(strip.save(path, "BMP"));
        } else if (kind == "text") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a bitmap at all");
        }
        ToolBarImages loaded;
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
        // With tips on, the & and the text after the tab are dropped; with keys also on, that text
        // is appended in parentheses; with tips off the tip is empty whatever the key option says.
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
        // The options set on the frame's manager are what the static screenTip reads.
        m_frame->toolBars->setMenuOptions(options);
        QAction* open = m_frame->standardBar->addCommand({57601, "&Open...\tCtrl+O", QIcon()});
        QCOMPARE(CommandToolBar::screenTip(open), tip);
        m_frame->toolBars->setMenuOptions(MenuOptions());
    }

    void personalisedMenusShowBasicAndRecentCommandsFirst()
    {
        QMenuBar bar;
        QMenu* file = bar.addMenu("&File");
        for (int id : {57600, 57601, 57602, 57606})
            file->addAction(makeCommandAction(id, QString::number(id), file));
        // Only 57600 and 57601 count as basic, so a shortened menu keeps just these.
        m_frame->toolBars->setBasicCommands({57600, 57601});
        PersonalizedMenus menus(m_frame->toolBars);
        menus.attachTo(&bar);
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
        // Default options leave personalised menus off, so all four commands show.
        QCOMPARE(visible(), QList<int>({57600, 57601, 57602, 57606}));

        MenuOptions options;
        options.recentlyUsedFirst = true;
        // No delay here: the menu stays short until expanded from its last item.
        options.fullMenusAfterDelay = false;
        m_frame->toolBars->setMenuOptions(options);
        emit file->aboutToShow();
        QCOMPARE(visible(), QList<int>({57600, 57601}));
        QVERIFY(menus.isShortened(file));
        // A command chosen once is shown from then on.
        file->actions().at(2)->setVisible(true);
        emit file->triggered(file->actions().at(2));
        emit file->aboutToHide();
        // On hide the full menu is restored, so every command is visible between showings.
        QCOMPARE(visible(), QList<int>({57600, 57601, 57602, 57606}));
        emit file->aboutToShow();
        // Basic commands plus the one just used; 57606 stays hidden.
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
        file->popup(m_frame->mapToGlobal(QPoint(10, 10)));
        // Right after popup only the basic command shows.
        QVERIFY(!rare->isVisible());
        // Without any input, the rare command must appear within three times the delay.
        QTRY_VERIFY_WITH_TIMEOUT(rare->isVisible(), PersonalizedMenus::fullMenuDelayMs * 3);
        file->close();
    }

    void assignedKeysRunTheirCommands()
    {
        KeyboardManager* keyboard = m_frame->keyboard;
        // Ctrl+O becomes a default key of 57601, so it cannot be assigned to another command.
        keyboard->setDefaultKeys(57601, {QKeySequence("Ctrl+O")});
        QVERIFY(keyboard->assign(57664, QKeySequence("Ctrl+Shift+K")));
        QVERIFY(!keyboard->assign(57664, QKeySequence("Ctrl+O")));   // the Open command's key
        // A key already held by 57664 is refused for 57665.
        QVERIFY(!keyboard->assign(57665, QKeySequence("Ctrl+Shift+K")));
        QCOMPARE(keyboard->keys(57601), QList<QKeySequence>({QKeySequence("Ctrl+O")}));
        m_frame->activateWindow();
        // The key clicks below reach the frame's shortcuts only while it is the active window.
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
        QTest::keyClick(m_frame, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_frame->routed, QList<int>({57664}));
        keyboard->remove(57664, QKeySequence("Ctrl+Shift+K"));
        QTest::keyClick(m_frame, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        // After the removal the same key routes nothing, so routed keeps its one entry.
        QCOMPARE(m_frame->routed.size(), 1);
    }

    void theWorkspaceComesBackInTheNextFrame()
    {
        QTemporaryDir dir;
        const QString profile = dir.filePath("profile.conf");
        {
            // The inner scope ends the QSettings object, which writes the file before the new
            // frame reads it.
            QSettings settings(profile, QSettings::IniFormat);
            CreateNotification notification;
            notification.install(*m_frame);
            // The request goes through the handler installed just above; "Mine" is the first, so
            // it gets firstUserToolbar.
            CommandToolBar* mine = m_frame->toolBars->requestNewToolbar("Mine");
            mine->addCommand({57601, "&Open", QIcon()});
            mine->addCommand({57664, "&About", QIcon()});
            m_frame->toolBars->requestNewToolbar("Second");
            m_frame->docking->dockPane(m_frame->outputPane, Qt::LeftDockWidgetArea);
            m_frame->keyboard->assign(57664, QKeySequence("Ctrl+Shift+K"));
            MenuOptions options;
            options.recentlyUsedFirst = true;
            // largeIcons comes back as a 32x32 icon size on the standard bar.
            options.largeIcons = true;
            m_frame->toolBars->setMenuOptions(options);
            WorkspaceState(m_frame).save(settings);
        }
        QVERIFY(reopenFrom(profile));
        const QList<CommandToolBar*> users = m_frame->toolBars->userToolbars();
        QCOMPARE(users.size(), 2);
        QCOMPARE(users[0]->windowTitle(), QString("Mine"));
        // The saved id is kept on restore, not handed out afresh.
        QCOMPARE(users[0]->toolBarId(), TestFrame::firstUserToolbar);
        QCOMPARE(buttonTexts(users[0]), QStringList({"&Open", "&About"}));
        QCOMPARE(users[1]->windowTitle(), QString("Second"));
        QVERIFY(users[0]->isVisible());
        QCOMPARE(m_frame->dockWidgetArea(m_frame->outputPane), Qt::LeftDockWidgetArea);
        QCOMPARE(m_frame->keyboard->keys(57664), QList<QKeySequence>({QKeySequence("Ctrl+Shift+K")}));
        QVERIFY(m_frame->toolBars->menuOptions().recentlyUsedFirst);
        QCOMPARE(m_frame->standardBar->iconSize(), QSize(32, 32));
    }

    void anAutoHiddenPaneStaysAutoHiddenAcrossFrames()
    {
        QTemporaryDir dir;
        const QString profile = dir.filePath("profile.conf");
        {
            QSettings settings(profile, QSettings::IniFormat);
            // Auto-hide is switched on before saving, so the profile records it.
            QVERIFY(m_frame->docking->setAutoHide(m_frame->outputPane, true));
            WorkspaceState(m_frame).save(settings);
        }
        QVERIFY(reopenFrom(profile));
        QVERIFY(m_frame->outputPane->isAutoHidden());
        QVERIFY(m_frame->outputPane->isHidden());
        // The pane returns to the bottom side, where it docks when nothing is restored.
        QCOMPARE(m_frame->docking->autoHideSide(m_frame->outputPane), Qt::BottomDockWidgetArea);
    }

    void anEmptyProfileRestoresNothing()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath("empty.conf"), QSettings::IniFormat);
        // A profile with no saved workspace makes restore return false and leaves the frame as
        // built.
        QVERIFY(!WorkspaceState(m_frame).restore(settings));
        QCOMPARE(m_frame->dockWidgetArea(m_frame->outputPane), Qt::BottomDockWidgetArea);
        QVERIFY(m_frame->toolBars->userToolbars().isEmpty());
    }

    void userToolbarsOutsideTheReservedRangeAreLeftOut()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath("profile.conf"), QSettings::IniFormat);
        // A real save comes first, so the group exists and only its UserToolbars array is
        // rewritten below.
        WorkspaceState(m_frame).save(settings);
        settings.beginGroup("Workspace/Frame");
        settings.beginWriteArray("UserToolbars");
        settings.setArrayIndex(0);
        settings.setValue("Id", 1);   // the built-in toolbar's id
        settings.setValue("Name", "Impostor");
        settings.setArrayIndex(1);
        // 70000 lies outside the user range just as the built-in id does, so neither entry may be
        // created.
        settings.setValue("Id", 70000);
        settings.setValue("Name", "Far");
        settings.endArray();
        settings.endGroup();
        WorkspaceState(m_frame).restore(settings);
        QVERIFY(m_frame->toolBars->userToolbars().isEmpty());
        // The impostor entry did not rename the built-in bar.
        QCOMPARE(m_frame->standardBar->windowTitle(), QString("Standard"));
    }

private:
    // The next run of the program: a new frame that restores the profile while it loads.
    bool reopenFrom(const QString& profile)
    {
        // The old frame is deleted first; restore runs before show, and the result is true only if
        // the restore succeeded and the window was then exposed.
        delete m_frame;
        m_frame = new TestFrame;
        QSettings settings(profile, QSettings::IniFormat);
        const bool restored = WorkspaceState(m_frame).restore(settings);
        m_frame->show();
        return restored && QTest::qWaitForWindowExposed(m_frame);
    }

    // Owned by the test: built by init and reopenFrom, deleted by cleanup and reopenFrom.
    TestFrame* m_frame = nullptr;
};

QTEST_MAIN(ToolbarsTest)
#include "ToolbarsTest.moc"
