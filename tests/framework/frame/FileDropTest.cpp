// Files dragged onto the main frame from another program, through the X server's
// drag-and-drop protocol and with the server's own pointer: wherever on the frame they land,
// they open.

#include "FrameworkTestSupport.h"
#include "ServerPointer.h"

#include "framework/docking/DockPane.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include <functional>

using namespace fwtest;

namespace {

class FileDropTest : public FrameworkTest {
protected:
    bool opened(const QString& path) const
    {
        return alphaTemplate()->findDocument(path) || betaTemplate()->findDocument(path);
    }

    // The items dragged from the drag source's window (the screen's bottom-right corner) and
    // dropped at the point; each local file must open.
    void dragTo(const QStringList& items, const QPoint& target)
    {
        QProcess source;
        source.start(FILE_DRAG_SOURCE, items);
        ASSERT_TRUE(source.waitForReadyRead(20000)) << "the drag source did not show";
        ASSERT_EQ(source.readLine().trimmed(), "ready");
        const QPoint from = QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(30, 30);
        ServerPointer::moveTo(from);
        QTest::qWait(100);
        ServerPointer::press();
        constexpr int Steps = 10;
        for (int step = 1; step <= Steps; ++step) {
            ServerPointer::moveTo(from + (target - from) * step / Steps);
            QTest::qWait(40);
        }
        QTest::qWait(300);
        ServerPointer::release();
        for (const QString& item : items) {
            if (!item.contains(QLatin1String("://")))
                EXPECT_TRUE(QTest::qWaitFor([&] { return opened(item); }, 10000)) << item.toStdString() << " did not open";
        }
        source.kill();
        source.waitForFinished();
    }
};

TEST_F(FileDropTest, FilesDroppedOnAViewOnAWidgetTakingDropsItselfOrOnAFloatingPaneOpen)
{
    ASSERT_TRUE(ServerPointer::available());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    desk::Document* shown = app->openDocumentFile(makeFile("shown.alpha"));
    ASSERT_TRUE(shown);
    // A text box takes dropped addresses as text, as a browser takes them as a page to show.
    auto* notes = new QTextEdit;
    desk::DockPane::Options options;
    options.caption = QStringLiteral("Notes");
    options.id = 1;
    auto* pane = new desk::DockPane(options, frame);
    pane->setContent(notes);
    frame->addDockWidget(Qt::BottomDockWidgetArea, pane);
    const auto middleOf = [](const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); };

    struct Drop {
        const char* where;
        QStringList items;
        std::function<QPoint()> point;
    };
    const Drop drops[] = {
        // Two types at once; a web address among them is no file and opens nothing.
        {"a view's native window",
         {makeFile("on view.alpha"), makeFile("on view.beta"), "https://example.org/page.alpha"},
         [&] { return middleOf(viewOf(shown)); }},
        {"a docked pane's text box", {makeFile("on text.alpha")}, [&] { return middleOf(notes); }},
        {"the pane floating", {makeFile("on floating pane.alpha")}, [&] {
             pane->setFloating(true);
             pane->move(60, 60);
             EXPECT_TRUE(QTest::qWaitForWindowExposed(pane));
             return middleOf(notes);
         }},
    };
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.where);
        QTest::qWait(200);
        dragTo(drop.items, drop.point());
    }
    EXPECT_EQ(alphaTemplate()->documents().size() + betaTemplate()->documents().size(), 5u);
    EXPECT_TRUE(notes->toPlainText().isEmpty()) << "the text box took a file";
}

} // namespace
