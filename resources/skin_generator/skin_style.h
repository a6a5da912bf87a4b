#pragma once
// The default skin's colours and the drawing helpers its pictures share.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QString>

class QPainter;

namespace skin {

const QColor kFill(242, 252, 251);
const QColor kOutline(0, 100, 120);
const QColor kTeal(0, 140, 150);
const QColor kTealDark(0, 110, 128);
const QColor kAccent(38, 176, 170);
const QColor kLight(214, 242, 243);
const QColor kPale(230, 246, 246);
const QColor kCloseHot(226, 76, 76);
const QColor kClosePressed(178, 40, 40);

QFont uiFont(int pixelSize, bool bold = false);

// Device pixels per picture pixel of the pictures being drawn: 1, or 2 for the "@2x" set that
// high-density screens load. Drawing code works in picture pixels either way.
void setPictureScale(int scale);
int pictureScale();

// A new picture at the picture scale: transparent for PNG, filled with background for BMP and JPG.
QImage canvas(int w, int h, const QColor& background = Qt::transparent);

QPainterPath roundedRect(const QRectF& r, qreal radius);

// A rounded face with a vertical gradient and a one-pixel border.
void drawFace(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom, const QColor& border);

// The product's mark: a sprout in a round badge.
void drawEmblem(QPainter& p, const QRectF& r);

// Writes the picture under its name; false when it cannot be written.
bool save(const QImage& image, const QString& directory, const QString& name);

}  // namespace skin
