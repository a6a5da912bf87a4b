#pragma once
// The caption-button glyphs and their normal, hot and pressed looks.
#include <QRectF>

class QPainter;

namespace skin {

enum class Glyph { Minimize, Maximize, Restore, Close };
enum class Look { Normal, Hot, Pressed };

void drawCaptionButton(QPainter& p, const QRectF& cell, Glyph glyph, Look look);

// The same glyphs as solid tiles (white on colour), for windows without a painted frame.
void drawCaptionTile(QPainter& p, const QRectF& cell, Glyph glyph, Look look);

}  // namespace skin
