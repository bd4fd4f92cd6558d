#pragma once

#include <QColor>
#include <QObject>
#include <QString>

namespace desk {

// The looks the application can choose from; one is active for the whole process.
enum class Look {
    Windows2000,
    OfficeXP,
    WindowsXP,
    Office2003,
    VisualStudio2005,
    VisualStudio2008,
    Office2007,
    Windows7,
};

enum class Office2007Style { Blue, Black, Silver, Aqua };

// The colours of one look. Widgets that paint themselves (tabs, pane captions,
// markers, strips) take their colours from here so that they follow the look.
struct LookColors {
    QColor frame;           // main window background and docking areas
    QColor face;            // bars and buttons
    QColor faceLight;       // top of bar gradients
    QColor faceDark;        // bottom of bar gradients, bevel shadows
    QColor border;
    QColor text;
    QColor window;          // content areas: lists, edits
    QColor windowText;
    QColor menu;
    QColor menuText;
    QColor highlight;       // hovered and selected items
    QColor highlightBorder;
    QColor highlightText;
    QColor caption;         // inactive pane caption
    QColor captionText;
    QColor activeCaption;
    QColor activeCaptionText;
    QColor tabActive;
    QColor tabInactive;
    QColor tabText;
    QColor statusBar;
    QColor statusText;
};

// Process-wide visual manager: applies a look (Qt style, palette and style sheet)
// to the whole application and repaints every window. It keeps nothing in the profile.
class LookManager : public QObject {
    Q_OBJECT
public:
    static LookManager& instance();

    // Takes effect on the next setLook(Look::Office2007).
    void setOffice2007Style(Office2007Style style);
    Office2007Style office2007Style() const { return m_office2007Style; }

    // Draws document tabs in the 3D style with the XP theme's gradients; once set,
    // it stays for every later look until cleared.
    void setWindowsXp3dTabs(bool on);
    bool windowsXp3dTabs() const { return m_windowsXp3dTabs; }

    void setLook(Look look);
    Look look() const { return m_look; }
    bool hasLook() const { return m_applied; }
    QString lookName() const;
    const LookColors& colors() const { return m_colors; }

    static LookColors colorsFor(Look look, Office2007Style style);
    static QString styleNameFor(Look look);

signals:
    void lookChanged();

private:
    LookManager() = default;
    void applyStyle();
    void applyPalette();
    void applyStyleSheet();
    void repaintAll();

    Look m_look = Look::Office2007;
    Office2007Style m_office2007Style = Office2007Style::Blue;
    bool m_windowsXp3dTabs = false;
    bool m_applied = false;
    QString m_styleName;
    LookColors m_colors = colorsFor(Look::Office2007, Office2007Style::Blue);
};

} // namespace desk
