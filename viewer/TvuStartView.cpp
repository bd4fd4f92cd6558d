#include "viewer/TvuStartView.h"

#include "framework/Document.h"
#include "framework/WebBrowserWidget.h"
#include "viewer/MirocleDeployment.h"

#include <QVBoxLayout>

TvuStartView::TvuStartView()
{
    // Unlike a model view, this window is painted by the toolkit: the browser draws into it.
    setAttribute(Qt::WA_PaintOnScreen, false);
    setAttribute(Qt::WA_NoSystemBackground, false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The browser cannot live in a native window whose ancestors stay non-native (Qt 6.4
    // crashes making its window), so this view's ancestors get native windows too.
    setAttribute(Qt::WA_DontCreateNativeAncestors, false);
}

TvuStartView::~TvuStartView() = default;

void TvuStartView::onInitialUpdate()
{
    desk::View::onInitialUpdate();
    if (desk::Document* startDocument = document())
        startDocument->setTitle(QStringLiteral("Start"));
    m_browser = new desk::WebBrowserWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->navigate(QString::fromUtf8(mirocle::kStartPageAddress));
}

void TvuStartView::onDraw(desk::DrawContext&) {}
