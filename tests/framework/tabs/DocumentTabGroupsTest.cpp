/*
 * Exercises DocumentTabGroups through Qt Test slots that each start from the same three labelled
 * documents, set up by init and deleted with the groups by cleanup. The helpers build plain or
 * native-window documents, read a group's tab titles in order, find menu actions by their text and
 * ask the X server where a native window really sits. The tests cover splitting into groups and
 * the single arrangement those groups share, moving and closing tabs, the tab context menu, the
 * active-tab close button, title tracking, windows that delete themselves and foreign drops. The
 * drag test drives the server's own pointer through ServerPointer, so it skips when the display
 * lacks XTest.
 */
#include "ServerPointer.h"

#include "framework/tabs/DocumentTabGroups.h"

#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <X11/Xlib.h>

using namespace desk;
using Arrangement = DocumentTabGroups::Arrangement;

namespace {

// A plain label whose window title names it, since titles() and every assertion identify documents
// by window title rather than by content.
QWidget* document(const QString& title)
{
    auto* window = new QLabel(title);
    window->setWindowTitle(title);
    return window;
}

// Collects the window titles in the order documents() returns them, which the assertions treat as
// tab order, e.g. {"a.step", "b.obj", "c.stl"} right after init.
QStringList titles(const DocumentTabGroup* group)
{
    QStringList result;
    for (const QWidget* each : group->documents())
        result << each->windowTitle();
    return result;
}

// A document window around a native window, as the program's views are.
QWidget* nativeDocument(const QString& title)
{
    auto* window = new QWidget;
    window->setWindowTitle(title);
    // The view is the window's only QWidget child, which nativePosition relies on when it looks it
    // up with findChild.
    auto* view = new QWidget(window);
    view->setAttribute(Qt::WA_NativeWindow);
    view->setAttribute(Qt::WA_DontCreateNativeAncestors);   // the window around it stays without
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return window;
}

// Where the X server has the document's native window, on the screen.
QPoint nativePosition(QWidget* document)
{
    // findChild returns the view made by nativeDocument, so this helper is meant only for windows
    // built there.
    auto* view = document->findChild<QWidget*>();
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    int x = 0;
    int y = 0;
    ::Window child = 0;
    // Maps the view's origin (0,0) into root-window coordinates, giving where the server actually
    // placed the native window rather than where Qt believes it is; the child result is required
    // by the call but not used.
    XTranslateCoordinates(x11->display(), view->winId(), DefaultRootWindow(x11->display()), 0, 0, &x, &y, &child);
    return QPoint(x, y);
}

// Compares the whole action text including its ampersand mnemonic, so callers must pass e.g. "New
// &Vertical Tab Group" exactly; yields null when nothing matches.
QAction* menuItem(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class DocumentTabGroupsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test slot: a fresh set of groups in the OneNote style with an active-tab
    // close button and a document menu, 800x600, holding a.step, b.obj and c.stl added in that
    // order, so c.stl ends up active.
    void init()
    {
        m_groups = new DocumentTabGroups;
        TabGroupSettings settings;
        settings.style = TabStyle::OneNote;
        settings.activeTabCloseButton = true;
        settings.documentMenu = true;
        m_groups->setSettings(settings);
        m_groups->resize(800, 600);
        m_a = document("a.step");
        m_b = document("b.obj");
        m_c = document("c.stl");
        for (QWidget* each : {m_a, m_b, m_c})
            m_groups->addDocument(each);
        m_groups->show();
        // Later checks compare laid-out geometry, which is only meaningful once the window is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_groups));
    }

    // Only the groups widget is deleted here; a test that takes documents out with removeDocument
    // deletes those itself.
    void cleanup() { delete m_groups; }

    void newDocumentsJoinTheActiveGroupAndBecomeActive()
    {
        QCOMPARE(m_groups->groupCount(), 1);
        QCOMPARE(titles(m_groups->group(0)), QStringList({"a.step", "b.obj", "c.stl"}));
        // The last added document becomes active and is the only one of its group that is visible.
        QCOMPARE(m_groups->activeDocument(), m_c);
        QVERIFY(m_c->isVisible());
        QVERIFY(!m_a->isVisible());
    }

    void aNewGroupTakesTheDocumentAndFixesTheArrangement()
    {
        QSignalSpy activated(m_groups, &DocumentTabGroups::activeDocumentChanged);
        // Splitting off b.obj moves it into a new second group and makes it active, leaving a.step
        // and c.stl behind in the first.
        QVERIFY(m_groups->newGroup(Arrangement::Vertical, m_b));
        QCOMPARE(m_groups->groupCount(), 2);
        QCOMPARE(titles(m_groups->group(0)), QStringList({"a.step", "c.stl"}));
        QCOMPARE(titles(m_groups->group(1)), QStringList({"b.obj"}));
        QCOMPARE(m_groups->activeDocument(), m_b);
        QVERIFY(!activated.isEmpty());
        // Side by side: both current windows show, the second to the right of the first.
        QVERIFY(m_b->isVisible() && m_c->isVisible());
        // Vertical means columns: b's left edge lies past c's right edge.
        QVERIFY(m_b->geometry().left() > m_c->geometry().right());
        // Groups stand one way only; a group with a single tab cannot split.
        QVERIFY(!m_groups->canCreateGroup(Arrangement::Horizontal, m_a));
        QVERIFY(!m_groups->canCreateGroup(Arrangement::Vertical, m_b));
        QVERIFY(m_groups->canCreateGroup(Arrangement::Vertical, m_a));
    }

    void horizontalGroupsStackOneAboveAnother()
    {
        QVERIFY(m_groups->newGroup(Arrangement::Horizontal, m_a));
        QCOMPARE(m_groups->arrangement(), Arrangement::Horizontal);
        // Horizontal groups form rows: the split-off a.step sits below c.stl, which stays in the
        // first group.
        QVERIFY(m_a->geometry().top() > m_c->geometry().bottom());
    }

    void aGroupVanishesWithItsLastTab()
    {
        QVERIFY(m_groups->newGroup(Arrangement::Vertical, m_c));
        // Moving c.stl to the previous group (direction -1) empties the second group, which
        // disappears, so all three tabs end up in one group.
        QVERIFY(m_groups->moveToNeighbour(m_c, -1));
        QCOMPARE(m_groups->groupCount(), 1);
        QCOMPARE(titles(m_groups->group(0)).size(), 3);

        QVERIFY(m_groups->newGroup(Arrangement::Vertical, m_a));
        // Closing also drops the emptied group and hands the active role to another document.
        QVERIFY(m_groups->closeDocument(m_a));
        QCOMPARE(m_groups->groupCount(), 1);
        QCOMPARE(m_groups->documents().size(), 2);
        QVERIFY(m_groups->activeDocument() != m_a);
        // The one remaining group stays even when it is empty, and no window is active.
        QSignalSpy activated(m_groups, &DocumentTabGroups::activeDocumentChanged);
        // removeDocument takes a window out without deleting it, which is why m_b and m_c are
        // deleted below.
        m_groups->removeDocument(m_b);
        m_groups->removeDocument(m_c);
        QCOMPARE(m_groups->groupCount(), 1);
        QCOMPARE(m_groups->activeDocument(), nullptr);
        // The last activeDocumentChanged emission carries a null widget as its argument.
        QCOMPARE(activated.last().first().value<QWidget*>(), nullptr);
        delete m_b;
        delete m_c;
    }

    void movingBetweenGroupsRespectsTheEnds()
    {
        // With a single group there is no next one, so direction 1 is refused.
        QVERIFY(!m_groups->canMoveToNeighbour(m_a, 1));
        QVERIFY(m_groups->newGroup(Arrangement::Vertical, m_a));
        // a.step now sits in the last group, so moving on from there is refused too.
        QVERIFY(!m_groups->moveToNeighbour(m_a, 1));
        QVERIFY(m_groups->moveToNeighbour(m_b, 1));
        // b.obj leaves the first group and is appended after a.step in the second.
        QCOMPARE(titles(m_groups->group(1)), QStringList({"a.step", "b.obj"}));
    }

    void aMovedWindowKeepsItsParentAndNativeWindow()
    {
        // A widget given a native window of its own, to check that moves keep it.
        auto* native = new QWidget;
        native->setWindowTitle("native");
        native->setAttribute(Qt::WA_NativeWindow);
        m_groups->addDocument(native);
        const WId before = native->winId();
        QWidget* parent = native->parentWidget();
        QVERIFY(m_groups->newGroup(Arrangement::Vertical, native));
        QVERIFY(m_groups->moveToNeighbour(native, -1));
        // The document keeps the same parent widget and the same WId across the move, so the move
        // neither reparents it nor recreates its native window.
        QCOMPARE(native->parentWidget(), parent);
        QCOMPARE(native->winId(), before);
    }

    void theTabMenuOffersWhatTheGroupsAllow()
    {
        // Built for a.step without a parent, so the unique_ptr owns and deletes the menu.
        std::unique_ptr<QMenu> menu(m_groups->createTabMenu(m_a, nullptr));
        QVERIFY(menuItem(menu.get(), "New Hori&zontal Tab Group")->isEnabled());
        QVERIFY(menuItem(menu.get(), "New &Vertical Tab Group")->isEnabled());
        // Only one group exists, so there is no next group to move to.
        QVERIFY(!menuItem(menu.get(), "Move to Ne&xt Tab Group")->isEnabled());
        // Triggering the item performs the split itself, giving two groups.
        menuItem(menu.get(), "New &Vertical Tab Group")->trigger();
        QCOMPARE(m_groups->groupCount(), 2);
        std::unique_ptr<QMenu> second(m_groups->createTabMenu(m_a, nullptr));
        QVERIFY(menuItem(second.get(), "Move to P&revious Tab Group")->isEnabled());
        // Once the groups stand vertically, a horizontal group is no longer offered.
        QVERIFY(!menuItem(second.get(), "New Hori&zontal Tab Group")->isEnabled());
        menuItem(second.get(), "Move to P&revious Tab Group")->trigger();
        // Moving a.step back empties the second group, which is removed.
        QCOMPARE(m_groups->groupCount(), 1);
    }

    void onlyTheActiveTabHasACloseButtonAndItAsksToClose()
    {
        StyledTabBar* bar = m_groups->group(0)->tabBar();
        // Index 2 is c.stl, the active document after init.
        QCOMPARE(bar->currentIndex(), 2);
        QVERIFY(!bar->tabButton(0, QTabBar::RightSide));
        QVERIFY(!bar->tabButton(1, QTabBar::RightSide));
        auto* close = qobject_cast<QToolButton*>(bar->tabButton(2, QTabBar::RightSide));
        QVERIFY(close);
        QSignalSpy asked(m_groups, &DocumentTabGroups::documentCloseRequested);
        // The click only requests closing: documentCloseRequested fires once and carries c.stl.
        close->click();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().value<QWidget*>(), m_c);
        bar->setCurrentIndex(0);
        // The close button follows the new current tab once pending events are processed.
        QCoreApplication::processEvents();
        QVERIFY(bar->tabButton(0, QTabBar::RightSide));
        QVERIFY(!bar->tabButton(2, QTabBar::RightSide));
    }

    void tabsFollowTitlesAndTheDocumentMenuListsTheGroup()
    {
        // Retitling a document updates its tab text at once.
        m_b->setWindowTitle("b.obj:2");
        QCOMPARE(m_groups->group(0)->tabBar()->tabText(1), QString("b.obj:2"));
        QToolButton* button = m_groups->group(0)->documentMenuButton();
        QVERIFY(button->isVisibleTo(m_groups));
        // The document menu fills its entries on aboutToShow, so emitting it lists the group's
        // titles in tab order.
        emit button->menu()->aboutToShow();
        QStringList listed;
        for (QAction* action : button->menu()->actions())
            listed << action->text();
        QCOMPARE(listed, QStringList({"a.step", "b.obj:2", "c.stl"}));
        // Choosing the first entry activates a.step.
        button->menu()->actions().first()->trigger();
        QCOMPARE(m_groups->activeDocument(), m_a);
    }

    void aWindowThatDeletesItselfLeavesNoTab()
    {
        QVERIFY(m_groups->newGroup(Arrangement::Vertical, m_c));
        // Deleting a document directly, not through the groups, must drop its tab and its now
        // empty group.
        delete m_c;
        QCOMPARE(m_groups->groupCount(), 1);
        QCOMPARE(m_groups->documents().size(), 2);
        QVERIFY(m_groups->activeDocument() == m_a || m_groups->activeDocument() == m_b);
    }

    void aTabDraggedOntoAnotherGroupsStripTakesItsNativeWindowThere_data()
    {
        // Each row picks the pointer path used by the drag test below.
        QTest::addColumn<bool>("alongTheStrip");
        QTest::newRow("out of the strip, then across") << false;
        // Passing its neighbours first, which moves the tab along its strip.
        QTest::newRow("along the strip and across") << true;
    }

    void aTabDraggedOntoAnotherGroupsStripTakesItsNativeWindowThere()
    {
        QFETCH(bool, alongTheStrip);
        if (!ServerPointer::available())
            QSKIP("the display has no XTest extension");
        // Two windows like the program's document windows, each around a native window that
        // something else draws into; the groups share the room, so the move keeps the size.
        QWidget* first = nativeDocument("first.step");
        QWidget* second = nativeDocument("second.step");
        m_groups->addDocument(first);
        m_groups->addDocument(second);
        QVERIFY(m_groups->newGroup(Arrangement::Vertical, second));
        DocumentTabGroup* source = m_groups->group(0);
        DocumentTabGroup* target = m_groups->group(1);
        StyledTabBar* bar = source->tabBar();
        // first.step was added after a, b and c, so it sits at index 3 and is moved to index 1,
        // giving a.step, first.step, b.obj, c.stl.
        bar->moveTab(source->documents().indexOf(first), 1);
        QCOMPARE(titles(source), QStringList({"a.step", "first.step", "b.obj", "c.stl"}));
        // Waits for the layout to settle with equal page areas before the drag starts.
        QTRY_COMPARE(source->pageArea()->size(), target->pageArea()->size());

        // Pressed on its tab and dragged onto the other strip beside its tab, by the server's
        // pointer: the drag reads the server's events.
        const QPoint from = bar->mapToGlobal(bar->tabRect(1).center());
        // A point 40 pixels below the strip, straight down from the pressed tab's centre.
        const QPoint out = from + QPoint(0, bar->height() + 40);
        StyledTabBar* targetBar = target->tabBar();
        // Just right of the target's only tab, second.step, and halfway down its strip, so the
        // drop lands after that tab.
        const QPoint to = targetBar->mapToGlobal(QPoint(targetBar->tabRect(0).right() + 30, targetBar->height() / 2));
        // True once the source group owns a QDrag, which shows the drag has started.
        const auto dragging = [source] { return source->findChild<QDrag*>() != nullptr; };
        using Steps = QList<ServerPointer::Step>;
        // Along the strip is one glide straight to the target; otherwise the pointer glides out
        // below the strip, waits there until the drag exists, then glides across.
        const Steps path = alongTheStrip ? ServerPointer::glide(from, to, 16)
                                         : ServerPointer::glide(from, out) + Steps{ServerPointer::until(dragging, out)}
                                               + ServerPointer::glide(out, to);
        // The pointer rests over the tab before the press so the press lands on it.
        ServerPointer::moveTo(from);
        QTest::qWait(50);
        ServerPointer::play(Steps{ServerPointer::step(ServerPointer::press)} + path
                            + Steps{ServerPointer::step(ServerPointer::release)});
        // The drop appends first.step after second.step in the target group.
        QTRY_COMPARE_WITH_TIMEOUT(titles(target), QStringList({"second.step", "first.step"}), 5000);
        QCOMPARE(m_groups->activeDocument(), first);
        // The server's position of the native window must equal the target page area's top-left,
        // showing the native window followed the move.
        QTRY_COMPARE(nativePosition(first), target->pageArea()->mapToGlobal(QPoint(0, 0)));
    }

    void aDropOfAnUnknownTabChangesNothing()
    {
        // Drag data from elsewhere only names a number; it must not be taken for a window.
        DocumentTabGroup* group = m_groups->group(0);
        // The dropped value names no document of the groups, so the count stays three.
        emit group->documentDropped(0xdeadbeef, group);
        QCOMPARE(m_groups->documents().size(), 3);
    }

private:
    // Recreated by init for every test; m_a, m_b and m_c are its three initial documents.
    DocumentTabGroups* m_groups = nullptr;
    QWidget* m_a = nullptr;
    QWidget* m_b = nullptr;
    QWidget* m_c = nullptr;
};

// Creates the application and runs every private slot, with init and cleanup around each.
QTEST_MAIN(DocumentTabGroupsTest)
#include "DocumentTabGroupsTest.moc"
