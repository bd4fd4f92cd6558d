/*
 * Covers printing through the view. A direct print to a PDF file runs the prepare, begin and end
 * hooks and draws one page. A preview dialog is a child of the view and goes away with the
 * document. A separate check of DrawContext confirms that a picture is scaled to fit and centred
 * on the page.
 */
#include "FrameworkTestSupport.h"

#include "framework/core/CommandIds.h"
#include "framework/document/DrawContext.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTest>

using namespace fwtest;

namespace {

class PrintingTest : public FrameworkTest {};

TEST_F(PrintingTest, ADirectPrintRunsPrepareBeginDrawAndEndOnThePrinter)
{
    const QString pdf = folder.filePath("page.pdf");
    // Sending the output to a PDF file lets the test check a real output file without needing a
    // printer.
    app->printer().setOutputFormat(QPrinter::PdfFormat);
    app->printer().setOutputFileName(pdf);
    desk::Document* document = app->openDocumentFile(makeFile("print.alpha"));
    eventLog().clear();

    ASSERT_TRUE(frame->routeCommand(desk::ids::FilePrintDirect));
    // The log was cleared just before, so this exact list shows the hooks run in this order and
    // none of them more than once.
    EXPECT_EQ(eventLog(), (std::vector<std::string>{"prepare printing", "begin printing", "end printing"}));
    EXPECT_EQ(viewOf(document)->printedPages, 1);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // PDF files begin with the bytes "%PDF".
    EXPECT_TRUE(file.read(4) == "%PDF");
}

TEST_F(PrintingTest, ThePreviewDrawsThePageThroughTheView)
{
    desk::Document* document = app->openDocumentFile(makeFile("preview.alpha"));
    TestView* view = viewOf(document);
    ASSERT_TRUE(frame->routeCommand(desk::ids::FilePrintPreview));
    // The preview renders its pages after the command returns, so the test waits until the view
    // has drawn at least one page.
    EXPECT_TRUE(QTest::qWaitFor([view] { return view->printedPages > 0; }, 5000));
    auto* preview = view->findChild<QPrintPreviewDialog*>();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    // The preview goes with its view.
    QPointer<QPrintPreviewDialog> watched(preview);
    // The preview dialog is a child of the view, so closing the document destroys it and clears
    // the QPointer.
    document->onCloseDocument();
    EXPECT_FALSE(watched);
}

TEST(DrawContextTest, APictureIsCentredAndScaledToFitKeepingItsAspect)
{
    // This test has no fixture, so it only needs a Qt application to exist before painting.
    ensureQtApplication();
    QImage page(200, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(Qt::red);
    {
        QPainter painter(&page);
        // A 100 x 50 picture on a 200 x 200 page scales by 2, limited by the width, to 200 x 100,
        // leaving (200 - 100) / 2 = 50 rows above and below it.
        desk::DrawContext(&painter, page.rect()).drawPictureFitted(picture);
    }
    // 200 x 100, from row 50 to row 149.
    EXPECT_EQ(page.pixelColor(100, 100), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(0, 50), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(199, 149), QColor(Qt::red));
    // Rows 48 and 151 lie outside the red band, so they stay the page's white.
    EXPECT_EQ(page.pixelColor(100, 48), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(100, 151), QColor(Qt::white));
}

} // namespace
