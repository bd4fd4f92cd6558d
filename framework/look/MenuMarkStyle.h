#pragma once

#include <QProxyStyle>

namespace desk {

// The looks' style: the toolkit style underneath, with the mark of a menu item that belongs
// to a group of exclusive choices drawn as a radio mark (a dot) rather than a tick. With the
// looks' style sheet in place, the toolkit draws every menu mark as a tick otherwise.
class MenuMarkStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit MenuMarkStyle(QStyle* base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace desk
