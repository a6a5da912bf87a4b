/*
 * Shared helpers for every skin picture: a file-wide picture scale, the UI font, rounded gradient
 * faces, the emblem, and save. canvas reads the scale when it creates each image, so
 * setPictureScale must come before a picture is drawn. Drawing code works in picture pixels, and
 * the device pixel ratio maps them onto the larger image. save chooses the stored pixel format and
 * quality from the file name's suffix.
 */
#include "skin_style.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace skin {

QFont uiFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

namespace {
// Starts at 1. It changes only through setPictureScale and is read by canvas and pictureScale.
int scale = 1;
}  // namespace

void setPictureScale(int pictureScale)
{
    scale = pictureScale;
}

int pictureScale()
{
    return scale;
}

QImage canvas(int w, int h, const QColor& background)
{
    // The pixel size is multiplied by scale and the device pixel ratio divides it back, so drawing
    // coordinates stay the same at both scales. For example, canvas(72, 26) at scale 2 is 144 by
    // 52 pixels.
    QImage image(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(background);
    return image;
}

QPainterPath roundedRect(const QRectF& r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

void drawFace(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom, const QColor& border)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(border, 1));
    p.setBrush(g);
    // The half-pixel inset keeps the one-pixel pen inside r instead of straddling its edge.
    p.drawPath(roundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius));
}

// A little sprout in a round badge: the product's mark.
void drawEmblem(QPainter& p, const QRectF& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(72, 200, 188));
    g.setColorAt(1, kTealDark);
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(g);
    p.drawEllipse(r);
    // s scales a sprout laid out for a 20-unit badge. For the 32-unit emblem in productIcon, s is
    // 1.6, and for the 19-unit one in the frame background it is 0.95.
    const qreal s = r.width() / 20.0;
    const QPointF base(r.center().x(), r.bottom() - 4 * s);
    p.setPen(QPen(Qt::white, 1.4 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(base, base - QPointF(0, 8 * s));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath left;
    left.moveTo(base - QPointF(0, 6 * s));
    left.cubicTo(base + QPointF(-7 * s, -7 * s), base + QPointF(-7 * s, -12 * s), base + QPointF(-1 * s, -11 * s));
    left.closeSubpath();
    p.drawPath(left);
    QPainterPath right;
    right.moveTo(base - QPointF(0, 8 * s));
    right.cubicTo(base + QPointF(5 * s, -9 * s), base + QPointF(8 * s, -14 * s), base + QPointF(2 * s, -14 * s));
    right.closeSubpath();
    p.drawPath(right);
    p.restore();
}

bool save(const QImage& image, const QString& directory, const QString& name)
{
    const QString path = QDir(directory).filePath(name);
    // BMP and JPG carry no alpha: store them flat.
    const bool flat = !name.endsWith(QLatin1String(".png"));
    // PNG keeps straight, non-premultiplied alpha. BMP and JPG are flattened to RGB32, and JPG is
    // saved at quality 100 while the other formats use the writer's default.
    const QImage out = flat ? image.convertToFormat(QImage::Format_RGB32) : image.convertToFormat(QImage::Format_ARGB32);
    return out.save(path, nullptr, name.endsWith(QLatin1String(".jpg")) ? 100 : -1);
}

}  // namespace skin
