#include "TestFrame.h"

#include "framework/frame/FrameStatusBar.h"
#include "framework/look/LookManager.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

using namespace desk;

namespace {

struct LookCase {
    const char* name;
    Look look;
    Office2007Style style;
};

const LookCase allLooks[] = {
    {"Windows 2000", Look::Windows2000, Office2007Style::Blue},
    {"Office XP", Look::OfficeXP, Office2007Style::Blue},
    {"Windows XP", Look::WindowsXP, Office2007Style::Blue},
    {"Office 2003", Look::Office2003, Office2007Style::Blue},
    {"Visual Studio 2005", Look::VisualStudio2005, Office2007Style::Blue},
    {"Visual Studio 2008", Look::VisualStudio2008, Office2007Style::Blue},
    {"Office 2007 blue", Look::Office2007, Office2007Style::Blue},
    {"Office 2007 black", Look::Office2007, Office2007Style::Black},
    {"Office 2007 silver", Look::Office2007, Office2007Style::Silver},
    {"Office 2007 aqua", Look::Office2007, Office2007Style::Aqua},
    {"Windows 7", Look::Windows7, Office2007Style::Blue},
};

void apply(const LookCase& each)
{
    LookManager::instance().setOffice2007Style(each.style);
    LookManager::instance().setLook(each.look);
}

// Counts the paints it receives.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

} // namespace

class LookManagerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }

    void everyLookHasItsOwnPalette()
    {
        QSet<QString> signatures;
        for (const LookCase& each : allLooks) {
            apply(each);
            const QPalette palette = QApplication::palette();
            const LookColors& c = LookManager::instance().colors();
            QCOMPARE(palette.color(QPalette::Window), c.face);
            QCOMPARE(palette.color(QPalette::Highlight), c.highlight);
            QVERIFY2(qApp->styleSheet().contains(c.statusBar.name()), each.name);
            const QString signature = c.frame.name() + c.face.name() + c.highlight.name() + c.statusBar.name();
            QVERIFY2(!signatures.contains(signature), each.name);
            signatures.insert(signature);
        }
    }

    void switchingRepaintsEveryVisibleWindowAtOnce()
    {
        PaintCounter window;
        window.resize(120, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const int before = window.paints;
        apply(allLooks[3]);
        // Painted inside the switch itself, not on a later turn of the event loop.
        QVERIFY(window.paints > before);
    }

    void theFrameIsDrawnInTheLooksColours_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(allLooks)); ++i)
            QTest::newRow(allLooks[i].name) << i;
    }

    void theFrameIsDrawnInTheLooksColours()
    {
        QFETCH(int, index);
        TestFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        apply(allLooks[index]);
        // Read what the X server shows, not what Qt would paint. Other tests' windows may
        // share the server, so the frame is raised before each look at it.
        const QRect bar(frame.statusBar->mapTo(&frame, QPoint(0, 0)), frame.statusBar->size());
        const QColor wanted = LookManager::instance().colors().statusBar;
        QImage shown;
        QColor barPixel;
        QTRY_VERIFY2_WITH_TIMEOUT((frame.raise(), shown = frame.screen()->grabWindow(frame.winId()).toImage(),
                                   barPixel = shown.pixelColor(bar.center().x(), bar.bottom() - 2), near(barPixel, wanted)),
                                  qPrintable(barPixel.name() + " vs " + wanted.name()), 5000);
        const QByteArray shots = qgetenv("FW_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            shown.save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("look-%1.png").arg(index)));
    }

    void switchingLooksWritesNothingToTheProfile()
    {
        for (const LookCase& each : allLooks)
            apply(each);
        const QStringList written = QDir(m_config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY2(written.isEmpty(), qPrintable(written.join(',')));
    }

private:
    QTemporaryDir m_config;
};

QTEST_MAIN(LookManagerTest)
#include "LookManagerTest.moc"
