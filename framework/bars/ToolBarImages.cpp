/*
 * Cuts a horizontal image strip into equal tiles of a fixed size and hands them out by index as
 * images or icons.
 */
#include "framework/bars/ToolBarImages.h"

#include <QFileInfo>
#include <QPixmap>

namespace desk {

ToolBarImages::ToolBarImages(QSize imageSize)
    : m_size(imageSize)
{
}

bool ToolBarImages::load(const QString& path, qint64 maxBytes)
{
    // Cleared first, so a failed load leaves no images from an earlier one.
    m_images.clear();
    const QFileInfo file(path);
    // The size limit is checked before reading, so an oversized file is never decoded.
    if (!file.isFile() || file.size() > maxBytes)
        return false;
    QImage strip;
    if (!strip.load(path) || strip.width() < m_size.width() || strip.height() < m_size.height())
        return false;
    // Example: a 50-pixel strip with 16-pixel tiles gives tiles at x 0, 16 and 32; the last 2
    // pixels are dropped.
    for (int x = 0; x + m_size.width() <= strip.width(); x += m_size.width())
        m_images << strip.copy(x, 0, m_size.width(), m_size.height());
    return true;
}

QIcon ToolBarImages::icon(int index) const
{
    return index >= 0 && index < m_images.size() ? QIcon(QPixmap::fromImage(m_images[index])) : QIcon();
}

} // namespace desk
