#pragma once

#include <QRect>

class QImage;
class QPainter;

namespace desk {

// What a view's draw operation draws on: nothing on screen (the window belongs to whoever
// renders into it), or a page painter while printing and previewing.
class DrawContext {
public:
    DrawContext() = default;
    DrawContext(QPainter* painter, const QRect& pageRect);

    bool isPrinting() const { return m_painter != nullptr; }
    QPainter* painter() const { return m_painter; } // null on screen
    const QRect& pageRect() const { return m_pageRect; }

    // Draws a picture centred on the page, scaled to fit and keeping its aspect ratio.
    void drawPictureFitted(const QImage& picture) const;

private:
    QPainter* m_painter = nullptr;
    QRect m_pageRect;
};

} // namespace desk
