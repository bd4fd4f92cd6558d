/*
 * Start-page view: after the base view's initial update, it names its document "Start" when one is
 * attached, then loads the deployment's start address.
 */
#include "viewer/TvuStartView.h"

#include "framework/document/Document.h"
#include "viewer/MirocleDeployment.h"

TvuStartView::TvuStartView() = default;

TvuStartView::~TvuStartView() = default;

void TvuStartView::onInitialUpdate()
{
    desk::WebView::onInitialUpdate();
    if (desk::Document* startDocument = document())
        startDocument->setTitle(QStringLiteral("Start"));
    navigate(QString::fromUtf8(mirocle::kStartPageAddress));
}
