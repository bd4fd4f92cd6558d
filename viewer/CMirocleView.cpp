/*
 * Shows a model by driving a render view it owns. The document's path is handed over once at
 * initial update. Frames are requested on paint, timers, mouse drags and the wheel, each before
 * the framework's own handling. Printing and preview put the window's latest frame onto the page.
 */
#include "viewer/CMirocleView.h"

#include "framework/core/CommandIds.h"
#include "framework/document/DrawContext.h"
#include "render/TvRenderView.h"
#include "viewer/CMirocleDoc.h"
#include "viewer/MirocleIds.h"

#include <QByteArray>

// TvRenderView::Create may give null; every handler below then leaves the render view alone.
CMirocleView::CMirocleView() : m_pRenderView(TvRenderView::Create())
{
    onCommand(desk::ids::FilePrint, [this] { filePrint(); });
    onCommand(desk::ids::FilePrintDirect, [this] { filePrint(true); });
    onCommand(desk::ids::FilePrintPreview, [this] { OnFilePrintPreview(); });
    onCommand(mirocle::ids::MeshGenerate, [this] { OnMeshGenerate(); });
}

CMirocleView::~CMirocleView()
{
    // The view owns the render view and deletes it with itself.
    delete m_pRenderView;
    m_pRenderView = nullptr;
}

bool CMirocleView::preCreateWindow()
{
    return desk::View::preCreateWindow();
}

void CMirocleView::onInitialUpdate()
{
    desk::View::onInitialUpdate();
    if (!m_pRenderView)
        return;
    const auto* modelDocument = dynamic_cast<const CMirocleDoc*>(document());
    // The render view takes the path in the locale's 8-bit encoding; characters it cannot
    // represent become replacement characters, and the path then names no file.
    const QByteArray path = modelDocument ? modelDocument->path().toLocal8Bit() : QByteArray();
    // The window id is narrowed to int for the render view. If the document is not a CMirocleDoc,
    // the path passed is empty.
    m_pRenderView->Initialize(static_cast<int>(windowId()), path.constData());
}

void CMirocleView::onDraw(desk::DrawContext& context)
{
    if (!document() || !m_pRenderView)
        return;
    m_pRenderView->RenderFrame();
    // A printed or previewed page shows the picture the frame just drew in the window.
    if (context.isPrinting())
        context.drawPictureFitted(captureWindow());
}

bool CMirocleView::onPreparePrinting(desk::PrintInfo& info)
{
    return doPreparePrinting(info);
}

void CMirocleView::onBeginPrinting(desk::DrawContext&, desk::PrintInfo&) {}

void CMirocleView::onEndPrinting(desk::DrawContext&, desk::PrintInfo&) {}

void CMirocleView::OnFilePrintPreview()
{
    filePrintPreview();
}

void CMirocleView::OnMeshGenerate() {}

void CMirocleView::onTimer(unsigned timerId)
{
    if (m_pRenderView)
        m_pRenderView->RenderFrame();
    // The base handler still runs after the frame, for any timer it handles itself.
    desk::View::onTimer(timerId);
}

void CMirocleView::onMouseMove(unsigned buttons, int x, int y)
{
    // Only a move with the left, right or middle button held asks for a frame; plain hovering does
    // not.
    constexpr unsigned draggingButtons = hosted::LeftButton | hosted::RightButton | hosted::MiddleButton;
    if ((buttons & draggingButtons) && m_pRenderView)
        m_pRenderView->RenderFrame();
    desk::View::onMouseMove(buttons, x, y);
}

bool CMirocleView::onMouseWheel(unsigned buttons, int delta, int x, int y)
{
    // Every wheel turn asks for a frame before the framework sees the event.
    if (m_pRenderView)
        m_pRenderView->RenderFrame();
    return desk::View::onMouseWheel(buttons, delta, x, y);
}
