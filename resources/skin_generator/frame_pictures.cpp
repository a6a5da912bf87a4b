// The painted frame: the background picture and the two caption-button strips.
#include "caption_glyphs.h"
#include "pictures.h"
#include "skin_style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace skin {
namespace {

QImage background()
{
    const int w = 1280, h = 96;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // teal wash that fades into the fill colour below the caption
    QLinearGradient wash(0, 0, 0, h);
    wash.setColorAt(0, QColor(38, 176, 170, 150));
    wash.setColorAt(0.35, QColor(38, 176, 170, 80));
    wash.setColorAt(0.7, QColor(38, 176, 170, 18));
    wash.setColorAt(1, QColor(38, 176, 170, 0));
    p.fillRect(image.rect(), wash);
    // soft light bubbles along the caption
    const struct { qreal x, y, r; int a; } bubbles[] = {
        {210, 8, 26, 50}, {330, 40, 14, 40}, {470, 6, 34, 36}, {640, 30, 18, 44},
        {780, 2, 28, 34}, {930, 36, 12, 40}, {1060, 10, 30, 32}, {1200, 34, 16, 40},
    };
    for (const auto& b : bubbles) {
        QRadialGradient glow(QPointF(b.x, b.y), b.r);
        glow.setColorAt(0, QColor(255, 255, 255, b.a));
        glow.setColorAt(0.8, QColor(255, 255, 255, b.a / 2));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(b.x, b.y), b.r, b.r);
    }
    // a thin wave under the brand line
    QPainterPath wave;
    wave.moveTo(0, 30);
    for (int x = 0; x <= w; x += 160)
        wave.cubicTo(x + 50, 22, x + 110, 38, x + 160, 30);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);

    // no words: every window that wears this picture writes its own title beside the emblem
    drawEmblem(p, QRectF(8, 3, 19, 19));
    return image;
}

// One strip: per glyph the three looks in the given order, cells of the given widths.
QImage strip(const QList<Glyph>& glyphs, const QList<Look>& order, const QList<int>& widths)
{
    int total = 0;
    for (int i = 0; i < glyphs.size(); ++i)
        total += widths[i] * static_cast<int>(order.size());
    QImage image = canvas(total, 24);
    QPainter p(&image);
    int x = 0;
    for (int i = 0; i < glyphs.size(); ++i) {
        for (Look look : order) {
            drawCaptionButton(p, QRectF(x, 0, widths[i], 24), glyphs[i], look);
            x += widths[i];
        }
    }
    return image;
}

}  // namespace

void writeFramePictures(Writer& out)
{
    out.write(background(), QStringLiteral("bk.png"));
    // the skin library: minimize, restore, maximize, close; normal, hot, pressed
    out.write(strip({Glyph::Minimize, Glyph::Restore, Glyph::Maximize, Glyph::Close},
                    {Look::Normal, Look::Hot, Look::Pressed}, {28, 28, 28, 26}),
              QStringLiteral("system_button.png"));
    // the main window: minimize, maximize, close; normal, pressed, hover
    out.write(strip({Glyph::Minimize, Glyph::Maximize, Glyph::Close}, {Look::Normal, Look::Pressed, Look::Hot},
                    {28, 28, 26}),
              QStringLiteral("DigitNUM.png"));
}

}  // namespace skin
