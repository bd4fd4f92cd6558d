/*
 * Checks that the look manager switches each built-in look and that each one reaches the screen: a
 * switch repaints shown windows at once, the status bar, the menu background and the hovered menu
 * item match known colours in an image grabbed from the X server, and switching writes no
 * settings. allLooks pairs each look and Office 2007 style with its expected colours, and apply
 * sets the style before the look. initTestCase points the configuration folder at an empty
 * temporary one, which the last test inspects.
 */
#include "TestFrame.h"

#include "framework/frame/FrameStatusBar.h"
#include "framework/look/LookManager.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

using namespace desk;

namespace {

// Each look with colours it is known by: its status bar, its menus and their hovered item.
struct LookCase {
    const char* name;
    Look look;
    Office2007Style style;
    const char* statusBar;
    const char* menu;
    const char* highlight;
};

// One row per look; Office 2007 appears four times, once for each of its styles, and every other
// row passes Blue.
const LookCase allLooks[] = {
    {"Windows 2000", Look::Windows2000, Office2007Style::Blue, "#d4d0c8", "#d4d0c8", "#0a246a"},
    {"Office XP", Look::OfficeXP, Office2007Style::Blue, "#efeee9", "#fcfcf9", "#b6bdd2"},
    {"Windows XP", Look::WindowsXP, Office2007Style::Blue, "#ece9d8", "#ffffff", "#316ac5"},
    {"Office 2003", Look::Office2003, Office2007Style::Blue, "#9ebef5", "#f6f6f6", "#ffeec2"},
    {"Visual Studio 2005", Look::VisualStudio2005, Office2007Style::Blue, "#eeede5", "#f6f6f2", "#c1d2ee"},
    {"Visual Studio 2008", Look::VisualStudio2008, Office2007Style::Blue, "#cfd6e4", "#f0f2f5", "#ffe7a2"},
    {"Office 2007 blue", Look::Office2007, Office2007Style::Blue, "#c7dbf5", "#fafafa", "#ffe38e"},
    {"Office 2007 black", Look::Office2007, Office2007Style::Black, "#3f3f3f", "#f5f5f5", "#ffe28f"},
    {"Office 2007 silver", Look::Office2007, Office2007Style::Silver, "#dde0e4", "#fafafa", "#ffe38e"},
    {"Office 2007 aqua", Look::Office2007, Office2007Style::Aqua, "#c9d6e5", "#f6f8fb", "#ffe38e"},
    {"Windows 7", Look::Windows7, Office2007Style::Blue, "#e5ecf5", "#f5f6f7", "#cce8ff"},
};

void apply(const LookCase& each)
{
    // Sets the style before the look, for every row, including rows whose look is not Office 2007.
    LookManager::instance().setOffice2007Style(each.style);
    LookManager::instance().setLook(each.look);
}

// Counts the paints it receives.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    // Paints nothing; the test only needs to know that a paint happened.
    void paintEvent(QPaintEvent*) override { ++paints; }
};

bool near(const QColor& a, const QColor& b)
{
    // Each channel may differ by up to 3: a red of 212 matches anything from 209 to 215. Alpha is
    // not compared.
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

} // namespace

class LookManagerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        // Set before any test runs, so anything written lands in the temporary folder, which
        // QTemporaryDir removes when the test object is destroyed.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }

    void switchingRepaintsEveryVisibleWindowAtOnce()
    {
        PaintCounter window;
        window.resize(120, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Handles pending paints first, so the window's own first paint does not count toward the
        // switch.
        QCoreApplication::processEvents();
        const int before = window.paints;
        apply(allLooks[3]);
        // Painted inside the switch itself, not on a later turn of the event loop.
        QVERIFY(window.paints > before);
    }

    void eachLookDrawsItsColours_data()
    {
        QTest::addColumn<int>("index");
        // One data row per look, named after it, passing its index into allLooks.
        for (int i = 0; i < int(std::size(allLooks)); ++i)
            QTest::newRow(allLooks[i].name) << i;
    }

    // What the X server shows, each look after another: a look that is not applied keeps the
    // colours of the one before.
    void eachLookDrawsItsColours()
    {
        QFETCH(int, index);
        const LookCase& each = allLooks[index];
        // A new frame for each row, shown before the look is applied, so the switch has to repaint
        // a window that already exists.
        TestFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        apply(each);
        // Other tests' windows may share the server, so the frame is raised before each look at it.
        const QRect bar(frame.statusBar->mapTo(&frame, QPoint(0, 0)), frame.statusBar->size());
        QImage shown;
        QColor barPixel;
        // Each retry raises the frame, grabs it again and samples the bar's horizontal middle two
        // pixels above its bottom, for up to 5 seconds.
        QTRY_VERIFY2_WITH_TIMEOUT((frame.raise(), shown = frame.screen()->grabWindow(frame.winId()).toImage(),
                                   barPixel = shown.pixelColor(bar.center().x(), bar.bottom() - 2),
                                   near(barPixel, QColor(each.statusBar))),
                                  qPrintable(barPixel.name() + " vs " + each.statusBar), 5000);
        // When FW_SCREENSHOT_DIR is set, each look's grab is saved there as look-<index>.png.
        const QByteArray shots = qgetenv("FW_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            shown.save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("look-%1.png").arg(index)));

        // A menu: its background, and its first item as the pointer hovers it.
        QMenu menu(&frame);
        QAction* hovered = menu.addAction(QStringLiteral("Hovered"));
        menu.addAction(QStringLiteral("Plain"));
        menu.popup(frame.mapToGlobal(QPoint(40, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        // Made active directly, so the highlight does not depend on where the pointer is.
        menu.setActiveAction(hovered);
        const QRect first = menu.actionGeometry(hovered);
        const QRect second = menu.actionGeometry(menu.actions().at(1));
        QColor menuPixel, highlightPixel;
        // Samples 3 pixels inside the right edge of each item, at its vertical middle: the plain
        // second item gives the menu background, the first item the highlight.
        QTRY_VERIFY2_WITH_TIMEOUT((shown = frame.screen()->grabWindow(menu.winId()).toImage(),
                                   menuPixel = shown.pixelColor(second.right() - 3, second.center().y()),
                                   highlightPixel = shown.pixelColor(first.right() - 3, first.center().y()),
                                   near(menuPixel, QColor(each.menu)) && near(highlightPixel, QColor(each.highlight))),
                                  qPrintable(menuPixel.name() + " vs " + each.menu + ", " + highlightPixel.name()
                                             + " vs " + each.highlight),
                                  5000);
        menu.close();
    }

    void switchingLooksWritesNothingToTheProfile()
    {
        // Applies every look in turn; after that the configuration folder must still be empty.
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
