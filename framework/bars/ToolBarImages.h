#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace desk {

// Button images cut from one bitmap strip, left to right, for user-defined toolbars.
class ToolBarImages {
public:
    explicit ToolBarImages(QSize imageSize = QSize(16, 15));

    // Reads the strip; false (and no images) when the file is missing, larger than
    // maxBytes, unreadable or narrower than one image.
    bool load(const QString& path, qint64 maxBytes);
    bool isLoaded() const { return !m_images.isEmpty(); }
    int count() const { return m_images.size(); }
    QImage image(int index) const { return m_images.value(index); }
    // The image as a button icon; null when there is no such image.
    QIcon icon(int index) const;
    QSize imageSize() const { return m_size; }

private:
    QSize m_size;
    QList<QImage> m_images;
};

} // namespace desk
