/*
 * Drives a shown TestFrame through its docking manager with Qt Test. It covers docking, hiding and
 * floating panes, auto-hide pins and side strips, menu bar wrapping, smart docking markers during
 * drags, the pane context menu, and ownership of a list adopted by a tab control. init() builds a
 * fresh frame before each test and cleanup() deletes it, so no state carries over between tests.
 * The helpers above the class judge drawn images: inkBox() finds dark text, and drawnPerRow() with
 * standsOnANeedle() reads the pin icon's shape. NativeSurface, ServerPointer and glide() use the X
 * server directly, so a real pointer drag over a window that the toolkit does not paint can be
 * checked.
 */
#include "ServerPointer.h"
#include "TestFrame.h"

#include "framework/bars/DockableMenuBar.h"
#include "framework/core/CommandAction.h"
#include "framework/docking/AutoHideStrip.h"
#include "framework/docking/DockPane.h"
#include "framework/docking/DockingManager.h"
#include "framework/docking/PaneCaption.h"
#include "framework/docking/PaneContextMenu.h"
#include "framework/tabs/DocumentTabGroups.h"
#include "framework/tabs/TabControl.h"
#include "framework/widgets/ListBox.h"
#include "framework/widgets/WindowOwner.h"

#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <X11/Xlib.h>

using namespace desk;

namespace {

QStringList texts(const QMenu* menu)
{
    QStringList result;
    // Hidden items are skipped and separators become "-", so hidden placeholders never appear in
    // the result.
    for (const QAction* action : menu->actions()) {
        if (action->isVisible())
            result << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return result;
}

// The box round what is drawn darker than the widget's own background (its corner).
QRect inkBox(const QImage& image)
{
    // The top-left pixel is taken as background, and a pixel more than 80 lightness below it
    // counts as ink; with no ink the box stays an invalid rectangle.
    const int background = image.pixelColor(0, 0).lightness();
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (background - image.pixelColor(x, y).lightness() > 80)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The icon's drawn pixels, row by row (a row's count of pixels that are not transparent).
QList<int> drawnPerRow(const QImage& icon)
{
    QList<int> rows;
    for (int y = 0; y < icon.height(); ++y) {
        int drawn = 0;
        // A pixel counts as drawn when its alpha exceeds 60; rows with none are left out, so the
        // list starts at the first drawn row.
        for (int x = 0; x < icon.width(); ++x)
            drawn += qAlpha(icon.pixel(x, y)) > 60;
        if (drawn > 0)
            rows << drawn;
    }
    return rows;
}

// A pin standing on its needle: a head several pixels wide over a needle one or two wide.
bool standsOnANeedle(const QImage& icon)
{
    const QList<int> rows = drawnPerRow(icon);
    // Upright pin: at least 8 drawn rows, a widest row of at least 4 pixels, and the last three
    // rows at most 2 pixels wide. A pin lying on its side fails because its bottom rows are its
    // wide body.
    return rows.size() >= 8 && *std::max_element(rows.begin(), rows.end()) >= 4
           && std::all_of(rows.end() - 3, rows.end(), [](int drawn) { return drawn <= 2; });
}

QPoint globalCentre(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

DockPane* makePane(TestFrame& frame, const QString& caption, int id, Qt::DockWidgetArea side)
{
    // The pane gets the given caption, id and side, a 160 by 120 starting rectangle, and empty
    // content; the frame is its parent and the manager takes it in.
    DockPane::Options options;
    options.caption = caption;
    options.id = id;
    options.side = side;
    options.initialRect = QRect(0, 0, 160, 120);
    auto* pane = new DockPane(options, &frame);
    pane->setContent(new QWidget);
    frame.docking->addPane(pane);
    return pane;
}

// A native window that the X server fills by itself, as a render view's window is filled by
// its renderer: none of the toolkit's painting reaches it.
class NativeSurface : public QWidget {
public:
    NativeSurface()
    {
        // The widget gets its own native window without forcing native windows on its parents;
        // painting on screen with no system background and a null paint engine keeps the toolkit
        // from drawing into it.
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    QPaintEngine* paintEngine() const override { return nullptr; }

    void fill(unsigned long rgb)
    {
        // Sets the X window's background and clears the window so the server fills it itself; the
        // flush sends both requests at once.
        Display* display = qApp->nativeInterface<QNativeInterface::QX11Application>()->display();
        XSetWindowBackground(display, winId(), rgb);
        XClearWindow(display, winId());
        XFlush(display);
    }
};

// Moves the server's pointer there in small steps, letting the frame follow each.
void glide(const QPoint& from, const QPoint& to)
{
    for (int step = 1; step <= 10; ++step) {
        // Ten equal steps: from (0,0) to (100,50), step 3 is (30,15); the 30 ms wait after each
        // lets the frame handle the move.
        ServerPointer::moveTo(from + (to - from) * step / 10);
        QTest::qWait(30);
    }
}

// What the screen shows in a rectangle, and what a window paints there itself.
QImage onScreen(const QWidget* any, const QRect& global)
{
    // Grabbing window 0 over that area captures what the screen actually shows, including any
    // window lying on top.
    return any->screen()->grabWindow(0, global.x(), global.y(), global.width(), global.height()).toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage paintedBy(QWidget* window, const QRect& global)
{
    // Only the widget's own rendering; when this equals the screen grab, nothing covers the widget
    // there. Both are converted to RGB32 so they compare pixel by pixel.
    return window->grab(QRect(window->mapFromGlobal(global.topLeft()), global.size())).toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

class DockingTest : public QObject {
    Q_OBJECT
private slots:
    // The extra parentheses let the assignment serve as the condition; a null frame fails the test
    // before it runs.
    void init() { QVERIFY((m_frame = TestFrame::shown())); }

    void cleanup() { delete m_frame; }

    void thePaneDocksAtItsSideWithCaptionAndButtons()
    {
        DockPane* pane = m_frame->outputPane;
        QCOMPARE(m_frame->dockWidgetArea(pane), Qt::BottomDockWidgetArea);
        // The object name is "pane-" followed by the id, and the manager finds the pane by that
        // id.
        QCOMPARE(pane->objectName(), QString("pane-149"));
        QCOMPARE(m_frame->docking->pane(149), pane);
        QCOMPARE(pane->caption()->title(), QString("Output"));
        QVERIFY(pane->caption()->findChild<QToolButton*>("pinButton")->isVisibleTo(pane));
        QVERIFY(pane->caption()->findChild<QToolButton*>("closeButton")->isVisibleTo(pane));
        // Docked at the bottom, the pane lies below the central widget.
        QVERIFY(pane->geometry().top() > m_frame->centralWidget()->geometry().bottom() - 1);
    }

    void hideShowAndFloat()
    {
        DockPane* pane = m_frame->outputPane;
        // Hiding gives the pane's space to the central widget, and showing it takes that space
        // back; layout changes arrive through events, so the checks retry.
        const int centralHeight = m_frame->centralWidget()->height();
        m_frame->docking->showPane(pane, false);
        QVERIFY(pane->isHidden());
        QTRY_VERIFY(m_frame->centralWidget()->height() > centralHeight);
        m_frame->docking->showPane(pane, true, false, true);
        QVERIFY(pane->isVisible());
        QTRY_COMPARE(m_frame->centralWidget()->height(), centralHeight);

        // Floating makes the pane a window of its own; docking it at another side then moves it
        // there.
        m_frame->docking->floatPane(pane, m_frame->mapToGlobal(QPoint(200, 200)));
        QVERIFY(pane->isFloating());
        QVERIFY(pane->isWindow());
        m_frame->docking->dockPane(pane, Qt::LeftDockWidgetArea);
        QVERIFY(!pane->isFloating());
        QCOMPARE(m_frame->dockWidgetArea(pane), Qt::LeftDockWidgetArea);
    }

    void aPaneThatMayNotFloatStaysDocked()
    {
        DockPane::Options options;
        options.caption = "Fixed";
        options.id = 7;
        // Only CanClose is set, so this pane may neither float nor auto-hide: floatPane is
        // ignored, setAutoHide returns false, and the pin button is hidden.
        options.styles = DockPane::CanClose;
        auto* pane = new DockPane(options, m_frame);
        pane->setContent(new QWidget);
        m_frame->docking->addPane(pane);
        m_frame->docking->floatPane(pane, QPoint(10, 10));
        QVERIFY(!pane->isFloating());
        QVERIFY(!m_frame->docking->setAutoHide(pane, true));
        QVERIFY(!pane->caption()->findChild<QToolButton*>("pinButton")->isVisibleTo(pane));
    }

    void pinningCollapsesThePaneIntoItsSideStrip()
    {
        DockPane* pane = m_frame->outputPane;
        QToolButton* pin = pane->caption()->findChild<QToolButton*>("pinButton");
        // The pin's click auto-hides the pane, hides it, and shows the bottom strip with a tab
        // named after the caption.
        pin->click();
        QVERIFY(pane->isAutoHidden());
        QVERIFY(pane->isHidden());
        AutoHideStrip* strip = m_frame->docking->strip(Qt::BottomDockWidgetArea);
        QVERIFY(strip->isVisible());
        QToolButton* tab = strip->buttonFor(pane);
        QVERIFY(tab);
        QCOMPARE(tab->text(), QString("Output"));

        // Pointing at the strip's tab slides the pane out over the frame, along its side.
        QTest::mouseMove(tab);
        QTRY_VERIFY(pane->isVisible());
        QVERIFY(m_frame->docking->isSlidOut(pane));
        // The slid-out pane ends above the strip, with at most one pixel of overlap.
        QVERIFY(pane->frameGeometry().bottom() <= strip->mapToGlobal(QPoint(0, 0)).y() + 1);
        // Leaving it slides it back in.
        QTest::mouseMove(m_frame->menuBar, QPoint(5, 5));
        // The real cursor is moved as well as the synthetic event; the pane then gets up to 3
        // seconds to slide back.
        QCursor::setPos(m_frame->menuBar->mapToGlobal(QPoint(5, 5)));
        QTRY_VERIFY_WITH_TIMEOUT(pane->isHidden(), 3000);

        // Unpinning docks it at its side again and empties the strip.
        QVERIFY(m_frame->docking->setAutoHide(pane, false));
        QVERIFY(!pane->isAutoHidden());
        QCOMPARE(m_frame->dockWidgetArea(pane), Qt::BottomDockWidgetArea);
        QVERIFY(pane->isVisible());
        QVERIFY(!strip->isVisible());
    }

    void theAutoHideButtonIsAPinStandingWhileDockedAndLyingWhileHidden()
    {
        DockPane* pane = m_frame->outputPane;
        auto* pin = pane->caption()->findChild<QToolButton*>("pinButton");
        // The lambda reads the icon afresh on each call, since the icon changes with the pane's
        // state.
        const auto picture = [pin] { return pin->icon().pixmap(pin->iconSize()).toImage(); };
        QVERIFY(standsOnANeedle(picture()));
        QVERIFY(m_frame->docking->setAutoHide(pane, true));
        // Lying with its needle to the left: a quarter turn from standing.
        QTransform quarterTurn;
        // A -90 degree turn makes a lying pin stand on its needle, so the auto-hidden icon passes
        // only after it.
        quarterTurn.rotate(-90);
        QVERIFY(!standsOnANeedle(picture()));
        QVERIFY(standsOnANeedle(picture().transformed(quarterTurn)));
        QVERIFY(m_frame->docking->setAutoHide(pane, false));
        QVERIFY(standsOnANeedle(picture()));
    }

    void stripCaptionsRunAlongTheirSide_data()
    {
        // Tabs on the left and right run upright, taller than wide; top and bottom tabs run flat.
        QTest::addColumn<Qt::DockWidgetArea>("side");
        QTest::addColumn<bool>("upright");
        QTest::newRow("left") << Qt::LeftDockWidgetArea << true;
        QTest::newRow("right") << Qt::RightDockWidgetArea << true;
        QTest::newRow("bottom") << Qt::BottomDockWidgetArea << false;
        QTest::newRow("top") << Qt::TopDockWidgetArea << false;
    }

    void stripCaptionsRunAlongTheirSide()
    {
        QFETCH(Qt::DockWidgetArea, side);
        QFETCH(bool, upright);
        DockPane* pane = m_frame->outputPane;
        // The pane's own side is set before docking it there, so pinning puts its tab in that
        // side's strip.
        pane->setSide(side);
        m_frame->docking->dockPane(pane, side);
        QVERIFY(m_frame->docking->setAutoHide(pane, true));
        QToolButton* tab = m_frame->docking->strip(side)->buttonFor(pane);
        QTRY_VERIFY(tab->isVisible() && tab->width() > 0);
        QCOMPARE(tab->height() > tab->width(), upright);
        // The caption's ink must be more than twice as long along the side as across it, which
        // shows the text runs the same way as the tab.
        const QRect caption = inkBox(tab->grab().toImage());
        QVERIFY(caption.isValid());
        QVERIFY2(upright ? caption.height() > 2 * caption.width() : caption.width() > 2 * caption.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(caption.width()).arg(caption.height())));
    }

    void aNarrowFrameWrapsTheMenuBarOntoMoreRows()
    {
        for (const char* title : {"&Window", "&Tools", "&Options", "&Extras", "&Reports"})
            m_frame->menuSource->addMenu(title);
        // Five menus are added and eight buttons are expected, so three existed before.
        QTRY_COMPARE(m_frame->menuBar->itemButtons().size(), 8);
        // Buttons in one row share a top edge, so the count of distinct tops is the number of
        // rows.
        auto rows = [this] {
            QSet<int> tops;
            for (const QToolButton* button : m_frame->menuBar->itemButtons()) {
                if (button->isVisible())
                    tops << button->mapTo(m_frame, QPoint()).y();
            }
            return tops.size();
        };
        // A button counts as shown only when it is visible and lies wholly inside its parent and
        // inside the frame.
        auto allShown = [this] {
            const QList<QToolButton*> buttons = m_frame->menuBar->itemButtons();
            return std::all_of(buttons.begin(), buttons.end(), [this](const QToolButton* b) {
                return b->isVisible() && b->parentWidget()->rect().contains(b->geometry())
                       && m_frame->rect().contains(QRect(b->mapTo(m_frame, QPoint()), b->size()));
            });
        };
        QTRY_COMPARE(rows(), 1);
        const int oneRow = m_frame->menuBar->height();

        // At 220 pixels wide the bar wraps onto more rows and grows taller; back at 900 it returns
        // to one row and its first height.
        m_frame->resize(220, m_frame->height());
        QTRY_VERIFY(rows() > 1);
        QTRY_VERIFY(allShown());
        QVERIFY(m_frame->menuBar->height() > oneRow);

        m_frame->resize(900, m_frame->height());
        QTRY_COMPARE(rows(), 1);
        QTRY_COMPARE(m_frame->menuBar->height(), oneRow);

        // Without the flag the bar keeps to one row, whatever the width.
        m_frame->menuBar->setPaneStyle(DockableMenuBar::Gripper);
        // The fixed wait gives the bar time to relayout; its height must still match one row.
        m_frame->resize(220, m_frame->height());
        QTest::qWait(50);
        QCOMPARE(m_frame->menuBar->height(), oneRow);
    }

    void smartDockingDocksWhereTheMarkerIsDropped()
    {
        DockPane* pane = m_frame->outputPane;
        DockingManager* docking = m_frame->docking;
        QVERIFY(docking->dockingMode() == DockingManager::Mode::Smart);
        // The pane is grabbed 20 by 8 pixels from its corner; starting the drag floats it and
        // shows the markers.
        docking->beginDrag(pane, globalCentre(pane), QPoint(20, 8));
        QVERIFY(pane->isFloating());
        QVERIFY(docking->markers()->isVisible());
        // The frame's right-edge marker.
        const QWidget* markers = docking->markers();
        // The right-edge marker sits 8 pixels in from the right plus half a marker, halfway down.
        const QPoint rightMarker = markers->mapToGlobal(
            QPoint(markers->width() - 8 - SmartDockingMarkers::markerSize / 2, markers->height() / 2));
        docking->moveDrag(rightMarker);
        QCOMPARE(docking->markers()->target().kind, DockTarget::FrameSide);
        docking->endDrag(rightMarker);
        QVERIFY(!docking->markers()->isVisible());
        QVERIFY(!pane->isFloating());
        QCOMPARE(m_frame->dockWidgetArea(pane), Qt::RightDockWidgetArea);
    }

    void smartDockingMarkersShowAboveNativeWindowsAndTheDraggedPane()
    {
        if (!ServerPointer::available())
            QSKIP("the display has no XTest extension");
        // A document window around a native window, filling the middle of the frame.
        auto* document = new QWidget;
        // A document window filled edge to edge by the native surface; the surface is filled once
        // it is visible.
        document->setWindowTitle("render.step");
        auto* surface = new NativeSurface;
        auto* layout = new QVBoxLayout(document);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(surface);
        m_frame->groups->addDocument(document);
        QTRY_VERIFY(surface->isVisible());
        surface->fill(0x204080);
        const QRect surfaceArea(surface->mapToGlobal(QPoint(0, 0)), surface->size());

        // The output pane taken by its caption and dragged into the middle of the frame, by the
        // server's pointer.
        DockPane* pane = m_frame->outputPane;
        // The grip is a third of the way across the caption, so the press lands on the caption
        // itself.
        PaneCaption* caption = pane->caption();
        const QPoint grip = caption->mapToGlobal(QPoint(caption->width() / 3, caption->height() / 2));
        const QPoint middle = m_frame->mapToGlobal(m_frame->rect().center());
        // The press and glide go through the X server, so the frame sees a real pointer drag.
        ServerPointer::moveTo(grip);
        QTest::qWait(50);
        ServerPointer::press();
        glide(grip, middle);
        QWidget* markers = m_frame->docking->markers();
        QTRY_VERIFY(markers->isVisible());

        // The frame's left marker lies over the native window, and shows above it.
        const int size = SmartDockingMarkers::markerSize;
        // The left marker lies 8 pixels from the left edge, centred vertically, and must fall over
        // the native surface.
        const QRect left(markers->mapToGlobal(QPoint(8, markers->height() / 2 - size / 2)), QSize(size, size));
        QVERIFY(surfaceArea.contains(left));
        const QRect inside = left.adjusted(4, 4, -4, -4);   // clear of the rounded corners
        // Matching images mean the markers show above the native window; the check retries until
        // the screen settles.
        QTRY_COMPARE(onScreen(markers, inside), paintedBy(markers, inside));

        // With the pointer on it, the dragged pane (held by its caption) lies over the marker's
        // place, yet the marker, now lit, shows above the pane.
        glide(middle, left.center());
        // Once the pointer is on the left marker it becomes the target; the pane, held by its
        // caption, now overlaps the marker, yet the marker still shows above it.
        QTRY_COMPARE(m_frame->docking->markers()->target().area, Qt::LeftDockWidgetArea);
        QVERIFY(pane->frameGeometry().intersects(inside));
        QTRY_COMPARE(onScreen(markers, inside), paintedBy(markers, inside));

        // Releasing over the left marker docks the pane at the left and hides the markers.
        ServerPointer::release();
        QTRY_COMPARE(m_frame->dockWidgetArea(pane), Qt::LeftDockWidgetArea);
        QTRY_VERIFY(!markers->isVisible());
    }

    void smartDockingTabsAPaneWithAnother()
    {
        DockPane* other = makePane(*m_frame, "Properties", 150, Qt::LeftDockWidgetArea);
        // Wait until the new pane is laid out wider than 50 pixels, so its centre lies inside it.
        QVERIFY(QTest::qWaitFor([&] { return other->isVisible() && other->width() > 50; }));
        DockingManager* docking = m_frame->docking;
        docking->beginDrag(m_frame->outputPane, globalCentre(m_frame->outputPane), QPoint(20, 8));
        const QPoint middle = globalCentre(other);
        docking->moveDrag(middle);
        // Dropping onto another pane's centre targets a tab with that pane.
        QCOMPARE(docking->markers()->target().kind, DockTarget::PaneTab);
        // When FW_SCREENSHOT_DIR is set, a picture of the markers is saved there.
        const QByteArray shots = qgetenv("FW_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QTest::qWait(200);
            m_frame->screen()->grabWindow(m_frame->winId()).save(QString::fromLocal8Bit(shots) + "/markers.png");
        }
        docking->endDrag(middle);
        QCOMPARE(m_frame->tabifiedDockWidgets(other), QList<QDockWidget*>({m_frame->outputPane}));
    }

    void aDropAwayFromTheMarkersLeavesThePaneFloating()
    {
        DockingManager* docking = m_frame->docking;
        DockPane* pane = m_frame->outputPane;
        docking->beginDrag(pane, globalCentre(pane), QPoint(20, 8));
        // Dropped away from any marker, the pane floats with its corner at the drop point less the
        // grab offset: a drop at (300,200) puts it at (280,192).
        const QPoint away = m_frame->mapToGlobal(QPoint(m_frame->width() / 3, m_frame->height() / 3));
        docking->moveDrag(away);
        docking->endDrag(away);
        QVERIFY(pane->isFloating());
        QCOMPARE(pane->pos(), away - QPoint(20, 8));
    }

    void thePaneMenuListsPanesAndToolbarsAndCustomize()
    {
        makePane(*m_frame, "Properties", 150, Qt::RightDockWidgetArea);
        // The menu is made with no parent, so the unique_ptr owns it.
        std::unique_ptr<QMenu> menu(m_frame->paneMenu->createMenu(nullptr));
        // Panes come first, then toolbars, then a separator and Customize.
        QCOMPARE(texts(menu.get()), QStringList({"Output", "Properties", "Menu Bar", "Standard", "-", "Customize..."}));
        QSignalSpy commands(m_frame->paneMenu, &PaneContextMenu::commandRequested);
        // Customize emits commandRequested once, carrying the frame's customize command id.
        menu->actions().last()->trigger();
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.first().first().toInt(), TestFrame::customizeCommand);
        // Unticking a pane hides it; an auto-hidden pane counts as shown.
        menu->actions().first()->trigger();
        // Triggering the first item, Output, unticks it and hides the pane.
        QVERIFY(m_frame->outputPane->isHidden());
        m_frame->docking->showPane(m_frame->outputPane, true);
        QVERIFY(m_frame->docking->setAutoHide(m_frame->outputPane, true));
        std::unique_ptr<QMenu> again(m_frame->paneMenu->createMenu(nullptr));
        // An auto-hidden pane is still shown ticked.
        QVERIFY(again->actions().first()->isChecked());
    }

    void thePaneMenuTakesThePlaceholdersPlace()
    {
        // The second menu's first item holds the submenu with the placeholder.
        QMenu* view = m_frame->menuSource->actions().at(1)->menu();
        QMenu* bars = view->actions().first()->menu();
        emit bars->aboutToShow();
        const QStringList shown = texts(bars);
        QCOMPARE(shown, QStringList({"Output", "Menu Bar", "Standard", "-", "Customize..."}));
        // The placeholder is hidden and the pane menu's items take its place.
        QVERIFY(!findCommandAction(bars, TestFrame::placeholderCommand)->isVisible());
        // Opening it again does not pile the items up.
        emit bars->aboutToShow();
        // A second opening rebuilds the same list rather than adding to it.
        QCOMPARE(texts(bars), shown);
    }

    void aRightClickOnTheDockingAreaOpensThePaneMenu()
    {
        // The position is given in frame coordinates and in global coordinates, both at a point on
        // the pane.
        QContextMenuEvent onPane(QContextMenuEvent::Mouse, m_frame->outputPane->mapTo(m_frame, QPoint(4, 4)),
                                 m_frame->outputPane->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(m_frame, &onPane);
        QMenu* shown = nullptr;
        QTRY_VERIFY((shown = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QVERIFY(texts(shown).contains("Output"));
        // The popup is closed so the next event starts with no popup open.
        shown->close();

        QContextMenuEvent onDocuments(QContextMenuEvent::Mouse, m_frame->centralWidget()->geometry().center(),
                                      m_frame->mapToGlobal(m_frame->centralWidget()->geometry().center()));
        QApplication::sendEvent(m_frame, &onDocuments);
        // Pending events are processed so any popup would have appeared before the check.
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activePopupWidget());
    }

    void aListAdoptedByTheTabControlBelongsToThePane()
    {
        // The adopted list's owner window is the tab control's parent, and that parent is the
        // output pane.
        QCOMPARE(ownerWindow(m_frame->logList), m_frame->outputTabs->parentWidget());
        QCOMPARE(m_frame->outputTabs->parentWidget(), m_frame->outputPane);
    }

private:
    TestFrame* m_frame = nullptr;
};

// QTEST_MAIN makes main with an application object, and the moc include supplies the Q_OBJECT code
// for this class.
QTEST_MAIN(DockingTest)
#include "DockingTest.moc"
