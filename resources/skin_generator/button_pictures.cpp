// Push buttons with captions drawn by the control, and the main window's page tabs.
#include "pictures.h"
#include "skin_style.h"

#include <QPainter>

namespace skin {
namespace {

// The white canvas gives the flat BMP a defined colour behind the rounded corners. The translucent
// white line at y 1.5 sits just inside the one-pixel border as a highlight, and it is inset by 4
// to clear the radius-4 corners.
QImage pushButton(int w, int h, const QColor& top, const QColor& bottom, const QColor& border)
{
    QImage image = canvas(w, h, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawFace(p, QRectF(0, 0, w, h), 4, top, bottom, border);
    p.setPen(QColor(255, 255, 255, 150));
    p.drawLine(QPointF(4, 1.5), QPointF(w - 4, 1.5));
    return image;
}

enum class PageIcon { Messages, Statistics, Notices };

// Draws one of three outline icons inside r in ink. The offsets are fixed pixels from r's edges
// and fit a box of about 17 by 16, the size pageTab passes. save and restore keep the pen and
// brush changes from reaching pageTab's text drawing.
void drawPageIcon(QPainter& p, PageIcon icon, const QRectF& r, const QColor& ink)
{
    p.save();
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case PageIcon::Messages: {
        QPainterPath bubble;
        // The bubble stops 5 pixels above r's bottom, leaving room for the tail. united merges the
        // two paths so their shared outline is stroked as one shape with no seam.
        bubble.addRoundedRect(QRectF(r.left(), r.top() + 1, r.width(), r.height() - 5), 4, 4);
        QPainterPath tail;
        tail.moveTo(r.left() + 4, r.bottom() - 5);
        tail.lineTo(r.left() + 3, r.bottom());
        tail.lineTo(r.left() + 9, r.bottom() - 5);
        p.drawPath(bubble.united(tail));
        p.setBrush(ink);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(r.left() + 5 + i * 4.5, r.top() + r.height() / 2 - 1.5), 1.1, 1.1);
        break;
    }
    case PageIcon::Statistics:
        p.drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()));
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        // Each bar's height subtracts one more than its top offset, so all three end at r.bottom()
        // - 1, just above the baseline. For example, top + 8 with height - 9 ends at top + height
        // - 1.
        p.drawRoundedRect(QRectF(r.left() + 1.5, r.top() + 8, 3.5, r.height() - 9), 1, 1);
        p.drawRoundedRect(QRectF(r.left() + 7, r.top() + 3, 3.5, r.height() - 4), 1, 1);
        p.drawRoundedRect(QRectF(r.left() + 12.5, r.top() + 6, 3.5, r.height() - 7), 1, 1);
        break;
    case PageIcon::Notices: {
        QPainterPath horn;
        horn.moveTo(r.left() + 1, r.top() + 6);
        horn.lineTo(r.left() + 5, r.top() + 6);
        horn.lineTo(r.left() + 13, r.top() + 1);
        horn.lineTo(r.left() + 13, r.bottom() - 3);
        horn.lineTo(r.left() + 5, r.bottom() - 8);
        horn.lineTo(r.left() + 1, r.bottom() - 8);
        horn.closeSubpath();
        p.drawPath(horn);
        p.drawLine(QPointF(r.left() + 4, r.bottom() - 8), QPointF(r.left() + 6, r.bottom()));
        // Angles are in sixteenths of a degree. The arc runs from -60 through a 120-degree span,
        // an opening that faces right in front of the horn.
        p.drawArc(QRectF(r.left() + 12, r.top() + 4, 6, r.height() - 10), -60 * 16, 120 * 16);
        break;
    }
    }
    p.restore();
}

// A page tab on the main window's strip; active tabs are filled teal.
QImage pageTab(PageIcon icon, const QString& label, bool active)
{
    const int w = 112, h = 30;
    // Pixels outside the tab's outline keep kFill in the flat BMP.
    QImage image = canvas(w, h, kFill);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tab;
    const QRectF r(2.5, 2.5, w - 5, h - 2);
    // The shape is extended 6 pixels below the picture and clipped back to the canvas. Only the
    // top corners show rounded, and the tab's sides run off the bottom edge.
    tab.addRoundedRect(r.adjusted(0, 0, 0, 6), 6, 6);
    QPainterPath clip;
    clip.addRect(QRectF(0, 0, w, h));
    tab = tab.intersected(clip);
    QLinearGradient g(0, 2, 0, h);
    g.setColorAt(0, active ? QColor(24, 164, 166) : Qt::white);
    g.setColorAt(1, active ? kTealDark : kLight);
    p.setBrush(g);
    p.setPen(QPen(active ? kOutline : QColor(150, 206, 206), 1));
    p.drawPath(tab);
    const QColor ink = active ? QColor(Qt::white) : kOutline;
    drawPageIcon(p, icon, QRectF(14, 7, 17, 16), ink);
    p.setPen(ink);
    p.setFont(uiFont(14, true));
    // The text box starts at x 38, clear of the icon, which ends at 31.
    p.drawText(QRectF(38, 2, w - 42, h - 2), Qt::AlignLeft | Qt::AlignVCenter, label);
    return image;
}

}  // namespace

// main calls this once per picture scale, so each name below is written once in plain form and
// once with the @2x suffix.
void writeButtonPictures(Writer& out)
{
    // general buttons: 01 normal, 02 hover, 03 pressed
    out.write(pushButton(72, 26, Qt::white, QColor(222, 243, 242), QColor(0, 128, 140)), QStringLiteral("but_01.bmp"));
    out.write(pushButton(72, 26, QColor(240, 252, 251), QColor(196, 236, 233), QColor(0, 150, 156)), QStringLiteral("but_02.bmp"));
    out.write(pushButton(72, 26, QColor(186, 226, 224), QColor(214, 242, 243), kOutline), QStringLiteral("but_03.bmp"));
    // view switch: 12 normal, 11 the chosen view
    out.write(pushButton(80, 26, Qt::white, QColor(222, 243, 242), QColor(0, 128, 140)), QStringLiteral("but_12.bmp"));
    out.write(pushButton(80, 26, QColor(176, 230, 226), QColor(120, 204, 200), kOutline), QStringLiteral("but_11.bmp"));
    // page tabs: -1 the shown page, -2 the others
    const struct { PageIcon icon; const char* label; const char* name; } tabs[] = {
        {PageIcon::Messages, "消息管理", "home_com1"},
        {PageIcon::Statistics, "应用情况", "home_com2"},
        {PageIcon::Notices, "公告管理", "home_com7"},
    };
    for (const auto& t : tabs) {
        // The labels are UTF-8 literals, and fromUtf8 decodes them whatever the local encoding is.
        const QString label = QString::fromUtf8(t.label);
        out.write(pageTab(t.icon, label, true), QStringLiteral("%1-1.bmp").arg(QLatin1String(t.name)));
        out.write(pageTab(t.icon, label, false), QStringLiteral("%1-2.bmp").arg(QLatin1String(t.name)));
    }
}

}  // namespace skin
