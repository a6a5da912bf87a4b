// The login window: its shaped background and its picture buttons.
#include "caption_glyphs.h"
#include "pictures.h"
#include "skin_style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace skin {
namespace {

// The layout in picture pixels: the title bar covers rows 0 to 32, the banner runs from there to
// 170, and the footer runs from 340 to the bottom at 380.
constexpr int kLoginWidth = 600;
constexpr int kLoginHeight = 380;
constexpr int kTitleBar = 32;
constexpr int kBannerBottom = 170;
constexpr int kFooterTop = 340;
// The card's colour. It is also loginButton's canvas colour, so the flat BMP's corner pixels match
// the card around the button.
const QColor kBody(250, 254, 254);

void drawBanner(QPainter& p)
{
    const QRectF banner(0, kTitleBar, kLoginWidth, kBannerBottom - kTitleBar);
    // The gradient runs left to right, from dark teal to pale.
    QLinearGradient sky(banner.topLeft(), banner.topRight());
    sky.setColorAt(0, QColor(0, 128, 140));
    sky.setColorAt(0.55, QColor(60, 186, 178));
    sky.setColorAt(1, QColor(170, 228, 222));
    p.fillRect(banner, sky);
    // sun
    QRadialGradient sun(QPointF(520, 70), 46);
    sun.setColorAt(0, QColor(255, 236, 150, 240));
    sun.setColorAt(0.45, QColor(255, 221, 120, 200));
    sun.setColorAt(1, QColor(255, 221, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(520, 70), 46, 46);
    // clouds
    p.setBrush(QColor(255, 255, 255, 200));
    // Each cloud is three overlapping ellipses placed relative to its anchor point.
    for (const QPointF c : {QPointF(300, 62), QPointF(420, 104)}) {
        p.drawEllipse(c, 22, 12);
        p.drawEllipse(c + QPointF(18, -6), 16, 13);
        p.drawEllipse(c + QPointF(34, 1), 18, 10);
    }
    // rolling hills at the foot of the banner
    QPainterPath far;
    // Both hill paths are closed along kBannerBottom, so they fill down to the banner's lower
    // edge. The far hills are drawn first, and the near ones overlap them.
    far.moveTo(0, 150);
    far.cubicTo(120, 118, 240, 150, 340, 136);
    far.cubicTo(440, 122, 520, 146, 600, 130);
    far.lineTo(600, kBannerBottom);
    far.lineTo(0, kBannerBottom);
    p.setBrush(QColor(150, 222, 196, 220));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(0, 160);
    near.cubicTo(150, 140, 300, 170, 600, 150);
    near.lineTo(600, kBannerBottom);
    near.lineTo(0, kBannerBottom);
    p.setBrush(QColor(104, 198, 168));
    p.drawPath(near);

    p.setPen(Qt::white);
    p.setFont(uiFont(34, true));
    p.drawText(QRectF(40, 52, 300, 46), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("园长端"));
    p.setFont(uiFont(14));
    p.setPen(QColor(255, 255, 255, 225));
    p.drawText(QRectF(42, 98, 300, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("家园互动 · 幼儿园管理平台"));
}

QImage loginBackground()
{
    QImage image = canvas(kLoginWidth, kLoginHeight);
    QPainter p(&image);
    // The window's shape is taken from the alpha channel: the card's edge stays hard.
    const QPainterPath card = roundedRect(QRectF(0, 0, kLoginWidth, kLoginHeight), 10);
    p.fillPath(card, kBody);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything until clipping is turned off stays inside the card, so nothing paints into the
    // transparent corners that give the window its shape.
    p.setClipPath(card);
    p.fillRect(QRectF(0, 0, kLoginWidth, kTitleBar), kOutline);
    drawEmblem(p, QRectF(10, 6, 20, 20));
    p.setPen(Qt::white);
    p.setFont(uiFont(13, true));
    p.drawText(QRectF(36, 0, 300, kTitleBar), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Lumaqi-园长端"));
    drawBanner(p);
    QLinearGradient footer(0, kFooterTop, 0, kLoginHeight);
    footer.setColorAt(0, kPale);
    footer.setColorAt(1, kLight);
    p.fillRect(QRectF(0, kFooterTop, kLoginWidth, kLoginHeight - kFooterTop), footer);
    p.setPen(QColor(180, 222, 222));
    p.drawLine(QPointF(0, kFooterTop + 0.5), QPointF(kLoginWidth, kFooterTop + 0.5));
    // The border is drawn without clipping or antialiasing, right over the card's hard edge. The
    // rectangle is one pixel smaller so that the right and bottom lines fall on the last column
    // and row, 599 and 379.
    p.setClipping(false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(kOutline);
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedRect(QRectF(0, 0, kLoginWidth - 1, kLoginHeight - 1), 10));
    return image;
}

QImage loginButton(const QColor& top, const QColor& bottom)
{
    QImage image = canvas(120, 34, kBody);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawFace(p, QRectF(0, 0, 120, 34), 6, top, bottom, kOutline);
    p.setPen(QColor(255, 255, 255, 90));
    // Inset by 7 so the highlight clears the radius-6 corners.
    p.drawLine(QPointF(7, 1.5), QPointF(113, 1.5));
    return image;
}

QImage tile(Glyph glyph, Look look)
{
    // A Normal tile is kOutline, the same colour as the title bar, so only the white glyph stands
    // out until the tile is hovered or pressed.
    QImage image = canvas(28, 24, kOutline);
    QPainter p(&image);
    drawCaptionTile(p, QRectF(0, 0, 28, 24), glyph, look);
    return image;
}

// Builds eight teeth at 45-degree steps. Each tooth is a rounded rectangle reaching from r to r /
// 2 above the origin, rotated and then moved to c. The teeth are merged with a body of radius
// 0.72r, and a hole of 0.3r is cut out. For r = 7: the teeth are 3.08 wide and reach from 3.5 to
// 7, the body has radius 5.04, and the hole has radius 2.1.
void drawGear(QPainter& p, const QPointF& c, qreal r, const QColor& colour)
{
    QPainterPath gear;
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-r * 0.22, -r, r * 0.44, r * 0.5), 0.8, 0.8);
        gear.addPath(QTransform().translate(c.x(), c.y()).rotate(i * 45).map(tooth));
    }
    gear.addEllipse(c, r * 0.72, r * 0.72);
    QPainterPath hole;
    hole.addEllipse(c, r * 0.3, r * 0.3);
    // simplified merges the overlapping subpaths into one outline before the hole is subtracted.
    p.fillPath(gear.simplified().subtracted(hole), colour);
}

QImage proxyButton(bool hot)
{
    QImage image = canvas(80, 22, kPale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The normal look draws no face, so the gear and the text sit directly on the kPale canvas.
    if (hot)
        drawFace(p, QRectF(0, 0, 80, 22), 4, Qt::white, kLight, QColor(0, 140, 150, 180));
    const QColor ink = hot ? kTealDark : kOutline;
    drawGear(p, QPointF(13, 11), 7, ink);
    p.setPen(ink);
    p.setFont(uiFont(12));
    p.drawText(QRectF(24, 0, 54, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("代理设置"));
    return image;
}

}  // namespace

void writeLoginPictures(Writer& out)
{
    out.write(loginBackground(), QStringLiteral("login.png"));
    // 1 normal, 2 hover, 3 pressed
    out.write(loginButton(QColor(72, 196, 188), QColor(0, 148, 156)), QStringLiteral("login1.bmp"));
    out.write(loginButton(QColor(104, 214, 204), QColor(24, 168, 170)), QStringLiteral("login2.bmp"));
    out.write(loginButton(QColor(0, 128, 140), QColor(0, 150, 156)), QStringLiteral("login3.bmp"));
    const Look looks[] = {Look::Normal, Look::Hot, Look::Pressed};
    // looks is in the order Normal, Hot, Pressed, so suffixes 1, 2 and 3 follow the same numbering
    // as the login buttons.
    for (int i = 0; i < 3; ++i) {
        out.write(tile(Glyph::Close, looks[i]), QStringLiteral("close%1.bmp").arg(i + 1));
        out.write(tile(Glyph::Minimize, looks[i]), QStringLiteral("min%1.bmp").arg(i + 1));
    }
    out.write(proxyButton(false), QStringLiteral("proxyset1.bmp"));
    out.write(proxyButton(true), QStringLiteral("proxyset2.bmp"));
}

}  // namespace skin
