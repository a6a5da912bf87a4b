#pragma once
// The pictures of the main window's frame: the window-sized frame picture, rebuilt when the size
// changes, and the caption buttons and version line painted over it.
#include "ui/main/main_frame.h"

#include <QImage>
#include <QString>

class QPainter;

class MainFramePicture {
public:
    // Loads "skin\bk.png" and "skin\DigitNUM.png"; a missing picture is left out.
    explicit MainFramePicture(const QString& programDirectory);

    // Fill, background picture, garden name and outline for a window of this size. False (and
    // nothing done) when the picture already has this size.
    bool rebuild(QSize windowSize, const QString& gardenName, qreal devicePixelRatio = 1.0);
    const QImage& frame() const { return frame_; }

    void paintCaptionButtons(QPainter& painter, const std::array<QRect, main_frame::kCaptionButtons>& rects,
                             const std::array<int, main_frame::kCaptionButtons>& states) const;
    void paintVersion(QPainter& painter, QSize windowSize, const QString& version) const;

private:
    QImage background_;
    QImage sprite_;
    QImage frame_;
};
