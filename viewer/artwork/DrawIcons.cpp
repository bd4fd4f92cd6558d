// Draws the program's icons at the sizes and colour depths the program ships them in.
// Runs at build time (offscreen); writes <id>-<size>.png into the folder it is given.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <climits>
#include <cstdio>
#include <vector>

namespace {

// The three faces and the outline of the cube that stands for a shaded model.
struct CubeColours {
    QColor top;
    QColor left;
    QColor right;
    QColor edge;
};

// Draws an isometric cube as a hexagon around centre split into three rhombi that all meet at
// centre; dx and dy are radius times cos 30° and sin 30°, so the six outer corners lie on a circle
// of that radius.
void drawCube(QPainter& painter, QPointF centre, qreal radius, const CubeColours& colours)
{
    const qreal dx = radius * 0.866;
    const qreal dy = radius * 0.5;
    const QPointF top(centre.x(), centre.y() - radius);
    const QPointF upperLeft(centre.x() - dx, centre.y() - dy);
    const QPointF upperRight(centre.x() + dx, centre.y() - dy);
    const QPointF lowerLeft(centre.x() - dx, centre.y() + dy);
    const QPointF lowerRight(centre.x() + dx, centre.y() + dy);
    const QPointF bottom(centre.x(), centre.y() + radius);

    // At least one pixel wide, else a tenth of the radius: the program icon's cube has radius 4.8
    // at 16 pixels (pen 1) and 76.8 at 256 (pen about 7.7).
    QPen pen(colours.edge, qMax<qreal>(1.0, radius / 10.0));
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(colours.top);
    painter.drawPolygon(QPolygonF({top, upperRight, centre, upperLeft}));
    painter.setBrush(colours.left);
    painter.drawPolygon(QPolygonF({upperLeft, centre, bottom, lowerLeft}));
    painter.setBrush(colours.right);
    painter.drawPolygon(QPolygonF({centre, upperRight, lowerRight, bottom}));
}

QImage blankImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Program icon: a grey cube with dark edges on a dark tile, as the viewer draws models,
// with an orange orbit around it for the turning camera.
QImage programIcon(int size)
{
    QImage image = blankImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const qreal margin = s / 16.0;
    QLinearGradient tile(0, 0, 0, s);
    tile.setColorAt(0, QColor(0x3a, 0x46, 0x55));
    tile.setColorAt(1, QColor(0x12, 0x17, 0x1e));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(margin, margin, s - 2 * margin, s - 2 * margin), s / 6, s / 6);

    // The orbit's far half passes behind the cube, its near half in front of it.
    const QRectF orbit(s * 0.12, s * 0.40, s * 0.76, s * 0.30);
    const QPen orbitPen(QColor(0xf3, 0x9c, 0x34), s / 28.0, Qt::SolidLine, Qt::RoundCap);
    // At 16 pixels the orbit is left out and only the tile and cube are drawn.
    const bool withOrbit = size >= 32;
    if (withOrbit) {
        painter.setPen(orbitPen);
        painter.setBrush(Qt::NoBrush);
        // Qt measures arc angles in sixteenths of a degree counter-clockwise from three o'clock,
        // so 0 to 180° is the upper half, drawn before the cube so the cube covers it.
        painter.drawArc(orbit, 0, 180 * 16);
    }
    drawCube(painter, QPointF(s / 2, s / 2 + s / 40), s * 0.3,
             {QColor(0xe4, 0xe8, 0xec), QColor(0xa4, 0xad, 0xb6), QColor(0x74, 0x7f, 0x8a),
              QColor(0x1b, 0x1f, 0x24)});
    if (withOrbit) {
        painter.setPen(orbitPen);
        painter.setBrush(Qt::NoBrush);
        // The lower half, 180° to 360°, is drawn last so it crosses in front of the cube.
        painter.drawArc(orbit, 180 * 16, 180 * 16);
    }
    return image;
}

// id becomes the file name's first part, so it must equal the matching document type id in
// MirocleIds for installIcons to find the file.
struct DocumentType {
    int id;
    const char* label;
    QColor colour;
};

// A page with a folded corner, a cube tinted with the type's colour and a band with its name.
QImage documentIcon(const DocumentType& type, int size)
{
    QImage image = blankImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal s = size;
    const qreal left = s * 0.14;
    const qreal right = s * 0.86;
    const qreal topEdge = s * 0.04;
    const qreal bottomEdge = s * 0.96;
    const qreal fold = s * 0.22;

    QPainterPath page;
    page.moveTo(left, topEdge);
    page.lineTo(right - fold, topEdge);
    page.lineTo(right, topEdge + fold);
    page.lineTo(right, bottomEdge);
    page.lineTo(left, bottomEdge);
    page.closeSubpath();
    painter.setPen(QPen(QColor(0x7b, 0x84, 0x8e), qMax<qreal>(1.0, s / 48.0)));
    painter.setBrush(QColor(0xfa, 0xfb, 0xfc));
    painter.drawPath(page);

    painter.setBrush(QColor(0xd6, 0xdb, 0xe0));
    painter.drawPolygon(QPolygonF({QPointF(right - fold, topEdge), QPointF(right - fold, topEdge + fold),
                                   QPointF(right, topEdge + fold)}));

    const QColor tint = type.colour;
    // The type colour tints the cube: lighter top, slightly lighter left, darker right, so the
    // type is told by colour at 16 pixels, where no label is drawn.
    drawCube(painter, QPointF(s / 2, s * 0.40), s * 0.2,
             {tint.lighter(170), tint.lighter(120), tint.darker(115), QColor(0x25, 0x29, 0x2e)});

    const QRectF band(left, s * 0.68, right - left, s * 0.24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRect(band);
    // Labels need at least 32 pixels; smaller icons show only the tinted band.
    if (size >= 32) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        // Labels longer than three characters get a smaller font: at 256 the band is 61.44 high,
        // so "STEP" gets 38 pixels and "DXF" 44.
        font.setPixelSize(qRound(band.height() * (qstrlen(type.label) > 3 ? 0.62 : 0.72)));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(band, Qt::AlignCenter, QString::fromLatin1(type.label));
    }
    return image;
}

// The output pane: a small window with a title bar and prompt lines; the high-colour
// variant shades its title bar.
QImage outputIcon(int size, bool highColour)
{
    QImage image = blankImage(size);
    QPainter painter(&image);
    const qreal s = size;
    const qreal unit = s / 16.0;
    painter.setPen(QPen(QColor(0, 0, 0x80), unit));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(unit * 1.5, unit * 2.5, s - unit * 3, s - unit * 5));
    const QRectF titleBar(unit * 1.5, unit * 2.5, s - unit * 3, unit * 3);
    if (highColour) {
        QLinearGradient shade(titleBar.topLeft(), titleBar.topRight());
        shade.setColorAt(0, QColor(0x10, 0x24, 0x8c));
        shade.setColorAt(1, QColor(0x5a, 0x8c, 0xdc));
        painter.fillRect(titleBar, shade);
    } else {
        painter.fillRect(titleBar, QColor(0, 0, 0x80));
    }
    painter.setPen(Qt::NoPen);
    for (int line = 0; line < 3; ++line) {
        const qreal y = unit * (7 + line * 2.5);
        painter.fillRect(QRectF(unit * 3, y, unit * 2, unit), QColor(0, 0x80, 0));
        painter.fillRect(QRectF(unit * 6, y, unit * (line == 2 ? 3 : 7), unit), QColor(0x80, 0x80, 0x80));
    }
    return image;
}

// Reduces an icon to a palette whose entry 0 is transparent; each pixel takes the nearest
// opaque entry, so shallow icons look drawn, not dithered.
QImage toPalette(const QImage& source, const std::vector<QRgb>& opaqueColours)
{
    // Converted to straight ARGB so colour channels are not premultiplied when compared with the
    // palette.
    QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    QImage result(argb.size(), QImage::Format_Indexed8);
    // Entry 0 is fully transparent; the opaque palette follows from entry 1, so 15 colours make a
    // 16-entry table and 255 a 256-entry one, the most Indexed8 holds.
    QList<QRgb> table{qRgba(0, 0, 0, 0)};
    for (QRgb colour : opaqueColours)
        table.append(colour);
    result.setColorTable(table);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            int best = 0;
            // Pixels under half alpha stay transparent; others go to the opaque entry with the
            // smallest squared RGB distance.
            if (qAlpha(pixel) >= 128) {
                int bestDistance = INT_MAX;
                for (int i = 1; i < table.size(); ++i) {
                    const int dr = qRed(pixel) - qRed(table[i]);
                    const int dg = qGreen(pixel) - qGreen(table[i]);
                    const int db = qBlue(pixel) - qBlue(table[i]);
                    const int distance = dr * dr + dg * dg + db * db;
                    // Strict comparison keeps the first of equally near entries. E.g. grey 0x90 is
                    // 768 from 0x80 grey and 6912 from silver 0xc0, so it maps to grey.
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = i;
                    }
                }
            }
            result.setPixel(x, y, best);
        }
    }
    return result;
}

// Fifteen of the classic sixteen colours (olive gives way to transparency).
std::vector<QRgb> sixteenColourPalette()
{
    return {qRgb(0, 0, 0),       qRgb(0x80, 0, 0),    qRgb(0, 0x80, 0),    qRgb(0, 0, 0x80),
            qRgb(0x80, 0, 0x80), qRgb(0, 0x80, 0x80), qRgb(0xc0, 0xc0, 0xc0), qRgb(0x80, 0x80, 0x80),
            qRgb(0xff, 0, 0),    qRgb(0, 0xff, 0),    qRgb(0xff, 0xff, 0), qRgb(0, 0, 0xff),
            qRgb(0xff, 0, 0xff), qRgb(0, 0xff, 0xff), qRgb(0xff, 0xff, 0xff)};
}

// A 6x6x6 colour cube and a grey ramp: 255 opaque entries.
std::vector<QRgb> twoHundredFiftySixColourPalette()
{
    std::vector<QRgb> colours;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                colours.push_back(qRgb(r * 51, g * 51, b * 51));
    // Greys 6, 12, ... 234 (39 of them) fill the list up to 255 entries.
    for (int grey = 1; colours.size() < 255; ++grey)
        colours.push_back(qRgb(grey * 6, grey * 6, grey * 6));
    return colours;
}

bool save(const QImage& image, const QDir& folder, int id, int size)
{
    const QString path = folder.filePath(QStringLiteral("%1-%2.png").arg(id).arg(size));
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Set before the application object exists, since the platform plugin is chosen when it is
    // constructed; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath on "." creates the given folder and any missing parents; an existing folder passes.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    const int fullSizes[] = {256, 48, 32, 16};
    // Same ids and order as MirocleIds::DocumentTypes, e.g. 312 is StepType and 130 is DxfType.
    const DocumentType types[] = {
        {312, "STEP", QColor(0x2f, 0x7b, 0xd8)}, {313, "IGES", QColor(0x1f, 0x9e, 0x89)},
        {311, "FBX", QColor(0x7a, 0x4f, 0xc9)},  {130, "DXF", QColor(0xd9, 0x53, 0x4f)},
        {310, "STL", QColor(0xe0, 0x8a, 0x1e)},  {307, "3DS", QColor(0x3a, 0xa3, 0x4a)},
        {309, "OBJ", QColor(0x8a, 0x6d, 0x3b)},  {314, "MD2", QColor(0xc2, 0x41, 0x8f)},
        {315, "MDL", QColor(0x5b, 0x6b, 0x7a)},  {316, "X", QColor(0x2a, 0xa0, 0xc9)},
    };

    // Failures are collected with &=, so every icon is still attempted after one write fails and
    // the exit code reports any failure.
    bool ok = true;
    for (int size : fullSizes) {
        ok &= save(programIcon(size), folder, 128, size);
        for (const DocumentType& type : types)
            ok &= save(documentIcon(type, size), folder, type.id, size);
    }
    const std::vector<QRgb> sixteen = sixteenColourPalette();
    ok &= save(toPalette(outputIcon(32, false), sixteen), folder, 165, 32);
    ok &= save(toPalette(outputIcon(16, false), sixteen), folder, 165, 16);
    ok &= save(toPalette(outputIcon(32, false), sixteen), folder, 166, 32);
    // Only the 16-pixel high-colour icon uses the shaded title bar and the 256-entry palette; its
    // 32-pixel version is the plain drawing in sixteen colours.
    ok &= save(toPalette(outputIcon(16, true), twoHundredFiftySixColourPalette()), folder, 166, 16);
    return ok ? 0 : 1;
}
