/*
 * Draws the four caption-button glyphs, either over a gradient face (drawCaptionButton) or on a
 * solid tile (drawCaptionTile). Both functions choose a face colour and an ink from the glyph and
 * the look, with the close glyph taking its own red tones when hot or pressed. They then hand the
 * cell to drawGlyph, which strokes the symbol around the cell's centre. Each public function saves
 * and restores the painter, so one painter can draw many cells in turn.
 */
#include "caption_glyphs.h"

#include "skin_style.h"

#include <QPainter>

namespace skin {
namespace {

// The shapes are fixed offsets of about 5 pixels from the centre, so they keep their size whatever
// the cell's width.
void drawGlyph(QPainter& p, const QRectF& cell, Glyph glyph, const QColor& colour)
{
    const QPointF c = cell.center();
    QPen pen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Minimize:
        p.drawLine(QPointF(c.x() - 5, c.y() + 3.5), QPointF(c.x() + 5, c.y() + 3.5));
        break;
    case Glyph::Maximize:
        p.drawRect(QRectF(c.x() - 5, c.y() - 4.5, 10, 9));
        p.drawLine(QPointF(c.x() - 5, c.y() - 3.5), QPointF(c.x() + 5, c.y() - 3.5));
        break;
    case Glyph::Restore:
        p.drawRect(QRectF(c.x() - 5, c.y() - 2, 8, 7));
        p.drawPolyline(QPolygonF({QPointF(c.x() - 2.5, c.y() - 2), QPointF(c.x() - 2.5, c.y() - 5),
                                  QPointF(c.x() + 5.5, c.y() - 5), QPointF(c.x() + 5.5, c.y() + 2),
                                  QPointF(c.x() + 3, c.y() + 2)}));
        break;
    case Glyph::Close:
        // Only the close cross gets a thicker pen. setPen is called again because the painter
        // keeps its own copy of the earlier pen.
        pen.setWidthF(1.9);
        p.setPen(pen);
        p.drawLine(QPointF(c.x() - 4.5, c.y() - 4.5), QPointF(c.x() + 4.5, c.y() + 4.5));
        p.drawLine(QPointF(c.x() + 4.5, c.y() - 4.5), QPointF(c.x() - 4.5, c.y() + 4.5));
        break;
    }
}

}  // namespace

void drawCaptionButton(QPainter& p, const QRectF& cell, Glyph glyph, Look look)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The face is inset by 2 on every side. A Normal look draws no face at all, so only the glyph
    // lands on what is already under the cell.
    const QRectF face = cell.adjusted(2, 2, -2, -2);
    const bool close = glyph == Glyph::Close;
    QColor ink = kOutline;
    if (look == Look::Hot) {
        if (close) {
            drawFace(p, face, 4, kCloseHot.lighter(112), kCloseHot, kCloseHot.darker(115));
            ink = Qt::white;
        } else {
            drawFace(p, face, 4, QColor(255, 255, 255, 230), QColor(225, 246, 245, 230), QColor(0, 140, 150, 160));
            ink = kTealDark;
        }
    } else if (look == Look::Pressed) {
        // When pressed, the close button goes dark red and every other button goes dark teal, both
        // with white ink.
        const QColor base = close ? kClosePressed : kTealDark;
        drawFace(p, face, 4, base.darker(110), base, base.darker(120));
        ink = Qt::white;
    }
    drawGlyph(p, cell, glyph, ink);
    p.restore();
}

void drawCaptionTile(QPainter& p, const QRectF& cell, Glyph glyph, Look look)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor base = kOutline;
    if (look == Look::Hot)
        base = glyph == Glyph::Close ? kCloseHot : kTeal;
    else if (look == Look::Pressed)
        base = glyph == Glyph::Close ? kClosePressed : QColor(0, 78, 94);
    // The whole cell is filled, so a tile always covers its background, even in the Normal look.
    p.fillRect(cell, base);
    drawGlyph(p, cell, glyph, Qt::white);
    p.restore();
}

}  // namespace skin
