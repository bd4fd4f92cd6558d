/*
 * Tests the framework's frame and widget pieces slot by slot: tab controls with owner lookup and
 * detachable tabs, list boxes, dialogs built from templates measured in dialog units, popup and
 * named context menus, the Shift+F10 key, the font-change notice, tooltip parameters, and the
 * Windows dialog and menu over DocumentTabGroups. Two helpers supply shared input: an about-box
 * template and a small source menu of command actions. Most widgets live on the stack of each
 * slot, but ContextMenuManager, TooltipManager and RegularFont are shared instances whose state
 * carries across slots. The keyboard test sends real keys through ServerPointer and skips without
 * XTest.
 */
#include "ServerPointer.h"

#include "framework/app/ContextMenuKey.h"
#include "framework/bars/ContextMenuManager.h"
#include "framework/bars/PopupMenu.h"
#include "framework/bars/TooltipManager.h"
#include "framework/core/CommandAction.h"
#include "framework/frame/WindowsDialog.h"
#include "framework/frame/WindowsMenu.h"
#include "framework/look/RegularFont.h"
#include "framework/tabs/DocumentTabGroups.h"
#include "framework/tabs/TabControl.h"
#include "framework/widgets/ListBox.h"
#include "framework/widgets/TemplateDialog.h"
#include "framework/widgets/WindowOwner.h"

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

#include <X11/keysym.h>

using namespace desk;

namespace {

// Counts the context-menu requests from the keyboard that reach a widget.
class KeyboardMenuRequests : public QObject {
public:
    // Incremented by eventFilter for each context-menu event whose reason is Keyboard.
    int count = 0;

protected:
    // Only counts; returning the base filter's result lets the watched widget still receive every
    // event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ContextMenu
            && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// The about box's template, as the program describes it.
DialogTemplate aboutTemplate()
{
    // Sizes and rectangles are in dialog units, which TemplateDialog::toPixels converts to pixels.
    DialogTemplate dialog;
    dialog.caption = "Tolvane Viewer 5.0";
    dialog.size = QSize(170, 104);
    dialog.fontFamily = "MS Shell Dlg";
    dialog.pointSize = 8;
    // Five controls in order: icon, text, default OK button and two link labels with ids 1000 and
    // 1001; the tests index controls() by this order and look links up by id.
    dialog.controls = {
        {DialogControl::StaticIcon, -1, QString(), QApplication::style()->standardIcon(QStyle::SP_ComputerIcon),
         QRect(14, 14, 20, 20), false},
        {DialogControl::StaticText, -1, "Copyright (C) 2026", QIcon(), QRect(42, 26, 114, 8), false},
        {DialogControl::DefaultPushButton, TemplateDialog::OkId, "OK", QIcon(), QRect(113, 83, 50, 14), true},
        {DialogControl::LinkLabel, 1000, "support@example.org", QIcon(), QRect(23, 49, 112, 14), true},
        {DialogControl::LinkLabel, 1001, "www.example.org", QIcon(), QRect(23, 63, 86, 14), true},
    };
    return dialog;
}

// Two commands, a separator, then a third, four actions in all; PopupMenu routes the command ids
// to its callback. The caller owns the returned menu.
QMenu* popupSource()
{
    auto* menu = new QMenu;
    menu->addAction(makeCommandAction(57634, "&Copy", menu));
    menu->addAction(makeCommandAction(57632, "&Clear", menu));
    menu->addSeparator();
    menu->addAction(makeCommandAction(149, "&Hide", menu));
    return menu;
}

} // namespace

class FrameWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void theTabControlAdoptsPagesForTheOwnerOfItsParent()
    {
        // tabs is declared after pane, so it is destroyed first and pane never deletes a stack
        // object.
        QWidget pane;
        TabControl tabs(TabStyle::Flat, TabControl::Location::Bottom, &pane);
        tabs.setImageList({QApplication::style()->standardIcon(QStyle::SP_FileIcon)});
        // Both lists are children of the tab control, but only log is added as a tab.
        auto* log = new ListBox(ListBox::Options(), &tabs);
        auto* debug = new ListBox(ListBox::Options(), &tabs);   // never a tab
        tabs.addTab(log, "Log", 0, true);
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.label(0), QString("Log"));
        // An added page's owner is the tab control's parent, while a child that is not a tab is
        // owned by the tab control itself.
        QCOMPARE(ownerWindow(log), &pane);
        QCOMPARE(ownerWindow(debug), &tabs);
        QVERIFY(!tabs.tabBar()->tabIcon(0).isNull());
        // The Bottom location gives the south-facing tab shape.
        QCOMPARE(tabs.tabBar()->shape(), QTabBar::RoundedSouth);

        pane.resize(300, 200);
        tabs.resize(300, 200);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        // The tab strip is at the bottom and the page above it.
        QVERIFY(tabs.tabBar()->geometry().top() > log->mapTo(&tabs, QPoint(0, 0)).y());
    }

    void aDetachedTabFloatsAndComesBackWhenItsWindowCloses()
    {
        TabControl tabs(TabStyle::Flat, TabControl::Location::Top);
        auto* page = new QLabel("page");
        auto* fixed = new QLabel("fixed");
        tabs.addTab(page, "Log", -1, true);
        tabs.addTab(fixed, "Pinned", -1, false);
        tabs.show();
        // Tab 1 was added with false as its last argument and refuses to detach; tab 0, added with
        // true, detaches.
        QVERIFY(!tabs.detachTab(1));
        QVERIFY(tabs.detachTab(0));
        QCOMPARE(tabs.count(), 1);
        QVERIFY(tabs.isDetached(page));
        // The detached page now lives in a separate top-level window titled after its tab.
        QWidget* floating = page->window();
        QVERIFY(floating != tabs.window());
        QCOMPARE(floating->windowTitle(), QString("Log"));
        // Closing the floating window puts the page back at the end, index 1 after Pinned.
        floating->close();
        QCOMPARE(tabs.count(), 2);
        QCOMPARE(tabs.page(1), page);
        QVERIFY(!tabs.isDetached(page));
    }

    void theListKeepsInsertionOrderAndStaysSilentUnlessAsked()
    {
        ListBox::Options quiet;
        // Default options: insertion order and no selection signal.
        ListBox list(quiet);
        QSignalSpy selected(&list, &ListBox::selectionChanged);
        // addString returns the new line's index, here 0 then 1.
        QCOMPARE(list.addString("zeta"), 0);
        QCOMPARE(list.addString("alpha"), 1);
        QCOMPARE(list.lines(), QStringList({"zeta", "alpha"}));
        list.setCurrentRow(1);
        QVERIFY(selected.isEmpty());

        ListBox::Options noisy;
        noisy.notify = true;
        noisy.sort = true;
        ListBox sorted(noisy);
        QSignalSpy told(&sorted, &ListBox::selectionChanged);
        sorted.addString("zeta");
        sorted.addString("alpha");
        // With sort on, zeta then alpha are listed as alpha, zeta.
        QCOMPARE(sorted.lines(), QStringList({"alpha", "zeta"}));
        sorted.setCurrentRow(1);
        // With notify on, one row change gives exactly one selectionChanged.
        QCOMPARE(told.size(), 1);
    }

    void theTemplateDialogEndsWithEnterEscAndTheCloseBox_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        // Each row names a way to end the dialog and the id doModal must return: OkId for Enter
        // and the OK button, CancelId for Esc and the close box.
        QTest::newRow("Enter") << "enter" << int(TemplateDialog::OkId);
        QTest::newRow("Esc") << "escape" << int(TemplateDialog::CancelId);
        QTest::newRow("close box") << "close" << int(TemplateDialog::CancelId);
        QTest::newRow("OK button") << "ok" << int(TemplateDialog::OkId);
    }

    void theTemplateDialogEndsWithEnterEscAndTheCloseBox()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        QMainWindow owner;
        owner.resize(600, 400);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // No parent is passed; the test expects the dialog to end up parented to the main window.
        TemplateDialog dialog(aboutTemplate());
        bool modalWhileShown = false;
        // doModal blocks in its own event loop, so the input is queued as a zero-time timer that
        // runs inside that loop once the dialog is up.
        QTimer::singleShot(0, &dialog, [&] {
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            // Checked here, while the dialog is still open, since after doModal returns it is no
            // longer modal.
            modalWhileShown = QApplication::activeModalWidget() == &dialog;
            if (how == "enter")
                QTest::keyClick(&dialog, Qt::Key_Return);
            else if (how == "escape")
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else if (how == "close")
                dialog.close();
            else
                qobject_cast<QPushButton*>(dialog.control(TemplateDialog::OkId))->click();
        });
        QCOMPARE(dialog.doModal(), result);
        // Run over the main window, centred on it.
        QCOMPARE(dialog.parentWidget(), &owner);
        QVERIFY(modalWhileShown);
        // Horizontal centres may differ by up to 2 pixels to allow for rounding.
        QVERIFY(qAbs(dialog.frameGeometry().center().x() - owner.frameGeometry().center().x()) <= 2);
    }

    void theTemplateLaysOutItsControlsInDialogUnits()
    {
        TemplateDialog dialog(aboutTemplate());
        QCOMPARE(dialog.windowTitle(), QString("Tolvane Viewer 5.0"));
        // The dialog's 170x104 dialog units pass through the same toPixels as its controls.
        QCOMPARE(dialog.size(), dialog.toPixels(QRect(0, 0, 170, 104)).size());
        QWidget* ok = dialog.control(TemplateDialog::OkId);
        QCOMPARE(ok->geometry(), dialog.toPixels(QRect(113, 83, 50, 14)));
        QVERIFY(qobject_cast<QPushButton*>(ok)->isDefault());
        QCOMPARE(dialog.controls().size(), 5);
        auto* copyright = qobject_cast<QLabel*>(dialog.controls().at(1));
        QCOMPARE(copyright->text(), QString("Copyright (C) 2026"));
        // The icon control is a label carrying a pixmap.
        QVERIFY(!qobject_cast<QLabel*>(dialog.controls().at(0))->pixmap().isNull());
        // "MS Shell Dlg" is the framework's regular font here.
        QCOMPARE(dialog.font().family(), RegularFont::font().family());
    }

    void aLinkReportsItsActivationAndLeavesTheDialogOpen()
    {
        TemplateDialog dialog(aboutTemplate());
        dialog.show();
        QSignalSpy links(&dialog, &TemplateDialog::linkActivated);
        auto* link = qobject_cast<QLabel*>(dialog.control(1000));
        QVERIFY(link);
        // External link opening is off, so an activated link reaches the dialog's signal instead
        // of opening anything.
        QCOMPARE(link->openExternalLinks(), false);
        // Emitted directly; the dialog reports the control id 1000, not the link text, and stays
        // open.
        emit link->linkActivated("#");
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first().first().toInt(), 1000);
        QVERIFY(dialog.isVisible());
    }

    void anUnknownTemplateGivesAnEmptyDialog()
    {
        // Registers the template under id 100; an unregistered id such as 4242 yields a dialog
        // without controls.
        DialogTemplate::registerTemplate(100, aboutTemplate());
        QCOMPARE(TemplateDialog(100).controls().size(), 5);
        QVERIFY(TemplateDialog(4242).controls().isEmpty());
    }

    void aPopupRoutesItsCommandsToItsOwnerAndFreesItself()
    {
        QWidget owner;
        owner.setGeometry(200, 150, 160, 100);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        std::unique_ptr<QMenu> source(popupSource());
        QList<int> routed;
        // The callback records the routed command ids; QPointer turns null when the popup deletes
        // itself.
        QPointer<PopupMenu> popup = PopupMenu::create(source.get(), &owner, [&](int id) { routed << id; });
        QVERIFY(popup);
        source.reset();   // the popup keeps copies of the items
        // The position a request from the keyboard brings: the popup opens at its owner.
        popup->showAt(QPoint(-1, -1));
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QCOMPARE(popup->pos(), owner.mapToGlobal(QPoint(0, 0)));
        // Item 1 is &Clear, so its id 57632 is routed.
        popup->actions().at(1)->trigger();
        QCOMPARE(routed, QList<int>({57632}));
        popup->close();
        // The popup's deletion is deferred; flushing DeferredDelete events shows it freed itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(popup.isNull());

        QMenu empty;
        // A menu with no actions yields no popup.
        QVERIFY(!PopupMenu::create(&empty, &owner, {}));
    }

    void shiftF10AsksForTheContextMenuUnlessAShortcutTakesIt_data()
    {
        QTest::addColumn<bool>("shortcut");
        QTest::newRow("no shortcut") << false;
        QTest::newRow("a Shift+F10 shortcut") << true;
    }

    void shiftF10AsksForTheContextMenuUnlessAShortcutTakesIt()
    {
        QFETCH(bool, shortcut);
        if (!ServerPointer::available())
            QSKIP("the display has no XTest extension");
        ContextMenuKey::install();
        QWidget window;
        auto* list = new ListBox(ListBox::Options(), &window);
        (new QVBoxLayout(&window))->addWidget(list);
        QAction action(&window);
        if (shortcut) {
            // In the shortcut row, Shift+F10 belongs to an action on the window.
            action.setShortcut(QKeySequence("Shift+F10"));
            window.addAction(&action);
        }
        QSignalSpy triggered(&action, &QAction::triggered);
        KeyboardMenuRequests requests;
        list->installEventFilter(&requests);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        list->setFocus();
        // The keys go through the X server, so they take the same path as typed ones.
        ServerPointer::keyDown(XK_Shift_L);
        ServerPointer::keyDown(XK_F10);
        ServerPointer::keyUp(XK_F10);
        ServerPointer::keyUp(XK_Shift_L);
        // Waits for either outcome, then 100 ms more so a second, unwanted outcome would still
        // show.
        QTRY_COMPARE(requests.count + triggered.size(), 1);
        QTest::qWait(100);
        QCOMPARE(requests.count, shortcut ? 0 : 1);
        QCOMPARE(triggered.size(), shortcut ? 1 : 0);
    }

    void namedMenusShowByName()
    {
        QWidget owner;
        ContextMenuManager& menus = ContextMenuManager::instance();
        menus.addMenu("Edit", 119, [](QWidget* parent) {
            QMenu* menu = popupSource();
            // Reparents while keeping the menu's window flags, so it stays its own popup window.
            menu->setParent(parent, menu->windowFlags());
            return menu;
        });
        QVERIFY(menus.hasMenu("Edit"));
        // The number passed to addMenu comes back from resourceId.
        QCOMPARE(menus.resourceId("Edit"), 119);
        QList<int> routed;
        PopupMenu* popup = menus.showPopup("Edit", QPoint(10, 10), &owner, [&](int id) { routed << id; });
        QVERIFY(popup);
        // Three commands plus the separator.
        QCOMPARE(popup->actions().size(), 4);
        // The last item is &Hide, whose id 149 is routed.
        popup->actions().last()->trigger();
        QCOMPARE(routed, QList<int>({149}));
        popup->close();
        // An unknown name gives null and no popup.
        QVERIFY(!menus.showPopup("Nothing", QPoint(), &owner, {}));
    }

    void aFontChangeAnnouncesChangedSettingsOnce()
    {
        // RegularFont is a shared instance, so the spy watches its one signal across this change.
        QSignalSpy changed(&RegularFont::instance(), &RegularFont::settingsChanged);
        const QFont before = QApplication::font();
        QFont bigger = before;
        bigger.setPointSize(before.pointSize() + 3);
        QApplication::setFont(bigger);
        // The notice may arrive later, hence the wait; one setFont must give exactly one signal.
        QVERIFY(changed.wait(2000));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(RegularFont::font().pointSize(), bigger.pointSize());
        // Restores the application font, which later tests share.
        QApplication::setFont(before);
    }

    void tooltipsFollowTheParametersOfTheirKind()
    {
        QToolBar bar;
        QAction* open = bar.addAction("Open");
        open->setToolTip("Open");
        open->setStatusTip("Open an existing document");
        QWidget* button = bar.widgetForAction(open);
        QLabel plain;
        TooltipParams toolbarTips;
        toolbarTips.boldLabel = true;
        toolbarTips.showDescription = true;
        TooltipParams otherTips;
        otherTips.boldLabel = false;
        otherTips.showDescription = false;
        TooltipManager& tips = TooltipManager::instance();
        // All sets the parameters for every kind, then Toolbar replaces them for toolbar buttons.
        tips.setParams(TooltipManager::All, otherTips);
        tips.setParams(TooltipManager::Toolbar, toolbarTips);
        // A toolbar's action button is of kind Toolbar; a plain label falls to Default, which
        // takes the All parameters.
        QCOMPARE(TooltipManager::kindOf(button), TooltipManager::Toolbar);
        QCOMPARE(TooltipManager::kindOf(&plain), TooltipManager::Default);
        const QString rich = tips.tooltipText(button, "Open", "Open an existing document");
        QVERIFY(rich.contains("<b>Open</b>"));
        QVERIFY(rich.contains("Open an existing document"));
        const QString bare = tips.tooltipText(&plain, "Label", "Description");
        QVERIFY(!bare.contains("<b>"));
        QVERIFY(!bare.contains("Description"));
        // An empty label gives no tooltip at all, even with a description.
        QVERIFY(tips.tooltipText(&plain, QString(), "x").isEmpty());
    }

    void theWindowsDialogActivatesSavesAndClosesWindows()
    {
        DocumentTabGroups groups;
        auto* a = new QLabel("a");
        a->setWindowTitle("a.step");
        auto* b = new QLabel("b");
        b->setWindowTitle("b.obj");
        groups.addDocument(a);
        groups.addDocument(b);
        groups.show();
        // With false the dialog has no Help button; the second dialog, made with true, has one.
        WindowsDialog dialog(&groups, false);
        QCOMPARE(dialog.windowList()->count(), 2);
        QCOMPARE(dialog.windowList()->item(0)->text(), QString("a.step"));
        // At first only the active document, b.obj as the last added, is selected.
        QCOMPARE(dialog.selectedWindows(), QList<QWidget*>({b}));   // the active one
        QVERIFY(!button(dialog, "&Help"));

        QSignalSpy saves(&dialog, &WindowsDialog::saveRequested);
        // a.step joins the selection, so Save asks for both, in any order.
        dialog.windowList()->item(0)->setSelected(true);
        button(dialog, "&Save")->click();
        QCOMPARE(saves.size(), 1);
        const QList<QWidget*> chosen = saves.first().first().value<QList<QWidget*>>();
        QCOMPARE(QSet<QWidget*>(chosen.begin(), chosen.end()), QSet<QWidget*>({a, b}));
        dialog.windowList()->clearSelection();
        dialog.windowList()->item(0)->setSelected(true);
        button(dialog, "&Activate")->click();
        QCOMPARE(groups.activeDocument(), a);

        WindowsDialog again(&groups, true);
        QVERIFY(button(again, "&Help"));
        again.windowList()->selectAll();
        // Closing every selected window empties the groups, and the list refreshes to zero rows.
        button(again, "&Close Window(s)")->click();
        QVERIFY(groups.documents().isEmpty());
        QCOMPARE(again.windowList()->count(), 0);
    }

    void theWindowMenuListsTheWindowsAndTheWindowsCommand()
    {
        DocumentTabGroups groups;
        QList<QWidget*> windows;
        for (const char* title : {"a.step", "b.obj"}) {
            auto* window = new QLabel(title);
            window->setWindowTitle(title);
            groups.addDocument(window);
            windows << window;
        }
        // WindowsMenu reads through three callbacks: the window list, the active window and
        // activation.
        WindowsMenu extra({[&] { return groups.documents(); }, [&] { return groups.activeDocument(); },
                           [&](QWidget* w) { groups.activateDocument(w); }},
                          nullptr);
        // Adds the dialog command, id 131, which ends up last in the window menu.
        extra.enableWindowsDialog(131, "&Windows...", true);
        QMenuBar bar;
        QMenu* file = bar.addMenu("&File");
        file->addAction(makeCommandAction(57601, "&Open...", file));
        QMenu* window = bar.addMenu("&Window");
        window->addAction(makeCommandAction(WindowsMenu::newWindowCommand, "&New Window", window));
        // Only the &Window menu gains entries; the File menu keeps its single action, as checked
        // next.
        extra.attachTo(&bar);

        emit file->aboutToShow();
        QCOMPARE(file->actions().size(), 1);
        emit window->aboutToShow();
        emit window->aboutToShow();   // opened twice: listed once
        QStringList texts;
        for (QAction* action : window->actions())
            texts << (action->isSeparator() ? "-" : action->text());
        // Numbered entries &1, &2 follow the menu's own items and a separator, with the dialog
        // command last.
        QCOMPARE(texts, QStringList({"&New Window", "-", "&1 a.step", "&2 b.obj", "&Windows..."}));
        // Index 3 is b.obj, the active document, so it is checked.
        QVERIFY(window->actions().at(3)->isChecked());
        window->actions().at(2)->trigger();
        QCOMPARE(groups.activeDocument(), windows[0]);
        QCOMPARE(commandIdOf(window->actions().last()), 131);
    }

private:
    // Finds a dialog button by its exact text, mnemonic included; null when none matches, which
    // the Help checks rely on.
    static QPushButton* button(const QWidget& dialog, const QString& text)
    {
        for (QPushButton* each : dialog.findChildren<QPushButton*>()) {
            if (each->text() == text)
                return each;
        }
        return nullptr;
    }
};

// Creates the application and runs each private slot in turn.
QTEST_MAIN(FrameWidgetsTest)
#include "FrameWidgetsTest.moc"
