#pragma once
// The one loader for skin pictures (PNG, BMP, JPG).
#include <QImage>
#include <QString>

// Loads a picture from file; a missing or unreadable file gives a null image, which every
// drawing path simply leaves out. Pictures with an alpha channel come back as
// Format_ARGB32_Premultiplied, each colour channel replaced by value * alpha / 255 (integer
// division) where alpha is below 255; with premultiply false they stay Format_ARGB32.
// Pictures without alpha come back as Format_RGB32.
QImage loadSkinImage(const QString& path, bool premultiply = true);

// The premultiplication step alone, for pictures made in memory. Takes any format; returns
// Format_ARGB32_Premultiplied.
QImage premultiplySkinImage(const QImage& image);
