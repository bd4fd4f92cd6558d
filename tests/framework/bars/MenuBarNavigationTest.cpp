// The dockable menu bar driven as a menu bar, with the X server's own pointer and keys.

#include "ServerPointer.h"
#include "TestFrame.h"

#include "framework/bars/DockableMenuBar.h"
#include "framework/bars/KeyboardManager.h"
#include "framework/look/LookManager.h"
#include "framework/widgets/ListBox.h"

#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include <X11/keysym.h>

using namespace desk;

namespace {

QString plainTitle(QString text)
{
    return text.remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
}

// The menu that is open, its title and its active item ("-" for none).
QString openMenu()
{
    const auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return QStringLiteral("none");
    const QAction* active = menu->activeAction();
    return plainTitle(menu->title()) + QStringLiteral(": ") + (active ? plainTitle(active->text()) : QStringLiteral("-"));
}

QString focusedTitle()
{
    const auto* title = qobject_cast<QToolButton*>(QApplication::focusWidget());
    return title ? plainTitle(title->text()) : QStringLiteral("none");
}

void closeMenus()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace

class MenuBarNavigationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Titles drawn as the program draws them: highlighted while the pointer is on them.
        LookManager::instance().setLook(Look::Office2007);
    }

    void init()
    {
        QVERIFY(ServerPointer::available());
        m_frame = TestFrame::shown();
        QVERIFY(m_frame);
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
        // The keyboard is somewhere in the frame, as while working with it.
        m_frame->logList->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m_frame->logList));
    }

    void cleanup()
    {
        closeMenus();
        delete m_frame;
    }

    void theOpenMenuFollowsThePointerAcrossTheTitles()
    {
        QStringList opened;
        const auto seen = [&opened](const QString& menu) {
            return QList<ServerPointer::Step>{ServerPointer::waitFor([menu] { return openMenu() == menu; }),
                                              ServerPointer::step([&opened] { opened << openMenu(); })};
        };
        run(ServerPointer::click([this] { return centre("File"); }) + seen("File: -")
            + ServerPointer::glide(centre("File"), centre("View"), 4) + seen("View: -")
            + ServerPointer::glide(centre("View"), centre("Help"), 4) + seen("Help: -")
            + ServerPointer::glide(centre("Help"), centre("File"), 8) + seen("File: -")
            // A click on the open menu's title closes it for good.
            + ServerPointer::click([this] { return centre("File"); }));
        QCOMPARE(opened, QStringList({"File: -", "View: -", "Help: -", "File: -"}));
        QTest::qWait(300);
        QCOMPARE(openMenu(), QString("none"));
    }

    void leftAndRightSwitchMenus_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("open");
        // Switched to by key, a menu starts on its first item.
        QTest::newRow("right") << "File" << QList<int>{XK_Right} << "View: Toolbars and Docking Windows";
        QTest::newRow("left round the start") << "File" << QList<int>{XK_Left} << "Help: About...";
        QTest::newRow("right round the end") << "Help" << QList<int>{XK_Right} << "File: Open...";
        // On an item with a submenu Right opens the submenu; in the submenu, Left leaves it.
        QTest::newRow("right into a submenu") << "View" << QList<int>{XK_Down, XK_Right}
                                              << "Toolbars and Docking Windows: Output";
        QTest::newRow("left out of a submenu") << "View" << QList<int>{XK_Down, XK_Right, XK_Left}
                                               << "View: Toolbars and Docking Windows";
        QTest::newRow("right past an item without one") << "View" << QList<int>{XK_Down, XK_Down, XK_Right}
                                                        << "Help: About...";
        QTest::newRow("right from a submenu's item") << "View" << QList<int>{XK_Down, XK_Right, XK_Right}
                                                     << "Help: About...";
    }

    void leftAndRightSwitchMenus()
    {
        QFETCH(QString, title);
        QFETCH(QList<int>, keys);
        QFETCH(QString, open);
        // Opened with the pointer, which then goes out of the way: only the keys choose.
        const QPoint away = m_frame->mapToGlobal(QPoint(m_frame->width() / 2, m_frame->height() - 40));
        QList<ServerPointer::Step> steps = ServerPointer::click([this, title] { return centre(title); });
        steps << ServerPointer::waitFor([title] { return openMenu() == title + ": -"; })
              << ServerPointer::step([away] { ServerPointer::moveTo(away); });
        for (int key : keys)
            steps << ServerPointer::typeKey(key);
        QString shown;
        steps << ServerPointer::waitFor([open] { return openMenu() == open; })
              << ServerPointer::step([&shown] {
                     shown = openMenu();
                     closeMenus();
                 });
        run(steps);
        QCOMPARE(shown, open);
    }

    void f10AndAltAloneSelectTheFirstTitle_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("F10") << int(XK_F10);
        QTest::newRow("Alt") << int(XK_Alt_L);
    }

    void f10AndAltAloneSelectTheFirstTitle()
    {
        QFETCH(int, key);
        run({ServerPointer::typeKey(key)});
        QTRY_COMPARE(focusedTitle(), QString("File"));
        QCOMPARE(openMenu(), QString("none"));
        run({ServerPointer::typeKey(XK_Right)});
        QTRY_COMPARE(focusedTitle(), QString("View"));
        QString shown;
        run({ServerPointer::typeKey(XK_Down), ServerPointer::waitFor([] { return openMenu() != "none"; }),
             ServerPointer::step([&shown] { shown = openMenu(); }),
             // Esc closes the menu and keeps its title.
             ServerPointer::typeKey(XK_Escape)});
        QCOMPARE(shown, QString("View: Toolbars and Docking Windows"));
        QTRY_COMPARE(openMenu(), QString("none"));
        QCOMPARE(focusedTitle(), QString("View"));
        // The key again gives the keyboard back to where it was.
        run({ServerPointer::typeKey(key)});
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m_frame->logList));
    }

    void keysThatAreNotAloneLeaveTheTitlesAlone()
    {
        // Alt with a title's letter opens that menu on its first item.
        QString shown;
        run({ServerPointer::typeKey(XK_v, {XK_Alt_L}), ServerPointer::waitFor([] { return openMenu() != "none"; }),
             ServerPointer::step([&shown] {
                 shown = openMenu();
                 closeMenus();
             })});
        QCOMPARE(shown, QString("View: Toolbars and Docking Windows"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m_frame->logList));
        // Alt with any other key is no menu key, a key that a shortcut takes included, and
        // neither is Shift+F10.
        m_frame->keyboard->assign(TestFrame::acceleratorTable, 57643, QKeySequence("Alt+Backspace"));
        run({ServerPointer::typeKey(XK_k, {XK_Alt_L}), ServerPointer::typeKey(XK_BackSpace, {XK_Alt_L}),
             ServerPointer::typeKey(XK_F10, {XK_Shift_L})});
        QTest::qWait(300);
        QCOMPARE(m_frame->routed, QList<int>({57643}));
        QCOMPARE(focusedTitle(), QString("none"));
        QCOMPARE(openMenu(), QString("none"));
    }

    void aChoiceFromTheKeyboardGivesTheFocusBackFirst()
    {
        QWidget* focusWhenChosen = nullptr;
        connect(m_frame->menuSource, &QMenuBar::triggered, this,
                [&focusWhenChosen] { focusWhenChosen = QApplication::focusWidget(); });
        // F10, then the title's letter opens its menu, and Enter takes the first item.
        run({ServerPointer::typeKey(XK_F10), ServerPointer::typeKey(XK_h),
             ServerPointer::waitFor([] { return openMenu() == "Help: About..."; }), ServerPointer::typeKey(XK_Return)});
        QTRY_VERIFY(focusWhenChosen);
        QCOMPARE(focusWhenChosen, static_cast<QWidget*>(m_frame->logList));
        QCOMPARE(focusedTitle(), QString("none"));
    }

    void aTitleIsNotLeftHighlightedAfterItsMenuCloses()
    {
        QToolButton* view = title("View");
        const QPoint away = m_frame->mapToGlobal(QPoint(m_frame->width() / 2, m_frame->height() / 2));
        ServerPointer::moveTo(away);
        QTest::qWait(200);
        const QImage plain = onScreen(view);
        // Opened with a quick click, let go before the menu is up; the pointer then goes down
        // into the menu and on, and Esc closes it.
        ServerPointer::moveTo(centre("View"));
        QTest::qWait(100);
        run(QList<ServerPointer::Step>{ServerPointer::step([] {
                                           ServerPointer::press();
                                           ServerPointer::release();
                                       }),
                                       ServerPointer::waitFor([] { return openMenu() == "View: -"; })}
            + ServerPointer::glide(centre("View"), away, 6)
            + QList<ServerPointer::Step>{ServerPointer::typeKey(XK_Escape)});
        QTRY_COMPARE(openMenu(), QString("none"));
        QTRY_VERIFY(onScreen(view) == plain);
    }

private:
    QToolButton* title(const QString& text) const
    {
        for (QToolButton* item : m_frame->menuBar->itemButtons()) {
            if (plainTitle(item->text()) == text)
                return item;
        }
        return nullptr;
    }

    QPoint centre(const QString& text) const
    {
        const QToolButton* item = title(text);
        return item ? item->mapToGlobal(item->rect().center()) : QPoint();
    }

    static QImage onScreen(const QWidget* widget)
    {
        const QPoint at = widget->mapToGlobal(QPoint(0, 0));
        return widget->screen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage();
    }

    // Plays the steps to their end. A menu opened by its title runs a loop of its own, from
    // which the steps go on; what a test looks at while a menu is open, a step looks at.
    static void run(const QList<ServerPointer::Step>& steps)
    {
        bool done = false;
        ServerPointer::play(steps + QList<ServerPointer::Step>{ServerPointer::step([&done] { done = true; })});
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
        QTest::qWait(100);
    }

    TestFrame* m_frame = nullptr;
};

QTEST_MAIN(MenuBarNavigationTest)
#include "MenuBarNavigationTest.moc"
