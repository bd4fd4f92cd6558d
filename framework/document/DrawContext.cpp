/*
 * Holds what a view draws on and fits pictures onto a page.
 */
#include "framework/document/DrawContext.h"

#include <QImage>
#include <QPainter>

namespace desk {

DrawContext::DrawContext(QPainter* painter, const QRect& pageRect)
    : m_painter(painter), m_pageRect(pageRect)
{
}

void DrawContext::drawPictureFitted(const QImage& picture) const
{
    if (!m_painter || picture.isNull() || m_pageRect.isEmpty())
        return;
    // Example: a 200x100 image on a 400x400 page scales to 400x200 and is centred, leaving 100
    // pixels above and below.
    QSize fitted = picture.size().scaled(m_pageRect.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), fitted);
    target.moveCenter(m_pageRect.center());
    m_painter->drawImage(target, picture);
}

} // namespace desk
