#pragma once

#include <QIcon>
#include <QRect>
#include <QString>

#include <vector>

namespace desk {

// One control of a dialog template; positions and sizes are in dialog units
// (a quarter of the font's average character width, an eighth of its height).
struct DialogControl {
    enum Kind { StaticText, StaticIcon, PushButton, DefaultPushButton, LinkLabel };

    Kind kind = StaticText;
    int id = -1;                // -1 for controls nobody addresses
    QString text;               // link labels: the whole text is one link
    QIcon icon;                 // static icons
    QRect rect;
    bool tabStop = false;
};

// A dialog described by data: caption, font, size and controls in tab order.
// Programs register their templates by number, as they do their other resources.
struct DialogTemplate {
    QString caption;
    QSize size;                 // dialog units
    QString fontFamily;         // "MS Shell Dlg" (or empty): the framework's regular font
    int pointSize = 0;
    bool closeBox = true;
    std::vector<DialogControl> controls;

    static void registerTemplate(int id, DialogTemplate dialog);
    // Null when no template has the id.
    static const DialogTemplate* find(int id);
};

} // namespace desk
