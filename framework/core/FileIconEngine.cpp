/*
 * Serves icon pixmaps from a list of images of known sizes, loading each file's pixmap only when
 * it is needed. addFile and addPixmap append images. bestFor picks the image for a requested size,
 * and actualSize fits that image inside the request. pixmap loads and scales the chosen image and,
 * for modes other than Normal, restyles it. clone copies the list, including any pixmaps already
 * loaded.
 */
#include "framework/core/FileIconEngine.h"

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace desk {

FileIconEngine::Image FileIconEngine::imageFile(const QString& fileName)
{
    // The header tells the size without decoding the image.
    return {fileName, QImageReader(fileName).size(), QPixmap()};
}

FileIconEngine::FileIconEngine(std::vector<Image> images)
    : m_images(std::move(images))
{
}

void FileIconEngine::addFile(const QString& fileName, const QSize& size, QIcon::Mode, QIcon::State)
{
    // A valid size from the caller overrides the header's size. An image whose size stays unknown,
    // such as an unreadable file given without a size, is not added.
    Image image = imageFile(fileName);
    if (size.isValid())
        image.size = size;
    if (image.size.isValid())
        m_images.push_back(image);
}

void FileIconEngine::addPixmap(const QPixmap& pixmap, QIcon::Mode, QIcon::State)
{
    // Null pixmaps are ignored, and images given in memory keep an empty file name.
    if (!pixmap.isNull())
        m_images.push_back({QString(), pixmap.size(), pixmap});
}

FileIconEngine::Image* FileIconEngine::bestFor(const QSize& size)
{
    Image* best = nullptr;
    // Areas are computed in 64 bits, so large sizes cannot overflow int.
    const auto area = [](const QSize& s) { return qint64(s.width()) * s.height(); };
    for (Image& image : m_images) {
        const bool largeEnough = image.size.width() >= size.width() && image.size.height() >= size.height();
        const bool bestLargeEnough = best && best->size.width() >= size.width() && best->size.height() >= size.height();
        // An image replaces the current pick in three cases: it is the first one; it is large
        // enough and the pick is not, or it is smaller than a large-enough pick; or neither is
        // large enough and it is bigger. For images of 16x16, 32x32 and 48x48 and a request of
        // 24x24, 16 is taken first, 32 replaces it and 48 does not, giving 32.
        if (!best || (largeEnough && (!bestLargeEnough || area(image.size) < area(best->size)))
            || (!largeEnough && !bestLargeEnough && area(image.size) > area(best->size)))
            best = &image;
    }
    return best;
}

QSize FileIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    const Image* image = bestFor(size);
    if (!image)
        return QSize();
    const QSize available = image->size;
    // An image no larger than the request keeps its size; a bigger one shrinks to fit with its
    // aspect kept. A 48x32 image asked for at 24x24 gives 24x16.
    return available.width() <= size.width() && available.height() <= size.height()
               ? available
               : available.scaled(size, Qt::KeepAspectRatio);
}

QPixmap FileIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    Image* image = bestFor(size);
    if (!image)
        return QPixmap();
    // The file is read on first need and cached in the image. A file that fails to load leaves a
    // null pixmap, and loading is tried again on the next call.
    if (image->pixmap.isNull())
        image->pixmap = QPixmap(image->file);
    QPixmap shown = image->pixmap;
    const QSize fitting = actualSize(size, mode, state);
    // The pixmap is scaled to the size actualSize reports, so the pixmap returned matches the size
    // the icon claims.
    if (!shown.isNull() && shown.size() != fitting)
        shown = shown.scaled(fitting, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Disabled and selected images are made from the normal one, as the style makes them.
    if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QStyleOption option;
        option.palette = QApplication::palette();
        // generatedIconPixmap needs the widgets style, which is why a plain QCoreApplication skips
        // this step.
        shown = QApplication::style()->generatedIconPixmap(mode, shown, &option);
    }
    return shown;
}

void FileIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    // The request is in device pixels, so a 16x16 rect on a display with ratio 2 asks for a 32x32
    // pixmap.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
}

QList<QSize> FileIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    // Sizes are listed whatever the mode and state, duplicates included.
    for (const Image& image : m_images)
        sizes.append(image.size);
    return sizes;
}

// The engine is null only when it has no images at all, whether loaded or not.
bool FileIconEngine::isNull() { return m_images.empty(); }

// The images are copied with their pixmaps; QPixmap copies share their data.
QIconEngine* FileIconEngine::clone() const { return new FileIconEngine(*this); }

QString FileIconEngine::key() const { return QStringLiteral("desk.FileIconEngine"); }

} // namespace desk
