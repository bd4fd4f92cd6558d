/*
 * Defaulted members of the abstract render view, and its factory, which hands out an X11 render
 * view.
 */
#include "render/TvRenderView.h"

#include "render/TvoRenderViewWin.h"

TvRenderView::TvRenderView() = default;

TvRenderView::TvRenderView(const TvRenderView&) = default;

TvRenderView::~TvRenderView() = default;

TvRenderView& TvRenderView::operator=(const TvRenderView&) = default;

TvRenderView* TvRenderView::Create()
{
    return new TvoRenderViewWin;
}
