#pragma once

#include <QObject>

namespace desk {

// Shift+F10 asks the focused widget for its context menu from the keyboard, as the Menu key
// does: on X11 the toolkit turns only the Menu key into such a request. A shortcut bound to
// Shift+F10 still takes the key first.
class ContextMenuKey : public QObject {
public:
    // Once per toolkit application; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ContextMenuKey(QObject* application);
};

} // namespace desk
