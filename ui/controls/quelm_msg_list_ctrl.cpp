/*
 * Shows a list of owner-supplied rows (LISTCTRL_DATE) under a CQuelm_HeaderCtrl that holds the
 * columns. The vertical scroll value is the index of the first shown row, and the horizontal one
 * is a pixel offset that the header follows. The list owns the rows and also writes into them: the
 * clicked and hovered column, each cell's hover flag, its current background and a toggled check
 * state. It keeps raw pointers to the clicked and hovered rows, and every removal clears those
 * first. Presses toggle check boxes, move the clicked cell and the selection and emit leftPressed
 * or rightPressed. Since the owner may change rows inside those signals, later steps check with
 * holds that the row still exists.
 */
#include "ui/controls/quelm_msg_list_ctrl.h"

#include "ui/controls/gdi_font.h"
#include "ui/controls/quelm_header_ctrl.h"
#include "ui/controls/skin_image.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QScrollBar>
#include <algorithm>

namespace {

constexpr int kPadding = 5;
constexpr int kCheckBoxTop = 4;
constexpr int kImageTop = 4;
constexpr int kMaxShownLength = 50;
const QColor kEmptyArea(234, 242, 243);
const QColor kHoveredLink(0, 0, 255);
// Where a check-box picture is missing its place is kept, so the box stays clickable.
const QSize kCheckBoxFallback(15, 15);

QString shownText(const QString& text)
{
    // A 60-character text becomes its first 50 characters plus "...", 53 in all.
    return text.size() > kMaxShownLength ? text.left(kMaxShownLength) + QStringLiteral("...") : text;
}

// What a text cell shows: long texts cut at 50 characters, then whole characters up to "…" where
// the column is narrower than the text.
QString fittedText(const QString& text, const QFontMetrics& metrics, int width)
{
    return metrics.elidedText(shownText(text), Qt::ElideRight, width);
}

}  // namespace

CQuelm_MsgListCtrl::CQuelm_MsgListCtrl(QWidget* parent)
    : QAbstractScrollArea(parent), header_(new CQuelm_HeaderCtrl(this))
{
    // A weight of 18 gives regular Tahoma with an 18-pixel cell. The link font is the same font,
    // underlined, and is used for hovered links.
    font_ = gdiFont(QStringLiteral("Tahoma"), 18, 18);
    linkFont_ = gdiFont(QStringLiteral("Tahoma"), 18, 18, true);
    // The header sits in this top margin, outside the viewport; updateLayout places it.
    setViewportMargins(0, CQuelm_HeaderCtrl::kHeight, 0, 0);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Vertical scrolling moves one row per step because the scroll value counts rows, while
    // horizontal scrolling counts pixels.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);
    // Column inserts, deletes and width changes alter the horizontal range, so the layout is
    // redone.
    connect(header_, &CQuelm_HeaderCtrl::layoutChanged, this, [this] {
        updateLayout();
        viewport()->update();
    });
    connect(header_, &CQuelm_HeaderCtrl::itemClicked, this, &CQuelm_MsgListCtrl::columnClicked);
    LoadImages(QCoreApplication::applicationDirPath());
}

CQuelm_MsgListCtrl::~CQuelm_MsgListCtrl()
{
    DeleteAllItems();
}

void CQuelm_MsgListCtrl::LoadImages(const QString& programDirectory)
{
    const QDir dir(programDirectory);
    // Where a picture is null, check boxes keep their 15 × 15 place but are not drawn.
    checked_ = loadSkinImage(dir.filePath(QStringLiteral("skin/checkbox_hot_select.bmp")), false);
    unchecked_ = loadSkinImage(dir.filePath(QStringLiteral("skin/checkbox_hot.bmp")), false);
    viewport()->update();
}

int CQuelm_MsgListCtrl::InsertColumn(int index, const QString& heading, int width)
{
    return header_->InsertItem(index, heading, width);
}

bool CQuelm_MsgListCtrl::DeleteColumn(int index)
{
    return header_->DeleteItem(index);
}

int CQuelm_MsgListCtrl::GetColumnCount() const
{
    return header_->GetItemCount();
}

int CQuelm_MsgListCtrl::GetColumnWidth(int index) const
{
    return header_->GetItemWidth(index);
}

void CQuelm_MsgListCtrl::SetColumnWidth(int index, int width)
{
    header_->SetItemWidth(index, width);
}

int CQuelm_MsgListCtrl::InsertItem(int index, LISTCTRL_DATE* row)
{
    // Ownership passes to the list at once, so the row is freed if the call ends early.
    std::unique_ptr<LISTCTRL_DATE> owned(row);
    if (!row)
        return -1;
    index = std::clamp(index, 0, GetItemCount());
    rows_.insert(rows_.begin() + index, std::move(owned));
    // The selection follows its row: with row 2 selected, inserting at 1 or 2 moves the selection
    // to 3, and inserting at 5 leaves it at 2.
    if (selection_ >= index)
        ++selection_;
    updateLayout();
    viewport()->update();
    return index;
}

LISTCTRL_DATE* CQuelm_MsgListCtrl::GetItemData(int index) const
{
    return index >= 0 && index < GetItemCount() ? rows_[size_t(index)].get() : nullptr;
}

void CQuelm_MsgListCtrl::forget(const LISTCTRL_DATE* row)
{
    if (clickedRow_ == row)
        clickedRow_ = nullptr;
    if (hoveredRow_ == row)
        hoveredRow_ = nullptr;
}

bool CQuelm_MsgListCtrl::DeleteItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    // The raw clicked and hovered pointers must be cleared before erase destroys the row.
    forget(rows_[size_t(index)].get());
    rows_.erase(rows_.begin() + index);
    // Deleting the selected row clears the selection, and deleting above it shifts the selection
    // up by one.
    if (selection_ == index)
        selection_ = -1;
    else if (selection_ > index)
        --selection_;
    updateLayout();
    viewport()->update();
    return true;
}

void CQuelm_MsgListCtrl::DeleteAllItems()
{
    clickedRow_ = nullptr;
    hoveredRow_ = nullptr;
    selection_ = -1;
    rows_.clear();
    updateLayout();
    viewport()->update();
}

void CQuelm_MsgListCtrl::SetSelectionMark(int index)
{
    selection_ = index >= 0 && index < GetItemCount() ? index : -1;
}

void CQuelm_MsgListCtrl::SetRedraw(bool redraw)
{
    viewport()->setUpdatesEnabled(redraw);
    if (redraw)
        viewport()->update();
}

void CQuelm_MsgListCtrl::Invalidate()
{
    viewport()->update();
}

void CQuelm_MsgListCtrl::SetRowHeight(int height)
{
    // At least 1, because hit tests and the layout divide by the row height.
    rowHeight_ = std::max(1, height);
    updateLayout();
    viewport()->update();
}

QRect CQuelm_MsgListCtrl::GetSubItemRect(int item, int subItem) const
{
    if (item < 0 || item >= GetItemCount() || subItem < 0 || subItem >= GetColumnCount())
        return {};
    // Rows count from the first shown row: with rows 30 pixels high and a scroll value of 4, row 6
    // gets y 60. Rows above it get a negative y.
    const int y = (item - verticalScrollBar()->value()) * rowHeight_;
    const int x = header_->GetItemLeft(subItem) - horizontalScrollBar()->value();
    return QRect(x, y, header_->GetItemWidth(subItem), rowHeight_);
}

int CQuelm_MsgListCtrl::SubItemHitTest(LVHITTESTINFO* info) const
{
    info->flags = LVHT_NOWHERE;
    info->iItem = -1;
    info->iSubItem = -1;
    const QPoint pt = info->pt;
    // Negative points are rejected before the division, which would round toward zero and put a
    // point just above the viewport on the first shown row.
    if (pt.y() < 0 || pt.x() < 0)
        return -1;
    // With rows 30 pixels high, a scroll value of 4 and y 75, the row is 4 + 2 = 6.
    const int item = verticalScrollBar()->value() + pt.y() / rowHeight_;
    if (item >= GetItemCount())
        return -1;
    // A point right of the last column, or a row with no columns, reports no item even though the
    // row itself was hit.
    for (int column = 0; column < GetColumnCount(); ++column) {
        const QRect rect = GetSubItemRect(item, column);
        if (pt.x() >= rect.left() && pt.x() < rect.left() + rect.width()) {
            info->flags = LVHT_ONITEMLABEL;
            info->iItem = item;
            info->iSubItem = column;
            return item;
        }
    }
    return -1;
}

QRect CQuelm_MsgListCtrl::checkBoxRect(const QRect& cellRect) const
{
    // The box takes the size of the unchecked picture and sits 5 pixels in and 4 down, so drawing
    // and hit tests agree.
    const QSize size = unchecked_.isNull() ? kCheckBoxFallback : skinImageSize(unchecked_);
    return QRect(cellRect.topLeft() + QPoint(kPadding, kCheckBoxTop), size);
}

LISTCTRL_CELL* CQuelm_MsgListCtrl::cellAt(const LVHITTESTINFO& hit) const
{
    LISTCTRL_DATE* row = GetItemData(hit.iItem);
    // A row may have fewer cells than there are columns, and those columns have no cell.
    if (!row || hit.iSubItem < 0 || size_t(hit.iSubItem) >= row->cells.size())
        return nullptr;
    return &row->cells[size_t(hit.iSubItem)];
}

bool CQuelm_MsgListCtrl::holds(const LISTCTRL_DATE* row) const
{
    // Pointers are compared only, and nothing is dereferenced, so a row that was removed is safe
    // to pass.
    return std::any_of(rows_.begin(), rows_.end(), [row](const auto& r) { return r.get() == row; });
}

bool CQuelm_MsgListCtrl::setClickedCell(LISTCTRL_DATE* row, int column)
{
    // Returns false when nothing changes, so callers repaint only on a change.
    if (clickedRow_ == row && (!row || row->clickedColumn == column))
        return false;
    // The previous clicked row must still be alive; forget and DeleteAllItems make sure of that.
    if (clickedRow_)
        clickedRow_->clickedColumn = -1;
    clickedRow_ = row;
    if (row)
        row->clickedColumn = column;
    return true;
}

void CQuelm_MsgListCtrl::clearHover()
{
    if (!hoveredRow_)
        return;
    const int column = hoveredRow_->hoveredColumn;
    if (column >= 0 && size_t(column) < hoveredRow_->cells.size())
        hoveredRow_->cells[size_t(column)].hover = 0;
    hoveredRow_->hoveredColumn = -1;
    hoveredRow_ = nullptr;
}

void CQuelm_MsgListCtrl::mousePressEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    if (!left && event->button() != Qt::RightButton)
        return;
    // Pressing the list gives it focus, with either button.
    setFocus(Qt::MouseFocusReason);
    LVHITTESTINFO hit;
    hit.pt = event->position().toPoint();
    SubItemHitTest(&hit);
    LISTCTRL_DATE* row = GetItemData(hit.iItem);
    // A press below the rows, or past the columns, clears the clicked cell and emits nothing.
    if (!row) {
        if (setClickedCell(nullptr, -1))
            viewport()->update();
        return;
    }
    // The owner may change or remove rows while it handles a notification: every step after
    // one looks the row up again.
    if (left) {
        LISTCTRL_CELL* cell = cellAt(hit);
        if (cell && cell->check != -1 && checkBoxRect(GetSubItemRect(hit.iItem, hit.iSubItem)).contains(hit.pt)) {
            // The toggle is made before the owner hears of the press, so the owner reads the new
            // state from the cell.
            cell->check = cell->check ? 0 : 1;
            viewport()->update();
            emit leftPressed(row, hit);
            // The owner may have deleted the row while handling the signal. If so, no step below
            // may touch it.
            if (!holds(row))
                return;
        }
    }
    if (setClickedCell(row, hit.iSubItem))
        viewport()->update();
    // The owner builds its context menu from the selection: a right press selects its row first.
    if (!left)
        selectRow(row);
    if (left)
        emit leftPressed(row, hit);
    else
        emit rightPressed(row, hit);
    // Then what a list does with a press: the row becomes the selected one.
    selectRow(row);
}

void CQuelm_MsgListCtrl::selectRow(const LISTCTRL_DATE* row)
{
    // The index is looked up again because rows may have moved during the signals, and a row that
    // is no longer held leaves the selection as it was.
    if (holds(row))
        selection_ = int(std::find_if(rows_.begin(), rows_.end(), [row](const auto& r) { return r.get() == row; }) -
                         rows_.begin());
}

void CQuelm_MsgListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // Accepting the release stops it from reaching the parent widget.
    event->accept();
}

void CQuelm_MsgListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    LVHITTESTINFO hit;
    hit.pt = event->position().toPoint();
    SubItemHitTest(&hit);
    LISTCTRL_CELL* cell = cellAt(hit);
    // Off every cell, the hover state is cleared, with a repaint only if a cell was hovered.
    if (!cell) {
        if (hoveredRow_) {
            clearHover();
            viewport()->update();
        }
        viewport()->unsetCursor();
        return;
    }
    const bool overBox = cell->check != -1 && checkBoxRect(GetSubItemRect(hit.iItem, hit.iSubItem)).contains(hit.pt);
    // The hand shows over every link cell, but over image cells only on their check box.
    const bool hand = cell->kind == LIST_CELL_LINK || (cell->kind == LIST_CELL_IMAGE && overBox);
    if (hand)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    LISTCTRL_DATE* row = GetItemData(hit.iItem);
    // The hover moves, with a repaint, only when the pointer enters a different cell, not on each
    // move inside one.
    if (hoveredRow_ != row || row->hoveredColumn != hit.iSubItem) {
        clearHover();
        cell->hover = 1;
        row->hoveredColumn = hit.iSubItem;
        hoveredRow_ = row;
        viewport()->update();
    }
}

bool CQuelm_MsgListCtrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave) {
        // Moving the pointer out of the viewport brings no more move events, so the hover state is
        // dropped here.
        clearHover();
        viewport()->update();
    }
    if (event->type() == QEvent::ToolTip) {
        showCellTip(*static_cast<QHelpEvent*>(event));
        // Handled fully here, so the default tooltip handling never runs.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

QRect CQuelm_MsgListCtrl::textRect(const QRect& cellRect, const LISTCTRL_CELL& cell) const
{
    int left = cellRect.left() + kPadding;
    // Room for the check box and another padding gap. For a cell at x 100, 120 wide, with a
    // 15-pixel box, the text runs from 125 to 215, 90 pixels wide.
    if (cell.check == 0 || cell.check == 1)
        left += checkBoxRect(cellRect).width() + kPadding;
    const int right = cellRect.left() + cellRect.width() - kPadding;
    return QRect(left, cellRect.top(), std::max(0, right - left), cellRect.height());
}

void CQuelm_MsgListCtrl::showCellTip(const QHelpEvent& event)
{
    LVHITTESTINFO hit;
    hit.pt = event.pos();
    SubItemHitTest(&hit);
    const LISTCTRL_CELL* cell = cellAt(hit);
    if (!cell || cell->kind == LIST_CELL_IMAGE || cell->text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // the whole text where the cell shows less of it
    const QRect cellRect = GetSubItemRect(hit.iItem, hit.iSubItem);
    // The same font that drawCell would use, so elision is measured the same way.
    const QFontMetrics metrics(cell->kind == LIST_CELL_LINK && cell->hover == 1 ? linkFont_ : font_);
    // A tip shows only when the drawn text is cut by the 50-character limit or the column width.
    // Passing the cell rect hides the tip once the pointer leaves that cell.
    if (fittedText(cell->text, metrics, textRect(cellRect, *cell).width()) == cell->text)
        QToolTip::hideText();
    else
        QToolTip::showText(event.globalPos(), cell->text, viewport(), cellRect);
}

void CQuelm_MsgListCtrl::scrollContentsBy(int, int)
{
    // The deltas are ignored: painting reads the scroll values directly, and the header is given
    // the horizontal value.
    header_->SetOffset(horizontalScrollBar()->value());
    viewport()->update();
}

void CQuelm_MsgListCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateLayout();
}

void CQuelm_MsgListCtrl::updateLayout()
{
    const QRect area = viewport()->geometry();
    header_->setGeometry(area.left(), area.top() - CQuelm_HeaderCtrl::kHeight, area.width(), CQuelm_HeaderCtrl::kHeight);
    // With a viewport 300 high and rows of 30, 10 rows fit. With 25 rows, the range is 0 to 15, so
    // the last row can rest at the bottom.
    const int fit = std::max(1, area.height() / rowHeight_);
    verticalScrollBar()->setPageStep(fit);
    verticalScrollBar()->setRange(0, std::max(0, GetItemCount() - fit));
    horizontalScrollBar()->setPageStep(std::max(1, area.width()));
    // With columns 800 wide and a viewport 600 wide, the range is 0 to 200.
    horizontalScrollBar()->setRange(0, std::max(0, header_->GetTotalWidth() - area.width()));
    // setRange may have clamped the scroll value, so the header offset is set again.
    header_->SetOffset(horizontalScrollBar()->value());
}

void CQuelm_MsgListCtrl::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // What no cell covers: right of the last column and below the last row.
    painter.fillRect(event->rect(), kEmptyArea);
    const int first = verticalScrollBar()->value();
    for (int item = first; item < GetItemCount(); ++item) {
        // Rows that start below the viewport are not painted.
        if ((item - first) * rowHeight_ >= viewport()->height())
            break;
        LISTCTRL_DATE& row = *rows_[size_t(item)];
        // A row with fewer cells than columns leaves the rest of its width in the empty-area
        // colour.
        const int columns = std::min(GetColumnCount(), int(row.cells.size()));
        for (int column = 0; column < columns; ++column) {
            const QRect rect = GetSubItemRect(item, column);
            if (rect.intersects(event->rect()))
                drawCell(painter, row, column, rect);
        }
    }
}

void CQuelm_MsgListCtrl::drawCell(QPainter& painter, LISTCTRL_DATE& row, int column, const QRect& rect) const
{
    LISTCTRL_CELL& cell = row.cells[size_t(column)];
    painter.save();
    painter.setClipRect(rect);
    // The chosen colour is also written back to the row, so the owner can read what the cell
    // shows.
    cell.currentBackground = row.clickedColumn == column ? cell.clickedBackground : cell.background;
    painter.fillRect(rect, toQColor(cell.currentBackground));
    painter.setPen(toQColor(cell.frameColor));
    // The frame ends two pixels short, so each cell's last pixel column and row keep the fill
    // colour.
    painter.drawRect(rect.left(), rect.top(), rect.width() - 2, rect.height() - 2);

    if (cell.check == 0 || cell.check == 1) {
        const QImage& picture = cell.check ? checked_ : unchecked_;
        if (!picture.isNull())
            painter.drawImage(checkBoxRect(rect).topLeft(), picture);
    }
    if (cell.kind == LIST_CELL_IMAGE) {
        // The picture is placed where the text would start, after any check box, and 4 pixels
        // down.
        if (cell.image && !cell.image->isNull())
            painter.drawImage(QPoint(textRect(rect, cell).left(), rect.top() + kImageTop), *cell.image);
    } else {
        const bool hoveredLink = cell.kind == LIST_CELL_LINK && cell.hover == 1;
        painter.setFont(hoveredLink ? linkFont_ : font_);
        painter.setPen(hoveredLink ? kHoveredLink : toQColor(cell.textColor));
        const QRect place = textRect(rect, cell);
        // Intersecting the clip keeps long text inside the padding rather than only inside the
        // cell.
        painter.setClipRect(place, Qt::IntersectClip);
        painter.drawText(place, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fittedText(cell.text, painter.fontMetrics(), place.width()));
    }
    painter.restore();
}
