/*
 * Keeps captioned images in rows and paints them, under the title, onto one sheet that is saved as
 * an image file. Shots go into the last row, which always exists because rows_ starts with one
 * empty row and newRow only appends. compose turns a window and its popups into one picture that
 * can be added as a single shot.
 */
#include "gallery_sheet.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>
#include <algorithm>

QString skinDirectory()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/skin/");
}

void GallerySheet::add(const QString& caption, const QImage& shot)
{
    rows_.last().append({caption, shot});
}

void GallerySheet::add(const QString& caption, QWidget* widget)
{
    add(caption, widget->grab().toImage());
}

void GallerySheet::newRow()
{
    rows_.append(QList<Shot>());
}

QImage GallerySheet::compose(QWidget* window, const QList<QWidget*>& popups)
{
    // The popups' geometry is taken as global here, so the union with the window's global
    // rectangle gives the canvas. For example, a 400×300 window at (100,100) and a 100×50 popup at
    // (450,350) give a 450×300 area, with the window drawn at (0,0) and the popup at (350,250).
    QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    for (QWidget* popup : popups)
        area |= popup->geometry();
    QImage out(area.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage(window->mapToGlobal(QPoint(0, 0)) - area.topLeft(), window->grab().toImage());
    for (QWidget* popup : popups)
        p.drawImage(popup->pos() - area.topLeft(), popup->grab().toImage());
    return out;
}

bool GallerySheet::save(const QString& path) const
{
    constexpr int margin = 16, gap = 18, captionHeight = 20, titleHeight = 40;
    int width = 0, height = titleHeight;
    for (const auto& row : rows_) {
        int w = margin, h = 0;
        for (const Shot& s : row) {
            // Each shot takes at least 90 pixels plus the gap. Shots 60 and 200 wide give
            // 16+108+218=342, and 358 with the right margin. The drawing loop repeats this sum, so
            // the two must change together.
            w += std::max(s.image.width(), 90) + gap;
            h = std::max(h, s.image.height());
        }
        width = std::max(width, w + margin);
        height += h + captionHeight + gap;
    }
    QImage sheet(width, height + margin, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(250, 250, 250));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    QFont titleFont(QStringLiteral("Noto Sans CJK SC"));
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(QColor(0, 100, 120));
    p.drawText(QRect(margin, 0, width, titleHeight), Qt::AlignVCenter, title_);
    QFont captionFont(QStringLiteral("Noto Sans CJK SC"));
    captionFont.setPixelSize(12);
    p.setFont(captionFont);
    int y = titleHeight;
    for (const auto& row : rows_) {
        int x = margin, h = 0;
        for (const Shot& s : row) {
            p.setPen(QColor(90, 90, 90));
            p.drawText(QRect(x, y, std::max(s.image.width(), 90) + gap, captionHeight), Qt::AlignLeft | Qt::AlignTop, s.caption);
            p.drawImage(x, y + captionHeight, s.image);
            x += std::max(s.image.width(), 90) + gap;
            h = std::max(h, s.image.height());
        }
        y += h + captionHeight + gap;
    }
    return sheet.save(path);
}
