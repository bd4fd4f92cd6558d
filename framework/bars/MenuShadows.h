#pragma once

#include <QObject>

namespace desk {

// Drop shadows under popup menus that need no compositing manager: while they are on,
// every menu grows by the shadow's width on its right and bottom and paints there what
// lay beneath it, darkened. Process-wide, like the menus' animation effect.
class MenuShadows : public QObject {
    Q_OBJECT
public:
    static constexpr int shadowWidth = 4;

    static void setEnabled(bool on);
    static bool isEnabled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MenuShadows();
    static MenuShadows& instance();
};

} // namespace desk
