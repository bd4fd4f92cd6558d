/*
 * Keeps one application-wide look: a set of named colours for each look (and, for Office 2007, for
 * each colour variant). setLook turns that set into the application's style, palette and style
 * sheet, then repaints the visible top-level windows. The colour sets are built from hex strings
 * in the fixed field order of LookColors, while the style is either the classic Windows style or
 * Fusion, wrapped in MenuMarkStyle. setOffice2007Style and setWindowsXp3dTabs only store their
 * setting, and the colours follow a new variant at the next setLook.
 */
#include "framework/look/LookManager.h"

#include "framework/look/MenuMarkStyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace desk {

namespace {

// Parses a #rrggbb string into a colour.
QColor hex(const char* name) { return QColor(QString::fromLatin1(name)); }

// frame, face, faceLight, faceDark, border, text, window, windowText, menu, menuText,
// highlight, highlightBorder, highlightText, caption, captionText, activeCaption,
// activeCaptionText, tabActive, tabInactive, tabText, statusBar, statusText
LookColors make(std::initializer_list<const char*> names)
{
    // The list must hold at least 22 names in the order listed above; fewer would index past the
    // vector's end, and names past the twenty-second are ignored.
    std::vector<QColor> c;
    for (const char* n : names)
        c.push_back(hex(n));
    // Fields are filled by position, so the order in each table must match the comment above make.
    return LookColors{c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10],
                      c[11], c[12], c[13], c[14], c[15], c[16], c[17], c[18], c[19], c[20], c[21]};
}

LookColors office2007Colors(Office2007Style style)
{
    // Any variant not listed falls to the blue set.
    switch (style) {
    case Office2007Style::Black:
        return make({"#535353", "#d6d6d6", "#f0f0f0", "#a9a9a9", "#4c4c4c", "#000000",
                     "#ffffff", "#000000", "#f5f5f5", "#000000", "#ffe28f", "#d9a74a",
                     "#000000", "#6b6b6b", "#ffffff", "#3b3b3b", "#ffd26a", "#ffffff",
                     "#bcbcbc", "#000000", "#3f3f3f", "#ffffff"});
    case Office2007Style::Silver:
        return make({"#c8ccd3", "#e3e6ea", "#f6f7f8", "#c1c6ce", "#8d939b", "#2f3641",
                     "#ffffff", "#000000", "#fafafa", "#2f3641", "#ffe38e", "#c2a36b",
                     "#000000", "#d5d9de", "#3b4450", "#eceef1", "#2f3641", "#ffffff",
                     "#d9dde2", "#2f3641", "#dde0e4", "#3b4450"});
    case Office2007Style::Aqua:
        return make({"#b3c4d9", "#d7e1ec", "#eef3f8", "#b7c8dc", "#7d93ad", "#1c3553",
                     "#ffffff", "#000000", "#f6f8fb", "#1c3553", "#ffe38e", "#c2a36b",
                     "#000000", "#c5d3e3", "#1c3553", "#e5edf5", "#1c3553", "#ffffff",
                     "#c9d6e6", "#1c3553", "#c9d6e5", "#1c3553"});
    case Office2007Style::Blue:
    default:
        return make({"#bfdbff", "#d5e5f8", "#e9f1fb", "#b0cdf0", "#6593cf", "#15428b",
                     "#ffffff", "#000000", "#fafafa", "#00156e", "#ffe38e", "#c2a36b",
                     "#000000", "#c4daf5", "#15428b", "#e4eefb", "#15428b", "#ffffff",
                     "#c4d9f3", "#15428b", "#c7dbf5", "#15428b"});
    }
}

} // namespace

// A pure lookup with no state: the variant matters only for Office 2007, which is also the choice
// for any look not listed.
LookColors LookManager::colorsFor(Look look, Office2007Style style)
{
    switch (look) {
    case Look::Windows2000:
        return make({"#808080", "#d4d0c8", "#ffffff", "#808080", "#404040", "#000000",
                     "#ffffff", "#000000", "#d4d0c8", "#000000", "#0a246a", "#0a246a",
                     "#ffffff", "#808080", "#d4d0c8", "#0a246a", "#ffffff", "#d4d0c8",
                     "#c0bcb4", "#000000", "#d4d0c8", "#000000"});
    case Look::OfficeXP:
        return make({"#d8d5cc", "#efeee9", "#fbfaf8", "#dcd9d0", "#8a867a", "#000000",
                     "#ffffff", "#000000", "#fcfcf9", "#000000", "#b6bdd2", "#0a246a",
                     "#000000", "#d8d5cc", "#000000", "#808080", "#ffffff", "#fcfcf9",
                     "#e4e2dc", "#000000", "#efeee9", "#000000"});
    case Look::WindowsXP:
        return make({"#a7a59e", "#ece9d8", "#fefefe", "#d6d2c2", "#7f9db9", "#000000",
                     "#ffffff", "#000000", "#ffffff", "#000000", "#316ac5", "#1c4fa3",
                     "#ffffff", "#d6d2c2", "#000000", "#0054e3", "#ffffff", "#fcfcfe",
                     "#e3e1d6", "#000000", "#ece9d8", "#000000"});
    case Look::Office2003:
        return make({"#9ebef5", "#c3daf9", "#e3effe", "#8eb3e7", "#002d96", "#000000",
                     "#ffffff", "#000000", "#f6f6f6", "#000000", "#ffeec2", "#000080",
                     "#000000", "#8db2e3", "#000000", "#3b6dd3", "#ffffff", "#ffffff",
                     "#c3daf9", "#000000", "#9ebef5", "#000000"});
    case Look::VisualStudio2005:
        return make({"#d5d2c5", "#eeede5", "#fafaf8", "#d8d6cc", "#a29e92", "#000000",
                     "#ffffff", "#000000", "#f6f6f2", "#000000", "#c1d2ee", "#316ac5",
                     "#000000", "#ccc7ba", "#000000", "#3d6eb7", "#ffffff", "#ffffff",
                     "#e6e4da", "#000000", "#eeede5", "#000000"});
    case Look::VisualStudio2008:
        return make({"#bcc7d8", "#e9ecee", "#f8f9fa", "#d0d7e5", "#8896b0", "#000000",
                     "#ffffff", "#000000", "#f0f2f5", "#000000", "#ffe7a2", "#e5c365",
                     "#000000", "#4d6082", "#ffffff", "#ffe7a2", "#000000", "#ffffff",
                     "#cfd6e4", "#000000", "#cfd6e4", "#000000"});
    case Look::Windows7:
        return make({"#dae5f3", "#f0f4f9", "#ffffff", "#dbe4f0", "#8e9fb7", "#1e395b",
                     "#ffffff", "#000000", "#f5f6f7", "#000000", "#cce8ff", "#99d1ff",
                     "#000000", "#dde7f3", "#1e395b", "#b9d1ea", "#1e395b", "#ffffff",
                     "#e3ebf5", "#1e395b", "#e5ecf5", "#1e395b"});
    case Look::Office2007:
    default:
        return office2007Colors(style);
    }
}

QString LookManager::styleNameFor(Look look)
{
    // The classic look keeps the toolkit's bevelled classic style; every other look is flat.
    return look == Look::Windows2000 ? QStringLiteral("Windows") : QStringLiteral("Fusion");
}

// Created on the first call; a function-local static is initialised thread-safely, and the object
// is never destroyed.
LookManager& LookManager::instance()
{
    static LookManager* manager = new LookManager;
    return *manager;
}

void LookManager::setOffice2007Style(Office2007Style style) { m_office2007Style = style; }

void LookManager::setWindowsXp3dTabs(bool on) { m_windowsXp3dTabs = on; }

QString LookManager::lookName() const
{
    // Every look except Office 2007 returns its name here; Office 2007 drops through to add its
    // variant.
    switch (m_look) {
    case Look::Windows2000: return QStringLiteral("Windows 2000");
    case Look::OfficeXP: return QStringLiteral("Office XP");
    case Look::WindowsXP: return QStringLiteral("Windows XP");
    case Look::Office2003: return QStringLiteral("Office 2003");
    case Look::VisualStudio2005: return QStringLiteral("Visual Studio 2005");
    case Look::VisualStudio2008: return QStringLiteral("Visual Studio 2008");
    case Look::Windows7: return QStringLiteral("Windows 7");
    case Look::Office2007: break;
    }
    static const char* styles[] = {"Blue", "Black", "Silver", "Aqua"};
    // The variant's integer value indexes the name array, so the array must follow the enumerator
    // order.
    return QStringLiteral("Office 2007 (%1)").arg(QLatin1String(styles[int(m_office2007Style)]));
}

void LookManager::setLook(Look look)
{
    m_look = look;
    // The colours are recomputed here from the stored variant, which is why a variant change needs
    // another setLook.
    m_colors = colorsFor(look, m_office2007Style);
    m_applied = true;
    // Before a QApplication exists only the state is stored, since applying the style, palette or
    // sheet needs one.
    if (qApp) {
        // The style goes first, so the palette, the sheet and the repaint act on the style now
        // installed.
        applyStyle();
        applyPalette();
        applyStyleSheet();
        repaintAll();
    }
    // Emitted even when no application exists, so listeners can read the new colours before they
    // are applied.
    emit lookChanged();
}

void LookManager::applyStyle()
{
    // With a style sheet in place the application's style is a wrapper without a name,
    // so the manager remembers which style it set.
    const QString name = styleNameFor(m_look);
    // Looks that share a style do not replace it: moving from Office XP to Windows 7 keeps the
    // Fusion instance, while moving to Windows 2000 installs the classic one.
    if (m_styleName != name) {
        // The new style wraps a freshly created toolkit style and is handed to QApplication, which
        // takes ownership of it.
        QApplication::setStyle(new MenuMarkStyle(QStyleFactory::create(name)));
        m_styleName = name;
    }
}

void LookManager::applyPalette()
{
    const LookColors& c = m_colors;
    // Starts from a default palette, so roles not set here keep their defaults.
    QPalette p;
    p.setColor(QPalette::Window, c.face);
    p.setColor(QPalette::WindowText, c.text);
    // Editable areas (Base) take the window colour and their text the window-text colour, while
    // frames and buttons take the face colours.
    p.setColor(QPalette::Base, c.window);
    p.setColor(QPalette::AlternateBase, c.faceLight);
    p.setColor(QPalette::Text, c.windowText);
    p.setColor(QPalette::Button, c.face);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::Light, c.faceLight);
    p.setColor(QPalette::Midlight, c.faceLight);
    p.setColor(QPalette::Mid, c.faceDark);
    // darker(130) divides the colour's value by 1.3, so a face-dark value of 200 becomes about
    // 154.
    p.setColor(QPalette::Dark, c.faceDark.darker(130));
    p.setColor(QPalette::Shadow, c.border);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, c.highlightText);
    p.setColor(QPalette::ToolTipBase, c.menu);
    p.setColor(QPalette::ToolTipText, c.menuText);
    p.setColor(QPalette::Link, c.activeCaption.darker(120));
    // Disabled text in all three text roles shares one colour, darker than the Dark shade.
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.faceDark.darker(140));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.faceDark.darker(140));
    p.setColor(QPalette::Disabled, QPalette::Text, c.faceDark.darker(140));
    QApplication::setPalette(p);
}

void LookManager::applyStyleSheet()
{
    const LookColors& c = m_colors;
    // Placeholders of the form %name stand for LookColors fields and are replaced below with
    // #rrggbb text.
    QString sheet = QStringLiteral(R"(
QMainWindow { background: %frame; }
QMainWindow::separator { background: %frame; width: 4px; height: 4px; }
QMdiArea, QSplitter { background: %frame; }
QSplitter::handle { background: %frame; }
QMenuBar { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 %faceLight, stop:1 %face); color: %text; }
QMenuBar::item { background: transparent; padding: 3px 8px; }
QMenuBar::item:selected { background: %highlight; color: %highlightText; border: 1px solid %highlightBorder; }
QMenu { background: %menu; color: %menuText; border: 1px solid %border; }
QMenu::item { padding: 4px 24px 4px 24px; }
QMenu::item:selected { background: %highlight; color: %highlightText; border: 1px solid %highlightBorder; }
QMenu::item:disabled { color: %faceDark; }
QMenu::separator { height: 1px; background: %faceDark; margin: 3px 6px; }
QMenu::icon { padding: 2px; border: 1px solid transparent; }
QMenu::icon:checked { background: %highlight; border: 1px solid %highlightBorder; }
QToolBar { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 %faceLight, stop:1 %faceDark); border: 1px solid %border; spacing: 2px; }
QToolBar QToolButton:hover, QToolBar QToolButton:pressed, QToolBar QToolButton:focus { background: %highlight; color: %highlightText; border: 1px solid %highlightBorder; }
QStatusBar { background: %statusBar; color: %statusText; }
QStatusBar QLabel { color: %statusText; }
QStatusBar::item { border: none; }
QDockWidget { color: %captionText; }
QToolTip { background: %menu; color: %menuText; border: 1px solid %border; }
)");
    // Replacing %face first would turn %faceLight into a colour followed by Light; the same holds
    // for %menu before %menuText and for %highlight before its two longer names.
    const std::pair<const char*, QColor> values[] = {
        {"%frame", c.frame}, {"%faceLight", c.faceLight}, {"%faceDark", c.faceDark},
        {"%face", c.face}, {"%border", c.border}, {"%text", c.text},
        {"%menuText", c.menuText}, {"%menu", c.menu}, {"%highlightBorder", c.highlightBorder},
        {"%highlightText", c.highlightText}, {"%highlight", c.highlight},
        {"%statusBar", c.statusBar}, {"%statusText", c.statusText},
        {"%captionText", c.captionText},
    };
    // A name that extends another (faceLight, face) is listed before it.
    for (const auto& [name, colour] : values)
        sheet.replace(QLatin1String(name), colour.name());
    // Replaces any sheet set earlier on the application as a whole.
    qApp->setStyleSheet(sheet);
}

void LookManager::repaintAll()
{
    // Hidden windows are skipped, and repaint draws at once instead of queueing an update.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            widget->repaint();
    }
}

} // namespace desk
