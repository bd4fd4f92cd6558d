#pragma once

#include <QIconEngine>
#include <QPixmap>

#include <vector>

namespace desk {

// An icon made of images of several sizes, each image file read only when an image of about
// its size is first wanted (the toolkit's own icons read every file as it is added).
class FileIconEngine : public QIconEngine {
public:
    struct Image {
        QString file; // empty for an image given in memory
        QSize size;
        QPixmap pixmap;
    };
    // An image file, its size read from the file's header.
    static Image imageFile(const QString& fileName);

    explicit FileIconEngine(std::vector<Image> images = {});

    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    // The smallest image at least as large as asked for, else the largest; null without any.
    Image* bestFor(const QSize& size);

    std::vector<Image> m_images;
};

} // namespace desk
