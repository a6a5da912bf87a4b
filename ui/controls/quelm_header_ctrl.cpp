/*
 * Keeps the header columns as an ordered list of text and width pairs. It paints them as framed
 * green boxes shifted left by offset_, which follows the list's horizontal scrolling. Presses near
 * a column's right edge start a width drag (tracking_), and presses elsewhere remember the column
 * (pressed_), which becomes a click only if the release lands on the same column. Changes to the
 * column count or widths emit layoutChanged so the list can redo its scrolling ranges; a text
 * change only repaints.
 */
#include "ui/controls/quelm_header_ctrl.h"

#include "ui/controls/gdi_font.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kDividerGrip = 4;
constexpr int kMaxTextLength = 32;
// The header background colour, shared by column boxes and the filler after the last column.
const QColor kFill(150, 220, 100);
const QColor kFrame(128, 128, 128);

}  // namespace

CQuelm_HeaderCtrl::CQuelm_HeaderCtrl(QWidget* parent) : QWidget(parent)
{
    // A weight of 15 is below the bold threshold of gdiFont, so both fonts are regular Tahoma. The
    // widget font has a 15-pixel cell, and the column text uses an 18-pixel cell.
    setFont(gdiFont(QStringLiteral("Tahoma"), 15, 15));
    textFont_ = gdiFont(QStringLiteral("Tahoma"), 18, 18);
    // Tracking is needed to switch to the resize cursor over a divider while no button is held.
    setMouseTracking(true);
    // The paint code covers the whole width, using the filler box past the last column, so Qt need
    // not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize CQuelm_HeaderCtrl::sizeHint() const
{
    return QSize(GetTotalWidth(), kHeight);
}

int CQuelm_HeaderCtrl::InsertItem(int index, const QString& text, int width)
{
    // Out-of-range indexes are clamped: 99 with three columns appends at 3, and -1 inserts at 0.
    // Negative widths are stored as 0.
    index = std::clamp(index, 0, GetItemCount());
    items_.insert(items_.begin() + index, Item{text, std::max(0, width)});
    update();
    emit layoutChanged();
    return index;
}

bool CQuelm_HeaderCtrl::DeleteItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    items_.erase(items_.begin() + index);
    update();
    emit layoutChanged();
    return true;
}

QString CQuelm_HeaderCtrl::GetItemText(int index) const
{
    return index >= 0 && index < GetItemCount() ? items_[size_t(index)].text : QString();
}

void CQuelm_HeaderCtrl::SetItemText(int index, const QString& text)
{
    if (index < 0 || index >= GetItemCount())
        return;
    items_[size_t(index)].text = text;
    update();
}

int CQuelm_HeaderCtrl::GetItemWidth(int index) const
{
    return index >= 0 && index < GetItemCount() ? items_[size_t(index)].width : 0;
}

void CQuelm_HeaderCtrl::SetItemWidth(int index, int width)
{
    // An unchanged width returns early, so a drag emits layoutChanged only when the width really
    // changes.
    if (index < 0 || index >= GetItemCount() || items_[size_t(index)].width == std::max(0, width))
        return;
    items_[size_t(index)].width = std::max(0, width);
    update();
    emit layoutChanged();
}

int CQuelm_HeaderCtrl::GetItemLeft(int index) const
{
    int left = 0;
    // An index past the end sums every width, which is how GetTotalWidth works.
    for (int i = 0; i < index && i < GetItemCount(); ++i)
        left += items_[size_t(i)].width;
    return left;
}

int CQuelm_HeaderCtrl::GetTotalWidth() const
{
    return GetItemLeft(GetItemCount());
}

QRect CQuelm_HeaderCtrl::GetItemRect(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return {};
    return QRect(GetItemLeft(index) - offset_, 0, items_[size_t(index)].width, height());
}

void CQuelm_HeaderCtrl::SetOffset(int offset)
{
    if (offset_ == offset)
        return;
    offset_ = offset;
    update();
}

int CQuelm_HeaderCtrl::dividerAt(int x) const
{
    // The last divider whose grip holds x, so that a column dragged to width 0 stays reachable.
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        // The right edge in header coordinates. A column at 100 wide starting at 0 has its divider
        // grip over x 96 to 104.
        const int right = GetItemRect(i).left() + GetItemWidth(i);
        if (qAbs(x - right) <= kDividerGrip)
            return i;
    }
    return -1;
}

int CQuelm_HeaderCtrl::itemAt(int x) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        const QRect rect = GetItemRect(i);
        // Half-open ranges mean a boundary x belongs to the column on its right, and zero-width
        // columns never match.
        if (x >= rect.left() && x < rect.left() + rect.width())
            return i;
    }
    return -1;
}

void CQuelm_HeaderCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int x = event->position().toPoint().x();
    tracking_ = dividerAt(x);
    // A divider press takes priority, so a press in the grip never counts toward a column click.
    pressed_ = tracking_ < 0 ? itemAt(x) : -1;
}

void CQuelm_HeaderCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (tracking_ >= 0) {
        // The width follows the pointer from the column's left edge. Dragging left of that edge
        // gives a negative value, which SetItemWidth stores as 0.
        SetItemWidth(tracking_, x - GetItemRect(tracking_).left());
        return;
    }
    if (dividerAt(x) >= 0)
        setCursor(Qt::SplitHCursor);
    else
        unsetCursor();
}

void CQuelm_HeaderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // The press and release must hit the same column, and a divider drag never has pressed_ set.
    const int clicked = pressed_ >= 0 && itemAt(event->position().toPoint().x()) == pressed_ ? pressed_ : -1;
    tracking_ = -1;
    pressed_ = -1;
    if (clicked >= 0)
        emit itemClicked(clicked);
}

void CQuelm_HeaderCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    auto drawBox = [&painter](QRect box) {
        // Each box reaches one pixel left and up so that neighbours share their frame line.
        box.adjust(-1, -1, 0, 0);
        painter.fillRect(box, kFill);
        painter.setPen(kFrame);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        return box;
    };
    painter.setFont(textFont_);
    for (int i = 0; i < GetItemCount(); ++i) {
        const QRect box = drawBox(GetItemRect(i));
        painter.setPen(Qt::black);
        painter.save();
        painter.setClipRect(box);
        // The text starts 5 pixels in, is cut to 32 characters and is clipped to its box.
        painter.drawText(box.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         items_[size_t(i)].text.left(kMaxTextLength));
        painter.restore();
    }
    // Where the columns end short of the widget, a blank header box fills the rest.
    const int end = GetTotalWidth() - offset_;
    if (end < width())
        drawBox(QRect(end, 0, width() - end, height()));
}
