#include "ui/controls/gdi_font.h"

#include <QFontMetrics>

QFont gdiFont(const QString& family, int cellHeight, int weight, bool underline)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    // A face with only regular and bold is picked by the nearest weight.
    font.setWeight(weight > 550 ? QFont::Bold : QFont::Normal);
    font.setUnderline(underline);
    // The height is the whole cell (ascent + descent); Qt sizes the em, so shrink until it fits.
    int size = cellHeight;
    font.setPixelSize(size);
    while (size > 1 && QFontMetrics(font).height() > cellHeight)
        font.setPixelSize(--size);
    return font;
}
