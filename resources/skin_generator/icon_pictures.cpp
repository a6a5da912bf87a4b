// Small pictures: check boxes, expand signs, list icons and the product icon.
#include "pictures.h"
#include "skin_style.h"

#include <QPainter>
#include <functional>

namespace skin {
namespace {

// Small pictures are drawn four times larger and scaled down, for clean edges. A drawing made for
// another width (`units`) is scaled to fit.
QImage small(int w, int h, const QColor& background, const std::function<void(QPainter&)>& paint, qreal units = 0)
{
    constexpr int k = 4;
    QImage big = canvas(w * k, h * k, background);
    {
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        // With units 0, the drawing is in picture pixels and the scale is just k. Otherwise units
        // is the drawing's own width. For example, productIcon(16) draws 48 units, so the scale is
        // 4 * 16 / 48 ≈ 1.33 and the drawing fills the 64-unit-wide big canvas.
        const qreal scale = units > 0 ? k * w / units : k;
        p.scale(scale, scale);
        paint(p);
    }
    // The target size counts device pixels, which is w × h times the picture scale. Setting the
    // ratio on the result makes it measure w × h picture pixels again.
    QImage out = big.scaled(QSize(w, h) * pictureScale(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(pictureScale());
    return out;
}

enum class Check { Off, On, Partly };

// The background is white because the box is saved as a flat BMP. Off and Partly share the light
// face. On gets a teal face and a white tick, and Partly gets a filled accent square.
QImage checkBox(Check state)
{
    return small(15, 15, Qt::white, [state](QPainter& p) {
        const QRectF box(1, 1, 13, 13);
        if (state == Check::On)
            drawFace(p, box, 2.5, QColor(36, 172, 170), kTealDark, kOutline);
        else
            drawFace(p, box, 2.5, Qt::white, QColor(232, 246, 246), QColor(0, 128, 140));
        if (state == Check::On) {
            p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(4, 7.6), QPointF(6.4, 10), QPointF(11, 4.8)}));
        } else if (state == Check::Partly) {
            p.setPen(Qt::NoPen);
            p.setBrush(kAccent);
            p.drawRoundedRect(QRectF(4, 4, 7, 7), 1.2, 1.2);
        }
    });
}

QImage expandSign(bool expanded)
{
    // The background is transparent because the sign is saved as a PNG. The triangle points down
    // when expanded and right when collapsed.
    return small(9, 11, Qt::transparent, [expanded](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(expanded ? kTealDark : QColor(0, 150, 156));
        const QPolygonF down({QPointF(0.5, 3), QPointF(8.5, 3), QPointF(4.5, 8.5)});
        const QPolygonF right({QPointF(2, 1.5), QPointF(7.5, 5.5), QPointF(2, 9.5)});
        p.drawPolygon(expanded ? down : right);
    });
}

// A closed envelope is a rounded rectangle with a V from its top corners to just below its centre.
// An open one draws a flap rising 1.5 above r, then a white sheet. The front is drawn last: its
// top edge goes from 4 below r's top at the sides to 9 below at the centre, so it covers the lower
// part of the sheet (top + 1 to top + 7).
void drawEnvelope(QPainter& p, const QRectF& r, const QColor& paper, const QColor& ink, bool open)
{
    p.setPen(QPen(ink, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(paper);
    if (open) {
        const QPolygonF flap({r.topLeft() + QPointF(0, 4), QPointF(r.center().x(), r.top() - 1.5),
                              r.topRight() + QPointF(0, 4)});
        p.drawPolygon(flap);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(r.left() + 2.5, r.top() + 1, r.width() - 5, 6));
        p.setBrush(paper);
        p.drawPolygon(QPolygonF({r.topLeft() + QPointF(0, 4), r.bottomLeft(), r.bottomRight(), r.topRight() + QPointF(0, 4),
                                 QPointF(r.center().x(), r.top() + 9)}));
        return;
    }
    p.drawRoundedRect(r, 1.2, 1.2);
    p.drawPolyline(QPolygonF({r.topLeft() + QPointF(0.5, 0.5), QPointF(r.center().x(), r.center().y() + 1),
                              r.topRight() + QPointF(-0.5, 0.5)}));
}

QImage newMessage()
{
    return small(16, 16, Qt::white, [](QPainter& p) {
        // The white canvas suits the JPG this is saved as. The white one-pixel ring separates the
        // red dot from the envelope behind it.
        drawEnvelope(p, QRectF(1, 4, 13, 9.5), QColor(255, 236, 170), QColor(204, 120, 20), false);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(QColor(232, 64, 64));
        p.drawEllipse(QPointF(12.5, 4), 3, 3);
    });
}

QImage readMessage()
{
    return small(16, 16, Qt::transparent, [](QPainter& p) {
        drawEnvelope(p, QRectF(1.5, 5, 13, 9.5), QColor(226, 242, 242), QColor(90, 140, 150), true);
    });
}

QImage attachment()
{
    return small(14, 16, Qt::transparent, [](QPainter& p) {
        QPainterPath clip;
        clip.moveTo(9, 5);
        clip.lineTo(9, 11.5);
        // The clip is one open path of three vertical runs joined by half-circle arcs. Each arc's
        // rectangle is as wide as the gap between the runs it joins: this one joins x 9 to x 5,
        // the next joins 5 to 11.5, and the last joins 11.5 to 2.5.
        clip.arcTo(QRectF(5, 9.5, 4, 4), 0, -180);
        clip.lineTo(5, 3.5);
        clip.arcTo(QRectF(5, 1, 6.5, 5), 180, -180);
        clip.lineTo(11.5, 12);
        clip.arcTo(QRectF(2.5, 7.5, 9, 7.5), 0, -180);
        clip.lineTo(2.5, 5);
        p.setPen(QPen(QColor(0, 110, 128), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(clip);
    });
}

}  // namespace

QImage productIcon(int size)
{
    // The drawing is always in a 48-unit box, passed as units, so every size is the same picture
    // scaled.
    return small(size, size, Qt::transparent, [](QPainter& p) {
        QLinearGradient g(0, 0, 48, 48);
        g.setColorAt(0, QColor(72, 204, 190));
        g.setColorAt(1, QColor(0, 104, 122));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(2, 2, 44, 44), 10, 10);
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawEllipse(QRectF(-6, -20, 44, 40));
        drawEmblem(p, QRectF(8, 8, 32, 32));
    }, 48);
}

// save picks the stored format from each name's suffix. The .bmp and .jpg pictures here are drawn
// on opaque backgrounds, and the .png ones on transparent ones.
void writeIconPictures(Writer& out)
{
    out.write(checkBox(Check::Off), QStringLiteral("checkbox_hot.bmp"));
    out.write(checkBox(Check::On), QStringLiteral("checkbox_hot_select.bmp"));
    out.write(checkBox(Check::Partly), QStringLiteral("indeterminate.bmp"));
    out.write(expandSign(true), QStringLiteral("expand.png"));
    out.write(expandSign(false), QStringLiteral("unexpand.png"));
    out.write(newMessage(), QStringLiteral("msg_new.jpg"));
    out.write(readMessage(), QStringLiteral("msg_old.png"));
    out.write(attachment(), QStringLiteral("attach.png"));
    out.write(productIcon(48), QStringLiteral("icon.png"));
}

}  // namespace skin
