/*
 * Bridges a Qt widget to a message-driven window procedure. For a Foreign view, createWindow takes
 * the widget's native X window, keeps an offscreen copy of its pixels and installs OwnProcedure in
 * the WindowProcedureTable. event() then turns Qt input, size, paint, timer and other events into
 * hosted::WindowMessage values and dispatches them through the table, which calls back into
 * onMessage and the handlers it picks. The base handlers do only defaultHandling, which marks an
 * unwanted wheel turn to be passed up the Qt parents. Printing and preview run through
 * onPreparePrinting, then runPrintJob with its begin, per-page print and end hooks on a
 * DrawContext.
 */
#include "framework/document/View.h"

#include "framework/document/ApplicationServices.h"
#include "framework/document/ChildFrame.h"
#include "framework/document/Document.h"
#include "framework/document/DrawContext.h"
#include "framework/document/PrintInfo.h"
#include "framework/document/X11WindowPixels.h"
#include "platform/WindowProcedureTable.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimerEvent>
#include <QWheelEvent>

namespace desk {

namespace {

using MessageButtons = ApplicationServices::MessageButtons;
using MessageIcon = ApplicationServices::MessageIcon;

// Any Qt button with no hosted counterpart, including none, gives NoButton.
hosted::MouseButton buttonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return hosted::LeftButton;
    case Qt::RightButton:
        return hosted::RightButton;
    case Qt::MiddleButton:
        return hosted::MiddleButton;
    case Qt::XButton1:
        return hosted::X1Button;
    case Qt::XButton2:
        return hosted::X2Button;
    default:
        return hosted::NoButton;
    }
}

unsigned buttonsOf(Qt::MouseButtons buttons)
{
    // Each of the five listed buttons held in the Qt set adds its hosted value with |; any other
    // held button adds nothing.
    unsigned held = hosted::NoButton;
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton,
                                   Qt::XButton1, Qt::XButton2}) {
        if (buttons & button)
            held |= buttonOf(button);
    }
    return held;
}

unsigned modifiersOf(Qt::KeyboardModifiers modifiers)
{
    // Only Shift, Control, Alt and Meta carry over; other Qt modifiers are dropped.
    unsigned held = hosted::NoModifier;
    if (modifiers & Qt::ShiftModifier)
        held |= hosted::ShiftModifier;
    if (modifiers & Qt::ControlModifier)
        held |= hosted::ControlModifier;
    if (modifiers & Qt::AltModifier)
        held |= hosted::AltModifier;
    if (modifiers & Qt::MetaModifier)
        held |= hosted::MetaModifier;
    return held;
}

hosted::MessageType mouseMessageType(QEvent::Type type)
{
    // Any type not listed becomes MouseMove.
    switch (type) {
    case QEvent::MouseButtonPress:
        return hosted::MessageType::ButtonDown;
    case QEvent::MouseButtonRelease:
        return hosted::MessageType::ButtonUp;
    case QEvent::MouseButtonDblClick:
        return hosted::MessageType::ButtonDoubleClick;
    default:
        return hosted::MessageType::MouseMove;
    }
}

hosted::WindowMessage mouseMessage(const QMouseEvent& mouse, qreal ratio)
{
    hosted::WindowMessage message;
    message.type = mouseMessageType(mouse.type());
    // Positions are scaled from Qt's logical pixels to device pixels and rounded; x = 10.4 at
    // ratio 1.5 gives 15.6, sent as 16.
    message.x = qRound(mouse.position().x() * ratio);
    message.y = qRound(mouse.position().y() * ratio);
    // A move reports no changed button; the held buttons travel in buttons.
    message.button =
        mouse.type() == QEvent::MouseMove ? hosted::NoButton : buttonOf(mouse.button());
    message.buttons = buttonsOf(mouse.buttons());
    message.modifiers = modifiersOf(mouse.modifiers());
    return message;
}

hosted::WindowMessage wheelMessage(const QWheelEvent& wheel, qreal ratio)
{
    hosted::WindowMessage message;
    message.type = hosted::MessageType::Wheel;
    message.x = qRound(wheel.position().x() * ratio);
    message.y = qRound(wheel.position().y() * ratio);
    // Only the vertical angle delta is sent, so a purely horizontal turn arrives as zero.
    message.wheelDelta = wheel.angleDelta().y();
    message.buttons = buttonsOf(wheel.buttons());
    message.modifiers = modifiersOf(wheel.modifiers());
    return message;
}

hosted::WindowMessage keyMessage(const QKeyEvent& key)
{
    hosted::WindowMessage message;
    message.type = key.type() == QEvent::KeyPress ? hosted::MessageType::KeyDown
                                                  : hosted::MessageType::KeyUp;
    message.key = static_cast<int>(key.nativeVirtualKey()); // the X keysym
    // The text is sent as UTF-8 through toStdString.
    message.text = key.text().toStdString();
    message.modifiers = modifiersOf(key.modifiers());
    return message;
}

} // namespace

View::View(Surface surface) : m_surface(surface)
{
    // Strong focus lets the view take key events by tab and by click, for both surfaces.
    setFocusPolicy(Qt::StrongFocus);
    if (surface == Surface::Widgets)
        return;
    // A native window of its own that Qt never paints: someone else renders into it.
    setAttribute(Qt::WA_NativeWindow);
    // Without this, asking for a native window would make the parents native too; the other
    // attributes keep Qt from painting or filling the background over what the other renderer
    // draws.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // Tracking makes Qt deliver moves with no button held, so the procedure gets every MouseMove.
    setMouseTracking(true);
}

View::~View()
{
    // The Destroy message goes out while the view still exists, before it leaves its document.
    destroyWindow();
    if (m_document)
        m_document->removeView(this); // may close (and delete) the document
}

ChildFrame* View::frame() const
{
    // Null when there is no parent or the parent is not a ChildFrame.
    return qobject_cast<ChildFrame*>(parentWidget());
}

void View::onInitialUpdate()
{
    // The first update is a plain update from no other view.
    onUpdate(nullptr);
}

void View::onUpdate(View*)
{
    // update() only schedules a Qt paint; for a Foreign view that paint reaches the procedure as
    // EraseBackground and then Paint.
    update();
}

void View::onActivateView(bool) {}

bool View::onPreparePrinting(PrintInfo& info)
{
    return doPreparePrinting(info);
}

void View::onBeginPrinting(DrawContext&, PrintInfo&) {}

void View::onPrint(DrawContext& context, PrintInfo&)
{
    // By default a printed page is the screen drawing, made with the page painter.
    onDraw(context);
}

void View::onEndPrinting(DrawContext&, PrintInfo&) {}

long View::onMessage(const hosted::WindowMessage& message)
{
    using hosted::MessageType;
    switch (message.type) {
    case MessageType::MouseMove:
        onMouseMove(message.buttons, message.x, message.y);
        return 0;
    case MessageType::ButtonDown:
        onButtonDown(message.button, message.x, message.y);
        return 0;
    case MessageType::ButtonUp:
        onButtonUp(message.button, message.x, message.y);
        return 0;
    case MessageType::Wheel:
        // A wheel returns 1 when the handler took it, 0 otherwise.
        return onMouseWheel(message.buttons, message.wheelDelta, message.x, message.y) ? 1 : 0;
    case MessageType::KeyDown:
        onKeyDown(message.key);
        return 0;
    case MessageType::KeyUp:
        onKeyUp(message.key);
        return 0;
    case MessageType::Size:
        onSize(message.width, message.height);
        return 0;
    case MessageType::Timer:
        onTimer(message.timerId);
        return 0;
    case MessageType::Paint:
        onPaint();
        return 0;
    case MessageType::Destroy:
        onDestroy();
        return 0;
    default:
        // Messages with no handler here, such as Move, Close, SetCursor, EraseBackground and
        // ButtonDoubleClick, get default handling.
        return defaultHandling();
    }
}

// The base handlers do only default handling; an onMouseWheel override that does not call
// defaultHandling keeps the turn from reaching the parents.
void View::onMouseMove(unsigned, int, int) { defaultHandling(); }
void View::onButtonDown(hosted::MouseButton, int, int) { defaultHandling(); }
void View::onButtonUp(hosted::MouseButton, int, int) { defaultHandling(); }
bool View::onMouseWheel(unsigned, int, int, int) { return defaultHandling() != 0; }
void View::onKeyDown(int) { defaultHandling(); }
void View::onKeyUp(int) { defaultHandling(); }
void View::onSize(int, int) { defaultHandling(); }
void View::onTimer(unsigned) { defaultHandling(); }
void View::onDestroy() { defaultHandling(); }

void View::onPaint()
{
    // A default DrawContext has no painter, so onDraw sees isPrinting() false.
    DrawContext screen;
    onDraw(screen);
}

long View::defaultHandling()
{
    // A wheel turn nobody wants scrolls whatever holds the view.
    if (m_current && m_current->type == hosted::MessageType::Wheel)
        m_passToParent = true;
    return 0;
}

bool View::doPreparePrinting(PrintInfo& info)
{
    ApplicationServices* app = ApplicationServices::instance();
    if (!app)
        return false;
    // The printer belongs to ApplicationServices and is shared by every job prepared here, so a
    // named printer stays chosen for later jobs.
    QPrinter& printer = app->printer();
    if (!info.printerName.isEmpty())
        printer.setPrinterName(info.printerName);
    // Only a normal print shows the dialog, and cancelling it stops the job; preview skips both
    // the dialog and the validity check, while direct print needs a valid printer.
    if (!info.preview && !info.direct) {
        QPrintDialog dialog(&printer, window());
        if (dialog.exec() != QDialog::Accepted)
            return false;
    } else if (info.direct && !printer.isValid()) {
        app->messageBox(QStringLiteral("No printer is available."),
                        MessageButtons::Ok, MessageIcon::Warning);
        return false;
    }
    // runPrintJob and the preview dialog both read the printer from here.
    info.printer = &printer;
    return true;
}

void View::filePrint(bool direct, const QString& printerName)
{
    PrintInfo info;
    info.direct = direct;
    info.printerName = printerName;
    if (onPreparePrinting(info))
        runPrintJob(info);
}

void View::filePrintPreview()
{
    PrintInfo info;
    info.preview = true;
    if (!onPreparePrinting(info))
        return;
    // A child of the view: it goes when the view goes, so its page requests never outlive it.
    auto* preview = new QPrintPreviewDialog(info.printer, this);
    // The dialog deletes itself when closed.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, this,
                     [this, info](QPrinter* printer) {
                         PrintInfo job = info;
                         job.printer = printer;
                         runPrintJob(job);
                     });
    preview->open();
}

void View::runPrintJob(PrintInfo& info)
{
    QPainter painter;
    // When the painter cannot start, the message is shown and no printing hook runs.
    if (!painter.begin(info.printer)) {
        if (ApplicationServices* app = ApplicationServices::instance())
            app->messageBox(QStringLiteral("The printer cannot print."),
                            MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    // The page starts at 0,0 and has the size of the printable area in device pixels at the
    // printer's resolution.
    const QRect page(QPoint(0, 0),
                     info.printer->pageLayout().paintRectPixels(info.printer->resolution()).size());
    DrawContext context(&painter, page);
    onBeginPrinting(context, info);
    // Pages run from fromPage to toPage inclusive, with newPage before each page after the first;
    // fromPage 2 and toPage 4 print three pages with two newPage calls, and toPage below fromPage
    // prints none.
    for (int number = info.fromPage; number <= info.toPage; ++number) {
        if (number > info.fromPage)
            info.printer->newPage();
        info.currentPage = number;
        onPrint(context, info);
    }
    // The painter ends before onEndPrinting, so the job is finished when that hook runs.
    painter.end();
    onEndPrinting(context, info);
}

QImage View::captureWindow() const
{
    // An empty image when no native window was taken.
    return m_windowId ? X11WindowPixels::read(m_windowId) : QImage();
}

bool View::createWindow()
{
    // A Widgets view needs no native window and succeeds at once.
    if (m_surface == Surface::Widgets)
        return true;
    // winId() creates the native window if there is none yet; zero means none could be made.
    m_windowId = static_cast<hosted::WindowId>(winId());
    if (!m_windowId)
        return false;
    X11WindowPixels::keepOffscreenCopy(m_windowId);
    hosted::WindowProcedureTable::install(m_windowId, &m_procedure);
    return true;
}

void View::destroyWindow()
{
    // m_destroyed makes this run once, so the destructor's call does nothing after an earlier one.
    if (m_destroyed || !m_windowId)
        return;
    m_destroyed = true;
    hosted::WindowMessage message;
    message.type = hosted::MessageType::Destroy;
    // Destroy is dispatched before the procedure is removed, so onDestroy still runs; after this,
    // event() hands every event to QWidget.
    send(message);
    hosted::WindowProcedureTable::remove(m_windowId, &m_procedure);
}

long View::send(const hosted::WindowMessage& message)
{
    // Messages go through the table rather than straight to onMessage, so whatever the table holds
    // for this window id receives them.
    return hosted::WindowProcedureTable::dispatch(m_windowId, message);
}

long View::OwnProcedure::handleMessage(hosted::WindowId, const hosted::WindowMessage& message)
{
    // The outer message is restored afterwards, so a message sent while another is handled leaves
    // m_current on the outer one again.
    const hosted::WindowMessage* outer = m_view.m_current;
    m_view.m_current = &message;
    const long result = m_view.onMessage(message);
    m_view.m_current = outer;
    return result;
}

void View::passWheelToParents(const QWheelEvent& wheel)
{
    // Up the parents until one takes it, as the default window procedure hands it on.
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
        // Each parent gets its own copy, with the position mapped from the global one into that
        // parent's coordinates.
        QWheelEvent copy(parent->mapFromGlobal(wheel.globalPosition()), wheel.globalPosition(),
                         wheel.pixelDelta(), wheel.angleDelta(), wheel.buttons(),
                         wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source());
        QCoreApplication::sendEvent(parent, &copy);
        // Stops at the first parent that accepts, or at the top-level window even when it did not.
        if (copy.isAccepted() || parent->isWindow())
            return;
    }
}

QPaintEngine* View::paintEngine() const
{
    // A null paint engine tells Qt this widget is not painted through QPainter, as
    // WA_PaintOnScreen asks.
    return m_surface == Surface::Foreign ? nullptr : QWidget::paintEngine();
}

bool View::event(QEvent* event)
{
    // For a Widgets view, before createWindow and after destroyWindow, events go to Qt as usual.
    if (!m_windowId || m_destroyed)
        return QWidget::event(event);

    // The device pixel ratio turns Qt's logical coordinates into the native window's pixels.
    const qreal ratio = devicePixelRatioF();
    hosted::WindowMessage message;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // A press takes focus so the following key events reach this view.
        if (event->type() == QEvent::MouseButtonPress)
            setFocus(Qt::MouseFocusReason);
        send(mouseMessage(*static_cast<QMouseEvent*>(event), ratio));
        return true;
    case QEvent::Wheel:
        // Cleared before sending, so only a defaultHandling call during this wheel dispatch can
        // set it.
        m_passToParent = false;
        send(wheelMessage(*static_cast<QWheelEvent*>(event), ratio));
        if (m_passToParent)
            passWheelToParents(*static_cast<QWheelEvent*>(event));
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        send(keyMessage(*static_cast<QKeyEvent*>(event)));
        return true;
    case QEvent::Resize: {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        message.type = hosted::MessageType::Size;
        message.width = qRound(size.width() * ratio);
        message.height = qRound(size.height() * ratio);
        send(message);
        return true;
    }
    case QEvent::Move: {
        // Move reports the view's origin in global coordinates, scaled like the other positions.
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        message.type = hosted::MessageType::Move;
        message.x = qRound(origin.x() * ratio);
        message.y = qRound(origin.y() * ratio);
        send(message);
        return true;
    }
    case QEvent::Close:
        message.type = hosted::MessageType::Close;
        send(message);
        // Close and Enter are reported and still handled by QWidget; the other translated events
        // are consumed here.
        return QWidget::event(event);
    case QEvent::Enter:
        message.type = hosted::MessageType::SetCursor;
        send(message);
        return QWidget::event(event);
    case QEvent::Paint:
        // Erase comes before paint, as two messages that carry no other data.
        message.type = hosted::MessageType::EraseBackground;
        send(message);
        message.type = hosted::MessageType::Paint;
        send(message);
        return true;
    case QEvent::Timer:
        message.type = hosted::MessageType::Timer;
        message.timerId = static_cast<unsigned>(static_cast<QTimerEvent*>(event)->timerId());
        send(message);
        return true;
    default:
        return QWidget::event(event);
    }
}

} // namespace desk
