/*
 * Tests views that own a native X11 window, and the message chain in front of their handlers. In
 * SetUp, a procedure that logs messages is installed on the view's window through the procedure
 * table, and TearDown removes it unless the test already did. The tests send Qt events and X calls
 * and check the logged order: the front procedure sees a message before the view, wheel events
 * either stop at the view or go on to its parent, and pixels drawn straight into the window
 * through X survive Qt painting and can be read back while the window is covered. The last test
 * checks that a view built from ordinary widgets has no native window id and is painted by Qt.
 */
#include "FrameworkTestSupport.h"

#include "framework/core/Resources.h"
#include "framework/document/DocumentArea.h"
#include "platform/MessageProcedure.h"
#include "platform/WindowProcedureTable.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <QWheelEvent>

#include <X11/Xlib.h>

using namespace fwtest;

namespace {

// Stands where the render view's procedure stands: in front of the view's own handling.
class FrontProcedure : public hosted::MessageProcedure {
public:
    bool passes = true;
    std::function<void(const hosted::WindowMessage&)> onMessage;

    // Logs mouse moves and Destroy, then calls the optional hook. When passes is false it returns
    // 0 without passOn, so the view's own handling never sees the message.
    long handleMessage(hosted::WindowId window, const hosted::WindowMessage& message) override
    {
        if (message.type == hosted::MessageType::MouseMove)
            eventLog().push_back("front mouse move");
        if (message.type == hosted::MessageType::Destroy)
            eventLog().push_back("front destroy");
        if (onMessage)
            onMessage(message);
        return passes ? passOn(window, message) : 0;
    }
};

class ViewMessagesTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        document = app->openDocumentFile(makeFile("view.alpha"));
        ASSERT_TRUE(document);
        view = viewOf(document);
        // The procedure is installed only after both the frame and the view's own native window
        // are exposed, since the window id it is keyed on has to exist.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        // The view's own native window is mapped on its own time.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return view->windowHandle() && view->windowHandle()->isExposed(); }, 5000));
        hosted::WindowProcedureTable::install(view->windowId(), &front);
    }

    void TearDown() override
    {
        // A test that removes the procedure itself sets view to null, so it is not removed twice.
        if (view)
            hosted::WindowProcedureTable::remove(view->windowId(), &front);
        FrameworkTest::TearDown();
    }

    void moveMouse(Qt::MouseButtons held)
    {
        // The event carries only the held buttons, not a triggering button. This lets a test check
        // how the held buttons are turned into the message's button flags.
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 12), view->mapToGlobal(QPointF(10, 12)),
                         Qt::NoButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }

    desk::Document* document = nullptr;
    TestView* view = nullptr;
    FrontProcedure front;
};

TEST_F(ViewMessagesTest, TheHandleIsTheNativeWindowAndKeepsItsIdAcrossTabs)
{
    const hosted::WindowId id = view->windowId();
    ASSERT_NE(id, 0u);
    // The window id is Qt's winId. Showing another document in the same area and switching back
    // leaves it unchanged.
    EXPECT_EQ(id, view->winId());
    desk::Document* other = app->openDocumentFile(makeFile("other.alpha"));
    ASSERT_TRUE(other);
    view->frame()->activateFrame();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->winId(), id);

    // An X11 window of its own, on the X server, the size of the view in native pixels.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(display, id, &attributes), 0);
    // X reports the size in device pixels. At a ratio of 2, for example, a view 400 wide gives
    // 800.
    EXPECT_EQ(attributes.width, qRound(view->width() * view->devicePixelRatioF()));
    XCloseDisplay(display);
}

TEST_F(ViewMessagesTest, AProcedureInFrontSeesEachMessageBeforeTheViewsHandler)
{
    moveMouse(Qt::LeftButton | Qt::XButton1);
    EXPECT_EQ(eventLog().back(), "view mouse move " + std::to_string(hosted::LeftButton | hosted::X1Button));
    // In the log, the front procedure's entry comes immediately before the view's. "9" is what the
    // view logs for that button combination.
    EXPECT_EQ(logIndex("front mouse move") + 1, logIndex("view mouse move 9"));

    eventLog().clear();
    front.passes = false;
    moveMouse(Qt::RightButton);
    // When the front procedure does not pass the message on, only its own entry appears.
    EXPECT_EQ(eventLog(), std::vector<std::string>{"front mouse move"});
}

TEST_F(ViewMessagesTest, PointerMotionOnTheXServerReachesTheView)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    // XWarpPointer takes root coordinates in device pixels, so the logical global centre is scaled
    // by the pixel ratio.
    const QPoint centre = view->mapToGlobal(view->rect().center()) * view->devicePixelRatioF();
    // Other test programs may share the server and cover the view for a moment: the pointer
    // moves over it, with the frame raised, until the view hears of it.
    const bool heard = QTest::qWaitFor([&] {
        // The counter is static, so it persists between polls. ++step % 2 alternates the x offset
        // between 5 and 0, and the pointer keeps moving, giving a new motion event on each try.
        static int step = 0;
        frame->raise();
        XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0,
                     centre.x() + (++step % 2) * 5, centre.y());
        XSync(display, False);
        QTest::qWait(20);
        return logged("front mouse move") && logged("view mouse move 0");
    }, 5000);
    XCloseDisplay(display);
    EXPECT_TRUE(heard);
}

TEST_F(ViewMessagesTest, AWheelTheViewPassesOnReachesTheParent)
{
    int parentWheels = 0;
    struct Counter : QObject {
        int& count;
        explicit Counter(int& c) : count(c) {}
        // The filter returns false, so it only counts wheel events reaching the frame and never
        // consumes them.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Wheel)
                ++count;
            return false;
        }
    } counter(parentWheels);
    view->frame()->installEventFilter(&counter);

    auto turn = [this](int delta) {
        QWheelEvent wheel(QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(view, &wheel);
    };
    // While wheelHandled is set, the view logs the wheel and the frame never sees it.
    turn(-120);
    EXPECT_EQ(eventLog().back(), "view wheel -120");
    EXPECT_EQ(parentWheels, 0);

    view->wheelHandled = false; // hands it to the default handling
    turn(240);
    EXPECT_EQ(eventLog().back(), "view wheel 240");
    // Once the view passes the wheel on, it is still logged by the view and also reaches the frame
    // exactly once.
    EXPECT_EQ(parentWheels, 1);
}

TEST_F(ViewMessagesTest, PaintTimerAndSizeReachTheViewThroughTheChain)
{
    std::vector<hosted::MessageType> seen;
    front.onMessage = [&seen](const hosted::WindowMessage& m) { seen.push_back(m.type); };

    const int drawsBefore = view->draws;
    // repaint paints synchronously, so both the draw count and the Paint message from the chain
    // can be checked right away.
    view->repaint();
    EXPECT_GT(view->draws, drawsBefore);
    EXPECT_NE(std::find(seen.begin(), seen.end(), hosted::MessageType::Paint), seen.end());

    view->startTimer(5);
    EXPECT_TRUE(QTest::qWaitFor([] { return logged("view timer"); }, 2000));

    // When the environment sets a scale factor of 2, the view must report that ratio. The size
    // check below then compares in device pixels.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2")
        EXPECT_EQ(view->devicePixelRatioF(), 2.0);
    frame->resize(700, 500);
    EXPECT_TRUE(QTest::qWaitFor([this] { return view->lastWidth == qRound(view->width() * view->devicePixelRatioF()); }, 2000));
    EXPECT_GT(view->lastHeight, 0);
}

TEST_F(ViewMessagesTest, QtPaintsNothingOverWhatIsDrawnIntoTheWindow)
{
    // Fill the window through X directly, as a GL context of someone else would.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    const auto fill = [&] {
        // The 4000 x 4000 rectangle is larger than any view size the test expects, and X clips it
        // to the window, so the whole window is filled.
        GC gc = XCreateGC(display, view->windowId(), 0, nullptr);
        XSetForeground(display, gc, 0x00ff00);
        XFillRectangle(display, view->windowId(), gc, 0, 0, 4000, 4000);
        XFreeGC(display, gc);
        XSync(display, False);
    };
    fill();
    // Each Paint message fills the window again, so the capture should show the X fill if Qt draws
    // nothing over it.
    front.onMessage = [&](const hosted::WindowMessage& m) {
        if (m.type == hosted::MessageType::Paint)
            fill();
    };
    // The frame and its other children repaint; the view's pixels stay.
    const int drawsBefore = view->draws;
    frame->update();
    view->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->draws > drawsBefore; }, 2000));
    QCoreApplication::processEvents();
    // The event loop is flushed first, so any pending Qt painting would happen before the window's
    // pixels are captured.
    const QImage picture = view->captureWindow();
    XCloseDisplay(display);
    ASSERT_FALSE(picture.isNull());
    const QPoint centre = picture.rect().center();
    EXPECT_EQ(picture.pixelColor(centre), QColor(0, 255, 0));
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(0, 255, 0));
}

TEST_F(ViewMessagesTest, TheWindowsPixelsReadBackWhileAnotherWindowCoversIt)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    GC gc = XCreateGC(display, view->windowId(), 0, nullptr);
    XSetForeground(display, gc, 0x0000ff);
    XFillRectangle(display, view->windowId(), gc, 0, 0, 4000, 4000);
    XFreeGC(display, gc);
    XSync(display, False);
    XCloseDisplay(display);

    // A window on top, as a print preview would be.
    QWidget cover;
    cover.setAutoFillBackground(true);
    QPalette palette = cover.palette();
    palette.setColor(QPalette::Window, Qt::red);
    cover.setPalette(palette);
    // The cover sits over the whole frame, so a screen grab would show red. Blue in the capture
    // shows the pixels come from the window itself.
    cover.setGeometry(frame->geometry());
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    cover.raise();
    QTest::qWait(50);

    const QImage picture = view->captureWindow();
    ASSERT_FALSE(picture.isNull());
    // The capture is in device pixels: the view's logical size times the ratio.
    EXPECT_EQ(picture.size(), view->size() * view->devicePixelRatioF());
    EXPECT_EQ(picture.pixelColor(picture.rect().center()), QColor(Qt::blue));
}

TEST_F(ViewMessagesTest, TheViewIsDeletedAfterTheDestroyMessageWhileItsWindowExists)
{
    const hosted::WindowId id = view->windowId();
    bool windowExistedAtDestroy = false;
    front.onMessage = [&](const hosted::WindowMessage& m) {
        if (m.type == hosted::MessageType::Destroy)
            windowExistedAtDestroy = QWidget::find(id) == view;
    };
    view->frame()->close();
    // The front procedure is removed before the checks. Afterwards the table has no front
    // procedure left for the id, not even the view's own.
    hosted::WindowProcedureTable::remove(id, &front);
    EXPECT_TRUE(windowExistedAtDestroy);
    EXPECT_LT(logIndex("front destroy"), logIndex("view destroy message"));
    EXPECT_LT(logIndex("view destroy message"), logIndex("view deleted"));
    EXPECT_FALSE(hosted::WindowProcedureTable::front(id)); // the view's own procedure left too
    // The view has been deleted, so TearDown must not use it.
    view = nullptr;
}

// A view that holds ordinary widgets, as a browser view does.
class PanelView : public desk::View {
public:
    // Surface::Widgets makes Qt paint the view, and the blue panel fills it through the layout.
    PanelView() : desk::View(Surface::Widgets)
    {
        auto* layout = new QVBoxLayout(this);
        auto* panel = new QWidget(this);
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, Qt::blue);
        panel->setPalette(palette);
        layout->addWidget(panel);
    }
    void onDraw(desk::DrawContext&) override {}
};

class WidgetsViewTest : public FrameworkTest {};

TEST_F(WidgetsViewTest, AViewOfWidgetsIsPaintedByQtAndHasNoMessageChain)
{
    desk::Resources::instance().setString(400, "\nPanel");
    auto panels = desk::DocumentTemplate::create<TestDocument, TestChildFrame, PanelView>(400);
    desk::Document* document = panels->openDocumentFile(QString());
    ASSERT_TRUE(document);
    desk::View* view = document->views().front();
    // A view made of widgets has no native window of its own, so its id is 0 and no message chain
    // can be installed on it.
    EXPECT_EQ(view->windowId(), 0u);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    const QImage picture = view->grab().toImage();
    EXPECT_EQ(picture.pixelColor(picture.rect().center()), QColor(Qt::blue));
    // Destroying the template closes its document and the frame that showed it.
    panels.reset();
    EXPECT_TRUE(shownFrames().isEmpty());
}

} // namespace
