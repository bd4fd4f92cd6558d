#pragma once

#include "framework/core/CommandTarget.h"
#include "platform/MessageProcedure.h"
#include "platform/WindowMessage.h"

#include <QImage>
#include <QWidget>

class QWheelEvent;

namespace desk {

class ChildFrame;
class Document;
class DrawContext;
struct PrintInfo;

// A view: a native child window (its X11 window id is its handle) that shows a document.
// Its toolkit events become hosted::WindowMessages sent through the window's chain of message
// procedures, so that a procedure installed in front sees them first; the view's own handlers
// below are the chain's last procedure and may hand a message to the default handling.
// Qt paints nothing on it: whoever renders into the window owns its pixels.
class View : public QWidget, public CommandTarget {
public:
    // Foreign: a native window that someone else renders into, messages through the chain.
    // Widgets: an ordinary widget holding other widgets (a browser, a form); no native window
    // of its own, no message chain, Qt paints it.
    enum class Surface { Foreign, Widgets };

    explicit View(Surface surface = Surface::Foreign);
    ~View() override;

    Document* document() const { return m_document; }
    Surface surface() const { return m_surface; }
    ChildFrame* frame() const;
    hosted::WindowId windowId() const { return m_windowId; } // 0 for a Widgets view

    // Hooks.
    virtual bool preCreateWindow() { return true; }
    virtual void onInitialUpdate(); // once per new window; the base schedules a paint
    virtual void onUpdate(View* sender);
    virtual void onDraw(DrawContext& context) = 0;
    virtual void onActivateView(bool active);
    virtual bool onPreparePrinting(PrintInfo& info); // false cancels the job
    virtual void onBeginPrinting(DrawContext& context, PrintInfo& info);
    virtual void onPrint(DrawContext& context, PrintInfo& info); // base: onDraw
    virtual void onEndPrinting(DrawContext& context, PrintInfo& info);

    // Message handlers; each base handler hands the message to the default handling.
    virtual long onMessage(const hosted::WindowMessage& message);
    virtual void onMouseMove(unsigned buttons, int x, int y);
    virtual void onButtonDown(hosted::MouseButton button, int x, int y);
    virtual void onButtonUp(hosted::MouseButton button, int x, int y);
    virtual bool onMouseWheel(unsigned buttons, int delta, int x, int y);
    virtual void onKeyDown(int key);
    virtual void onKeyUp(int key);
    virtual void onSize(int width, int height);
    virtual void onTimer(unsigned timerId);
    virtual void onPaint(); // base: onDraw on the screen context
    virtual void onDestroy();

    // Printing as the view's print and preview commands run it.
    bool doPreparePrinting(PrintInfo& info); // print dialog, or the default printer if direct
    void filePrint(bool direct = false, const QString& printerName = QString());
    void filePrintPreview();

    // The window's current pixels as the X server holds them (whatever was rendered there),
    // also while other windows cover it.
    QImage captureWindow() const;

protected:
    // The default handling of the message being handled: a wheel message goes on to the
    // parent window; anything else is dropped. Returns the default result.
    long defaultHandling();

    bool event(QEvent* event) override;
    QPaintEngine* paintEngine() const override;

private:
    class OwnProcedure : public hosted::MessageProcedure {
    public:
        explicit OwnProcedure(View& view) : m_view(view) {}
        long handleMessage(hosted::WindowId window, const hosted::WindowMessage& message) override;

    private:
        View& m_view;
    };

    friend class ChildFrame;
    friend class Document;
    bool createWindow();
    void destroyWindow(); // the Destroy message through the chain, once
    long send(const hosted::WindowMessage& message);
    void runPrintJob(PrintInfo& info);
    void passWheelToParents(const QWheelEvent& wheel);

    Surface m_surface;
    Document* m_document = nullptr;
    OwnProcedure m_procedure{*this};
    hosted::WindowId m_windowId = 0;
    const hosted::WindowMessage* m_current = nullptr;
    bool m_passToParent = false;
    bool m_destroyed = false;
};

} // namespace desk
