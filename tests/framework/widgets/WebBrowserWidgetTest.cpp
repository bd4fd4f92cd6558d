/*
 * Tests WebBrowserWidget and WebView with a real browser engine. Pages are written into a
 * temporary directory and loaded by path or by file URL, and each test waits for the
 * navigationFinished signal, whose first argument reports success. Qt Test runs the slots in
 * declaration order, so the first test runs before any browser has started in this process, which
 * it needs because it counts the engine's helper processes through /proc. The last test reads
 * pixels back from the screen, so it needs a real display.
 */
#include "framework/document/WebView.h"
#include "framework/widgets/WebBrowserWidget.h"

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace desk;

namespace {

QString writePage(const QTemporaryDir& dir, const QString& title, const char* colour)
{
    // The file name holds a space and a non-ASCII letter, so every test that loads it also loads a
    // path that needs escaping as a URL.
    const QString path = dir.filePath("start page é.html");
    QFile page(path);
    // Returns an empty string when the file cannot be created.
    if (!page.open(QIODevice::WriteOnly))
        return QString();
    // %1 is the title the tests read back through pageTitle(). %2 is the background colour, and
    // margin 0 lets that colour fill the whole view for the pixel check.
    page.write(QStringLiteral("<html><head><title>%1</title></head>"
                              "<body style=\"background:%2;margin:0\"></body></html>")
                   .arg(title, QLatin1String(colour))
                   .toUtf8());
    return path;
}

// The browser engine's helper processes started by this process (they run as its children).
int browserHelperProcesses()
{
    // Non-numeric or vanished /proc entries fail to open their stat file and are skipped.
    int count = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(stat.readAll());
        // "pid (name) state parent ..."; the name is cut to 15 characters.
        const QStringList afterName = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // A process counts only when it has the helper's name and this test process as its parent.
        count += text.contains("(QtWebEngineProc)") && afterName.value(1) == self;
    }
    return count;
}

// Matches by class name through inherits(), searching every descendant widget, not just direct
// children.
bool hasBrowserEngine(const QWidget& widget)
{
    const QList<QWidget*> children = widget.findChildren<QWidget*>();
    return std::any_of(children.begin(), children.end(),
                       [](const QWidget* child) { return child->inherits("QWebEngineView"); });
}

} // namespace

class WebBrowserWidgetTest : public QObject {
    Q_OBJECT
private slots:
    // First of all, while no browser has started in this process yet.
    void theBrowserStartsOnlyOnceTheWidgetIsReallyShown()
    {
        QTemporaryDir dir;
        const QString path = writePage(dir, "Later", "#0000ff");
        WebBrowserWidget browser;
        // Before the widget is shown, navigating only records the address, and location() already
        // reports it.
        browser.navigate(path);
        QCOMPARE(browser.location().toLocalFile(), path);
        // Shown for a moment only, as a window opened behind another one at start-up.
        browser.show();
        browser.hide();
        // The half-second wait gives a deferred start time to happen, so the two checks below
        // would see it.
        QTest::qWait(500);
        QVERIFY(!hasBrowserEngine(browser));
        QCOMPARE(browserHelperProcesses(), 0);

        QSignalSpy finished(&browser, &WebBrowserWidget::navigationFinished);
        browser.show();
        // Showing for real must now start the engine and load the page recorded earlier; 20 s
        // allows for a cold engine start.
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(browser.pageTitle(), QString("Later"));
        QVERIFY(browserHelperProcesses() > 0);
    }

    void aLocalPageLoadsFromAPathOrAFileAddress()
    {
        QTemporaryDir dir;
        const QString path = writePage(dir, "Welcome", "#00ff00");
        for (const QString& address : {path, QUrl::fromLocalFile(path).toString()}) {
            WebBrowserWidget browser;
            browser.resize(320, 240);
            browser.show();
            QSignalSpy finished(&browser, &WebBrowserWidget::navigationFinished);
            browser.navigate(address);
            QVERIFY(finished.wait(20000));
            QCOMPARE(finished.first().first().toBool(), true);
            QCOMPARE(browser.pageTitle(), QString("Welcome"));
            QCOMPARE(browser.location().toLocalFile(), path);
        }
    }

    void aMissingPageEndsInTheBrowsersOwnErrorWithoutComplaint()
    {
        WebBrowserWidget browser;
        browser.show();
        QSignalSpy finished(&browser, &WebBrowserWidget::navigationFinished);
        // A path that does not exist must still end with navigationFinished, carrying false,
        // rather than never finishing.
        browser.navigate("/nonexistent/start.html");
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), false);
    }

    void theViewShowsThePageInItsWindow()
    {
        QTemporaryDir dir;
        const QString path = writePage(dir, "Start", "#ff0000");
        QWidget frame;
        frame.resize(400, 300);
        // The WebView is parented to the frame after construction and placed by hand; the check
        // below requires its inner browser to fill the view's rect exactly.
        auto* view = new WebView;
        view->setParent(&frame);
        view->setGeometry(20, 20, 360, 260);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QSignalSpy finished(view->browser(), &WebBrowserWidget::navigationFinished);
        view->navigate(QUrl::fromLocalFile(path).toString());
        QVERIFY(finished.wait(20000));
        QCOMPARE(view->browser()->geometry(), view->rect());
        // Read the pixels the X server shows inside the view.
        const QPoint middle = view->mapTo(&frame, view->rect().center());
        QImage shown;
        // Each retry raises the frame, grabs its window and tests the middle pixel, because the
        // page may paint after navigationFinished and another window may cover the frame; retries
        // go on for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT((frame.raise(), shown = frame.screen()->grabWindow(frame.winId()).toImage(),
                                  shown.pixelColor(middle) == QColor(Qt::red)),
                                 10000);
    }
};

QTEST_MAIN(WebBrowserWidgetTest)
#include "WebBrowserWidgetTest.moc"
