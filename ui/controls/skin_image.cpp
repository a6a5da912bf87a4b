/*
 * Loads skin pictures and converts them to the formats the painting code expects. loadSkinImage
 * first tries the @2x file next to the path on a high-density screen and otherwise reads the plain
 * file. Then it sorts by alpha: opaque pictures become RGB32, and pictures with alpha are either
 * premultiplied with truncating division or kept as ARGB32. skinImageSize and skinSourceRect
 * convert between window pixels and a picture's own pixels through its device pixel ratio, and
 * deviceCanvas makes a scratch image at a screen's density.
 */
#include "skin_image.h"

#include <QGuiApplication>
#include <QImageReader>

QImage premultiplySkinImage(const QImage& image)
{
    // Qt's own conversion rounds; the skins are made for truncating division.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // Pixels with alpha 255 are skipped, since value * 255 / 255 leaves them unchanged. Example:
    // red 201 at alpha 128 gives 25728 / 255 = 100.9, stored as 100 where rounding would give 101.
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = row[x];
            const int a = qAlpha(p);
            if (a < 255)
                row[x] = qRgba(qRed(p) * a / 255, qGreen(p) * a / 255, qBlue(p) * a / 255, a);
        }
    }
    // The bytes are already premultiplied, so only the format tag changes; convertToFormat here
    // would premultiply a second time.
    out.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return out;
}

namespace {

QImage readDense(const QString& path)
{
    if (!qGuiApp || qGuiApp->devicePixelRatio() <= 1.0)
        return {};
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    // A dot at or before the last slash belongs to a directory name. With no dot at all, -1 is
    // never past the slash index either.
    if (dot <= int(path.lastIndexOf(QLatin1Char('/'))))
        return {};
    QImageReader reader(QString(path).insert(dot, QStringLiteral("@2x")));
    // With auto-transform off, the pixels stay as stored and no orientation tag in the file
    // rotates them.
    reader.setAutoTransform(false);
    QImage image = reader.read();
    image.setDevicePixelRatio(2.0);
    return image;
}

}  // namespace

QImage loadSkinImage(const QString& path, bool premultiply)
{
    QImage image = readDense(path);
    if (image.isNull()) {
        QImageReader reader(path);
        reader.setAutoTransform(false);
        image = reader.read();
    }
    if (image.isNull())
        return {};
    QImage out = !image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32)
                 : premultiply             ? premultiplySkinImage(image)
                                           : image.convertToFormat(QImage::Format_ARGB32);
    // the conversions do not all keep the density
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

QSize skinImageSize(const QImage& image)
{
    return image.deviceIndependentSize().toSize();
}

QRect skinSourceRect(const QImage& image, const QRect& rect)
{
    const qreal ratio = image.devicePixelRatio();
    // A ratio of exactly 1 returns the rectangle as given. Otherwise every value is scaled:
    // (10,5,20,8) in a @2x picture becomes (20,10,40,16).
    if (ratio == 1.0)
        return rect;
    return QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio).toRect();
}

QImage deviceCanvas(QSize size, qreal devicePixelRatio)
{
    // Ratios below 1 are raised to 1, so the canvas is never smaller than its window size; 100x40
    // at ratio 1.5 gives a 150x60 image.
    const qreal ratio = qMax<qreal>(1.0, devicePixelRatio);
    QImage canvas((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    return canvas;
}
