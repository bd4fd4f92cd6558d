#pragma once

#include <QString>

#include <vector>

namespace desk {

// One entry of a menu resource: a command item, a popup with items of its own, or a separator.
// Texts keep their "&" mnemonics; an accelerator text follows a tab ("&Open...\tCtrl+O").
struct MenuItem {
    enum Kind { Command, Popup, Separator };

    Kind kind = Separator;
    QString text;
    int commandId = 0;
    bool grayed = false;
    std::vector<MenuItem> items;

    static MenuItem command(const QString& text, int id, bool grayed = false);
    static MenuItem popup(const QString& text, std::vector<MenuItem> items);
    static MenuItem separator();
};

using MenuResource = std::vector<MenuItem>; // the top-level popups of a menu bar

} // namespace desk
