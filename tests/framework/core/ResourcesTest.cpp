#include "FrameworkTestSupport.h"

#include "framework/core/Resources.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

constexpr int IconId = 901;

// The colour in the middle of a drawn image, or an invalid colour for no image.
QColor middleOf(const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return QColor();
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fwtest::ensureQtApplication();
        desk::Resources::instance().clear();
        ASSERT_TRUE(m_folder.isValid());
    }

    void TearDown() override { desk::Resources::instance().clear(); }

    QString writeImage(int side, Qt::GlobalColor colour)
    {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = m_folder.filePath(QStringLiteral("icon-%1.png").arg(side));
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QTemporaryDir m_folder;
};

TEST_F(ResourcesTest, AnIconDrawsTheBestOfItsImageFilesAndReadsEachOnlyWhenItIsWanted)
{
    desk::Resources& resources = desk::Resources::instance();
    resources.addIconImage(IconId, writeImage(16, Qt::red));
    resources.addIconImage(IconId, writeImage(32, Qt::green));
    resources.addIconImage(IconId, writeImage(48, Qt::blue));
    const QString large = writeImage(256, Qt::yellow);
    resources.addIconImage(IconId, large);
    // Never drawn at its size so far, so not read yet: gone, it draws nothing.
    ASSERT_TRUE(QFile::remove(large));

    const QIcon icon = resources.icon(IconId);
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {256, 256}}));
    struct Case {
        int asked;
        int drawn;
        QColor colour;
    };
    const Case cases[] = {
        {16, 16, Qt::red},
        {32, 32, Qt::green},
        {24, 24, Qt::green}, // the next larger image, scaled down
        {40, 40, Qt::blue},
        {8, 8, Qt::red},
        {200, 0, QColor()}, // the file that is gone
    };
    for (const Case& item : cases) {
        const QPixmap drawn = icon.pixmap(QSize(item.asked, item.asked), 1.0);
        EXPECT_EQ(drawn.width(), item.drawn) << item.asked;
        EXPECT_EQ(middleOf(drawn), item.colour) << item.asked;
    }
    // Disabled images are made from the normal ones by the style.
    EXPECT_NE(middleOf(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled)), QColor(Qt::red));
}

} // namespace
