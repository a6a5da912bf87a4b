/*
 * Keeps the loaded background and caption-button sprite images, plus a cached frame image the size
 * of the window. rebuild repaints that cache only when the size or pixel ratio changes. On each
 * paint the window draws the cache, then paints the caption buttons and version line over it.
 */
#include "ui/main/main_frame_picture.h"

#include "platform/fonts.h"
#include "ui/controls/gdi_font.h"
#include "ui/controls/skin_image.h"

#include <QPainter>

namespace {

const QColor kFill(242, 252, 251);
const QColor kOutline(0, 100, 120);

QFont versionFont()
{
    return gdiFont(platform::uiFontFamily(), 14, 400);
}

}  // namespace

MainFramePicture::MainFramePicture(const QString& programDirectory)
    : background_(loadSkinImage(programDirectory + QStringLiteral("skin/bk.png"))),
      sprite_(loadSkinImage(programDirectory + QStringLiteral("skin/DigitNUM.png")))
{
}

// Returns false without drawing when the size and ratio are unchanged or the size is empty, so
// callers can skip the work that depends on a new picture.
bool MainFramePicture::rebuild(QSize size, const QString& gardenName, qreal devicePixelRatio)
{
    if ((size == skinImageSize(frame_) && devicePixelRatio == frame_.devicePixelRatio()) || size.isEmpty())
        return false;
    frame_ = deviceCanvas(size, devicePixelRatio);
    QPainter p(&frame_);
    // Fills in bands of 100 rows before drawing the background, so any area the background picture
    // doesn't cover keeps the fill colour.
    for (int y = 0; y < size.height(); y += 100)
        p.fillRect(QRect(0, y, size.width(), 100), kFill);
    if (!background_.isNull())
        p.drawImage(QPoint(0, 0), background_);
    // the frame picture carries no words: the product's name beside its emblem
    QFont brand = gdiFont(platform::uiFontFamily(), 18, 700);
    p.setFont(brand);
    p.setPen(QColor(0, 92, 110));
    p.drawText(QRect(32, 2, 86, 22), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("Lumaqi"));
    p.setFont(gardenNameFont(40));
    p.setPen(Qt::black);
    // The garden name starts at x 120; its width is clamped to zero for windows narrower than
    // that.
    p.drawText(QRect(120, 10, qMax(0, size.width() - 120), 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               gardenName);
    p.setPen(kOutline);
    p.setBrush(Qt::NoBrush);
    // Shrunk by one pixel so that the right and bottom outline lines fall inside the image.
    p.drawPolygon(main_frame::windowOutline(size - QSize(1, 1)));
    return true;
}

void MainFramePicture::paintCaptionButtons(QPainter& painter,
                                           const std::array<QRect, main_frame::kCaptionButtons>& rects,
                                           const std::array<int, main_frame::kCaptionButtons>& states) const
{
    // Without a sprite, no caption button is drawn.
    if (sprite_.isNull())
        return;
    for (int b = 0; b < main_frame::kCaptionButtons; ++b) {
        const auto button = static_cast<main_frame::CaptionButton>(b);
        // Each button's state, 0 to 2, picks its cell in the sprite.
        painter.drawImage(rects[b].topLeft(), sprite_,
                          skinSourceRect(sprite_, main_frame::spriteSource(button, states[b])));
    }
}

void MainFramePicture::paintVersion(QPainter& painter, QSize size, const QString& version) const
{
    painter.setFont(versionFont());
    painter.setPen(Qt::black);
    painter.drawText(main_frame::versionRect(size), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QStringLiteral("版本号：") + version);
}
