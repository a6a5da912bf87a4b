#pragma once
// The one loader for skin pictures (PNG, BMP, JPG).
#include <QImage>
#include <QString>

// Loads a picture from file; a missing or unreadable file gives a null image, which every
// drawing path simply leaves out. On a high-density screen the twice-as-dense "name@2x.ext"
// beside it is taken where there is one, with a device pixel ratio of 2: its size in window
// pixels is skinImageSize(), and source rectangles into it go through skinSourceRect(). Pictures with an alpha channel come back as
// Format_ARGB32_Premultiplied, each colour channel replaced by value * alpha / 255 (integer
// division) where alpha is below 255; with premultiply false they stay Format_ARGB32.
// Pictures without alpha come back as Format_RGB32.
QImage loadSkinImage(const QString& path, bool premultiply = true);

// The premultiplication step alone, for pictures made in memory. Takes any format; returns
// Format_ARGB32_Premultiplied.
QImage premultiplySkinImage(const QImage& image);

// A picture's size in window pixels.
QSize skinImageSize(const QImage& image);
// A rectangle in window pixels of a picture, in the picture's own pixels.
QRect skinSourceRect(const QImage& image, const QRect& rect);

// An off-screen canvas of the given size in window pixels with the density of the screen it
// will be shown on, so that what is drawn into it stays sharp.
QImage deviceCanvas(QSize size, qreal devicePixelRatio);
