/*
 * Draws an exclusive menu item's mark as a filled dot in the palette's button-text colour, centred
 * in the mark's rectangle; every other primitive goes to the base style.
 */
#include "framework/look/MenuMarkStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace desk {

MenuMarkStyle::MenuMarkStyle(QStyle* base) : QProxyStyle(base) {}

void MenuMarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != PE_IndicatorMenuCheckMark || !item || item->checkType != QStyleOptionMenuItem::Exclusive) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const int side = qMin(option->rect.width(), option->rect.height());
    // Half the shorter side, but never under 6 pixels: a 20×16 rectangle gives 8, a 10×10 one
    // gives 6.
    const int diameter = qMax(6, side / 2);
    QRect dot(0, 0, diameter, diameter);
    dot.moveCenter(option->rect.center());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(option->palette.buttonText());
    painter->drawEllipse(dot);
    painter->restore();
}

} // namespace desk
