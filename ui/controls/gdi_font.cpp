#include "ui/controls/gdi_font.h"

#include "platform/fonts.h"

#include <QFontMetrics>
#include <QStringList>

namespace {

// The height is the whole cell (ascent + descent); Qt sizes the em, so shrink until it fits.
void fitCell(QFont& font, int cellHeight)
{
    int size = cellHeight;
    font.setPixelSize(size);
    while (size > 1 && QFontMetrics(font).height() > cellHeight)
        font.setPixelSize(--size);
}

}  // namespace

QFont gdiFont(const QString& family, int cellHeight, int weight, bool underline)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    // A face with only regular and bold is picked by the nearest weight.
    font.setWeight(weight > 550 ? QFont::Bold : QFont::Normal);
    font.setUnderline(underline);
    fitCell(font, cellHeight);
    return font;
}

QFont gardenNameFont(int cellHeight)
{
    QFont font;
    font.setFamilies(QStringList{QString::fromUtf8(platform::kCartoonFontFamily),
                                 QString::fromUtf8(platform::kShippedCartoonFamily), platform::uiFontFamily()});
    font.setStyleHint(QFont::SansSerif);
    fitCell(font, cellHeight);
    return font;
}
