/*
 * Drives a status bar inside a real main window on the X server: its message pane, the prompts a
 * hovered menu item puts there through a dockable menu bar, and its lock indicators, which are
 * switched on the server itself through XKB. init builds a fresh window and bar before each test,
 * and cleanup turns caps and num lock off before deleting the window, so a lock left on by one
 * test does not carry into the next test or the session. The menu tests open the menu by clicking
 * its button, which runs the menu's own loop, and do their work from a zero-time timer that fires
 * inside that loop.
 */
#include "framework/bars/DockableMenuBar.h"
#include "framework/frame/FrameStatusBar.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

using namespace desk;

namespace {

// Uses the X connection Qt already holds, so lock changes go to the server the program's windows
// are on.
Display* display()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->display();
}

// Sets a lock on the X server's keyboard, as pressing the key would.
void setLock(KeySym key, bool on)
{
    // Caps Lock always has the core LockMask bit; any other lock, such as Num Lock, is on whatever
    // modifier the server's keymap gives its keysym, so that modifier is looked up.
    const unsigned int mask = key == XK_Caps_Lock ? LockMask : XkbKeysymToModifiers(display(), key);
    // The affected mask is passed in both cases; turning the lock off passes zero as the values,
    // which clears just those bits and leaves other modifiers alone.
    XkbLockModifiers(display(), XkbUseCoreKbd, mask, on ? mask : 0);
    // Waits until the server has handled the request, so the lock is in effect before the caller
    // starts waiting for the indicator.
    XSync(display(), False);
}

// Moves the real pointer onto a menu item. A menu ignores the pointer until it has really moved
// over it, and the X server's motion comes back later, perhaps merged with the next one: so the
// pointer goes to and fro over the item until the menu has made the item its active one.
bool hoverItem(QMenu* menu, QAction* item)
{
    // Returns false if the menu never shows, so the caller can close it and fail instead of
    // waiting.
    if (!QTest::qWaitForWindowExposed(menu))
        return false;
    const QPoint center = menu->actionGeometry(item).center();
    bool right = false;
    // Gives up after QTest::qWaitFor's default timeout, returning false.
    return QTest::qWaitFor([&] {
        if (menu->activeAction() == item)
            return true;
        // Moving 20 pixels to alternate sides of the centre makes every step a real move, even
        // when the server merges it with the one before.
        right = !right;
        QTest::mouseMove(menu, center + QPoint(right ? 20 : -20, 0));
        return false;
    });
}

} // namespace

class FrameStatusBarTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A new window for each test; the bar and any menu bar made with it as parent are deleted
        // along with it in cleanup.
        m_frame = new QMainWindow;
        m_bar = new FrameStatusBar(m_frame);
        m_frame->setStatusBar(m_bar);
        // The message pane comes first with no fixed text; each lock indicator carries the text it
        // shows while its lock is on.
        m_bar->setIndicators({{FrameStatusBar::MessagePane, QString()},
                              {FrameStatusBar::CapsLockIndicator, "CAP"},
                              {FrameStatusBar::NumLockIndicator, "NUM"},
                              {FrameStatusBar::ScrollLockIndicator, "SCRL"}});
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
    }

    void cleanup()
    {
        setLock(XK_Caps_Lock, false);
        setLock(XK_Num_Lock, false);
        delete m_frame;
    }

    void theMessagePaneShowsPromptsAndReadyWhenIdle()
    {
        QCOMPARE(m_bar->messageText(), QString("Ready"));
        // Checks the label the user sees, not only the text the bar reports.
        QCOMPARE(m_bar->findChild<QLabel*>("messagePane")->text(), QString("Ready"));
        m_bar->showPrompt("Open an existing document");
        QCOMPARE(m_bar->messageText(), QString("Open an existing document"));
        m_bar->clearPrompt();
        QCOMPARE(m_bar->findChild<QLabel*>("messagePane")->text(), QString("Ready"));
    }

    void aHoveredMenuItemShowsItsPromptUntilTheMenuCloses_data()
    {
        // The same test runs for both pane styles; only the fly-by style is expected to show the
        // prompt while the menu is open.
        QTest::addColumn<bool>("flyBy");
        QTest::newRow("fly-by") << true;
        QTest::newRow("no fly-by") << false;
    }

    void aHoveredMenuItemShowsItsPromptUntilTheMenuCloses()
    {
        QFETCH(bool, flyBy);
        QMenuBar source;
        QMenu* file = source.addMenu("&File");
        QAction* open = file->addAction("&Open...");
        open->setStatusTip("Open an existing document");
        auto* bar = new DockableMenuBar(m_frame);
        bar->setPaneStyle(flyBy ? DockableMenuBar::FlyBy : DockableMenuBar::Gripper);
        // The dockable bar mirrors the source bar's menus as buttons; rebuild makes them, so
        // itemButtons has its first entry only after it.
        bar->setSource(&source);
        bar->rebuild();
        m_frame->addToolBar(bar);
        QToolButton* fileButton = bar->itemButtons().first();
        QVERIFY(QTest::qWaitForWindowExposed(fileButton));
        bool hovered = false;
        QString shownWhileOpen;
        // The click opens the menu and does not return until it closes, so the hover, the reading
        // of the message and the close are queued to run inside that loop.
        QTimer::singleShot(0, this, [&] {
            hovered = hoverItem(file, open);
            // Read while the menu is still open, before close clears the prompt.
            shownWhileOpen = m_bar->messageText();
            file->close();
        });
        fileButton->click();   // the menu runs its own loop until closed
        QVERIFY(hovered);
        QCOMPARE(shownWhileOpen, flyBy ? QString("Open an existing document") : QString("Ready"));
        // In both styles the pane goes back to Ready once the menu has closed; QTRY allows for the
        // close being handled a little later.
        QTRY_COMPARE(m_bar->messageText(), QString("Ready"));
    }

    void aChoiceFromTheDockableBarReachesTheMenuBarOnce()
    {
        QMenuBar source;
        QMenu* file = source.addMenu("&File");
        QAction* open = file->addAction("&Open...");
        auto* bar = new DockableMenuBar(m_frame);
        bar->setSource(&source);
        bar->rebuild();
        m_frame->addToolBar(bar);
        // Counts triggered on the source bar, the signal the program's own handlers are connected
        // to.
        QSignalSpy chosen(&source, &QMenuBar::triggered);
        QToolButton* fileButton = bar->itemButtons().first();
        QVERIFY(QTest::qWaitForWindowExposed(fileButton));
        bool hovered = false;
        QTimer::singleShot(0, this, [&] {
            hovered = hoverItem(file, open);
            if (hovered)
                QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(open).center());
            else
                file->close();
        });
        fileButton->click();
        QVERIFY(hovered);
        QTRY_COMPARE(chosen.size(), 1);
        // After the first count, a short wait shows that no second, delayed emission follows.
        QTest::qWait(20);
        QCOMPARE(chosen.size(), 1);
        // Chosen without the pointer: still once.
        open->trigger();
        QTRY_COMPARE(chosen.size(), 2);
        QTest::qWait(20);
        QCOMPARE(chosen.size(), 2);
    }

    void indicatorsFollowTheRealLockKeys_data()
    {
        QTest::addColumn<int>("indicator");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("caps") << int(FrameStatusBar::CapsLockIndicator) << int(XK_Caps_Lock) << "CAP";
        QTest::newRow("num") << int(FrameStatusBar::NumLockIndicator) << int(XK_Num_Lock) << "NUM";
    }

    void indicatorsFollowTheRealLockKeys()
    {
        QFETCH(int, indicator);
        QFETCH(int, key);
        QFETCH(QString, text);
        // Null if the bar made no pane for this indicator.
        QLabel* pane = m_bar->indicatorPane(indicator);
        QVERIFY(pane);
        setLock(key, true);
        // A lock changed outside the program shows as well: the X server reports it.
        QTRY_COMPARE(pane->text(), text);
        setLock(key, false);
        // With the lock off the pane is blank, not merely dimmed.
        QTRY_COMPARE(pane->text(), QString());
    }

    void blankIndicatorsKeepTheirRoom()
    {
        QLabel* scroll = m_bar->indicatorPane(FrameStatusBar::ScrollLockIndicator);
        QCOMPARE(scroll->text(), QString());
        // Blank, the pane still stays at least as wide as its text, so the bar does not shift when
        // the lock goes on.
        QVERIFY(scroll->width() >= scroll->fontMetrics().horizontalAdvance("SCRL"));
    }

private:
    QMainWindow* m_frame = nullptr;
    FrameStatusBar* m_bar = nullptr;
};

// Builds the QApplication whose X11 native interface display() relies on.
QTEST_MAIN(FrameStatusBarTest)
#include "FrameStatusBarTest.moc"
