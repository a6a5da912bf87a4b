/*
 * Draws and drives a skinned tree of text rows, where each Item owns its children and an optional
 * TreeItemData record that supplies check state, indent level, a count and a kind used for colour.
 * visibleRows recomputes the shown rows on demand with a pre-order walk that descends only into
 * expanded items. The vertical scroll bar counts whole rows, so rowOf, HitTest, GetItemRect,
 * SelectItem and paintEvent all index that list from the scroll value. Each row is painted into an
 * off-screen image over a slice of the cached background picture, tinted when selected or hot,
 * then copied to the viewport. A left press either toggles a row's check box, pushing the new
 * state down its subtree and up its ancestors, or selects the row and toggles its expansion; the
 * owner hears of it through a signal after the change.
 */
#include "ui/controls/quelm_tree_ctrl.h"

#include "ui/controls/gdi_font.h"
#include "ui/controls/skin_image.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

struct CQuelm_TreeCtrl::Item {
    QString text;
    std::unique_ptr<TreeItemData> data;
    Item* parent = nullptr;
    std::vector<std::unique_ptr<Item>> children;
    bool expanded = false;
};

namespace {

// Indent per level in pixels; a row's check box and text shift right by this much for each level
// in its record.
constexpr int kLevelIndent = 20;
// Opacity, out of 255, at which the background slice is laid over the grey highlight: a selected
// row blends in less picture (100) than a hot row (170), so it looks greyer.
constexpr int kHighlightSelected = 100;
constexpr int kHighlightHot = 170;

// A row without a record reads as a zero record.
const TreeItemData& recordOf(const TreeItemData* data)
{
    // One shared instance for every row without a record, so callers read fields without null
    // tests.
    static const TreeItemData none;
    return data ? *data : none;
}

}  // namespace

CQuelm_TreeCtrl::CQuelm_TreeCtrl(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking makes mouseMoveEvent fire without a button held, which is what moves the hot
    // row.
    viewport()->setMouseTracking(true);
    // paintEvent covers the whole dirty area with rows or background, so Qt need not clear it
    // first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The scroll value counts rows, not pixels; one arrow click moves one row.
    verticalScrollBar()->setSingleStep(1);
    font_ = gdiFont(QStringLiteral("Tahoma"), 17, 17);
    LoadImages(QCoreApplication::applicationDirPath());
}

CQuelm_TreeCtrl::~CQuelm_TreeCtrl()
{
    DeleteAllItems();
}

void CQuelm_TreeCtrl::LoadImages(const QString& programDirectory)
{
    const QDir dir(programDirectory);
    auto skin = [&dir](const char* name) { return dir.filePath(QStringLiteral("skin/") + QLatin1String(name)); };
    checked_ = loadSkinImage(skin("checkbox_hot_select.bmp"), false);
    unchecked_ = loadSkinImage(skin("checkbox_hot.bmp"), false);
    indeterminate_ = loadSkinImage(skin("indeterminate.bmp"), false);
    expandSign_ = loadSkinImage(skin("expand.png"));
    collapseSign_ = loadSkinImage(skin("unexpand.png"));
    backgroundPicture_ = loadSkinImage(skin("bk.png"));
    // Rows drawn from now on take their slices from this rebuilt cache.
    rebuildBackground();
    viewport()->update();
}

// Appends the item as the last child of parent, or as the last root when parent is null. The
// handle stays valid until the item is removed, since the item lives in a unique_ptr. Indentation
// does not follow tree depth: drawing takes it from the record's level.
CQuelm_TreeCtrl::HTREEITEM CQuelm_TreeCtrl::InsertItem(const QString& text, HTREEITEM parent)
{
    auto item = std::make_unique<Item>();
    item->text = text;
    item->parent = parent;
    HTREEITEM handle = item.get();
    (parent ? parent->children : roots_).push_back(std::move(item));
    // A new row under an expanded parent changes the scroll range.
    updateScrollBar();
    viewport()->update();
    return handle;
}

// Takes ownership of data; with a null item there is nowhere to keep it, so it is deleted at once.
void CQuelm_TreeCtrl::SetItemData(HTREEITEM item, TreeItemData* data)
{
    if (!item) {
        delete data;
        return;
    }
    // Passing the record an item already owns must not reach reset, because reset with the same
    // pointer would delete the record still in use.
    if (item->data.get() != data)
        item->data.reset(data);
}

TreeItemData* CQuelm_TreeCtrl::GetItemData(HTREEITEM item) const
{
    return item ? item->data.get() : nullptr;
}

QString CQuelm_TreeCtrl::GetItemText(HTREEITEM item) const
{
    return item ? item->text : QString();
}

void CQuelm_TreeCtrl::SetItemText(HTREEITEM item, const QString& text)
{
    if (!item)
        return;
    item->text = text;
    viewport()->update();
}

CQuelm_TreeCtrl::HTREEITEM CQuelm_TreeCtrl::GetRootItem() const
{
    return roots_.empty() ? nullptr : roots_.front().get();
}

CQuelm_TreeCtrl::HTREEITEM CQuelm_TreeCtrl::GetChildItem(HTREEITEM item) const
{
    // A null item stands for the invisible top, whose children are the roots.
    const auto& children = item ? item->children : roots_;
    return children.empty() ? nullptr : children.front().get();
}

namespace {

using Siblings = std::vector<std::unique_ptr<CQuelm_TreeCtrl::Item>>;

// Linear search by identity, so each sibling lookup costs O(siblings).
Siblings::const_iterator findIn(const Siblings& siblings, const CQuelm_TreeCtrl::Item* item)
{
    return std::find_if(siblings.begin(), siblings.end(), [item](const auto& p) { return p.get() == item; });
}

}  // namespace

CQuelm_TreeCtrl::HTREEITEM CQuelm_TreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    if (!item)
        return nullptr;
    const auto& siblings = item->parent ? item->parent->children : roots_;
    auto it = findIn(siblings, item);
    // Null when item is the last sibling or is not found among its siblings.
    return it == siblings.end() || std::next(it) == siblings.end() ? nullptr : std::next(it)->get();
}

CQuelm_TreeCtrl::HTREEITEM CQuelm_TreeCtrl::GetPrevSiblingItem(HTREEITEM item) const
{
    if (!item)
        return nullptr;
    const auto& siblings = item->parent ? item->parent->children : roots_;
    auto it = findIn(siblings, item);
    return it == siblings.end() || it == siblings.begin() ? nullptr : std::prev(it)->get();
}

CQuelm_TreeCtrl::HTREEITEM CQuelm_TreeCtrl::GetParentItem(HTREEITEM item) const
{
    return item ? item->parent : nullptr;
}

bool CQuelm_TreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    return item && !item->children.empty();
}

int CQuelm_TreeCtrl::GetCount() const
{
    int count = 0;
    // Counts every item, collapsed subtrees included, unlike visibleRows; the lambda recurses by
    // taking itself as an argument.
    auto countIn = [&count](const Siblings& siblings, auto& self) -> void {
        for (const auto& child : siblings) {
            ++count;
            self(child->children, self);
        }
    };
    countIn(roots_, countIn);
    return count;
}

bool CQuelm_TreeCtrl::Expand(HTREEITEM item, ExpandCode code)
{
    // Null and childless items report false; an item already in the requested state reports true
    // without repainting.
    if (!ItemHasChildren(item))
        return false;
    const bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !item->expanded);
    if (item->expanded == expand)
        return true;
    item->expanded = expand;
    // Only descendants of item vanish, so each ancestor walk starts at the parent: a selected
    // descendant moves the selection to item, a hot descendant clears hot, and item itself keeps
    // either role.
    if (!expand) {
        // A row that disappears cannot stay selected or hot.
        for (HTREEITEM p = selected_ ? selected_->parent : nullptr; p; p = p->parent)
            if (p == item)
                selected_ = item;
        for (HTREEITEM p = hot_ ? hot_->parent : nullptr; p; p = p->parent)
            if (p == item)
                hot_ = nullptr;
    }
    updateScrollBar();
    viewport()->update();
    return true;
}

bool CQuelm_TreeCtrl::IsExpanded(HTREEITEM item) const
{
    return item && item->expanded;
}

// Null clears the selection without scrolling. Otherwise the scroll value moves just enough to
// show the row: with first 10 and 5 rows fitting, row 17 sets the value to 13, showing rows 13 to
// 17. An item inside a collapsed subtree is selected but not scrolled to.
void CQuelm_TreeCtrl::SelectItem(HTREEITEM item)
{
    selected_ = item;
    const int row = rowOf(item);
    if (row >= 0) {
        const int first = verticalScrollBar()->value();
        // At least one, so a viewport shorter than a row still scrolls to the row.
        const int fit = std::max(1, GetVisibleCount());
        if (row < first)
            verticalScrollBar()->setValue(row);
        else if (row >= first + fit)
            verticalScrollBar()->setValue(row - fit + 1);
    }
    viewport()->update();
}

// Pre-order, each item followed by its subtree when expanded, which is the on-screen order. It is
// rebuilt on every call, so hit tests, row lookups and painting each cost O(items).
std::vector<CQuelm_TreeCtrl::HTREEITEM> CQuelm_TreeCtrl::visibleRows() const
{
    std::vector<HTREEITEM> rows;
    auto collect = [&rows](const Siblings& siblings, auto& self) -> void {
        for (const auto& child : siblings) {
            rows.push_back(child.get());
            if (child->expanded)
                self(child->children, self);
        }
    };
    collect(roots_, collect);
    return rows;
}

// -1 for null and for items inside a collapsed subtree.
int CQuelm_TreeCtrl::rowOf(HTREEITEM item) const
{
    const auto rows = visibleRows();
    auto it = std::find(rows.begin(), rows.end(), item);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

// Empty for hidden items, rows scrolled above the top and rows starting below the viewport; the
// last row may reach past the bottom.
QRect CQuelm_TreeCtrl::GetItemRect(HTREEITEM item) const
{
    const int row = rowOf(item);
    const int first = verticalScrollBar()->value();
    if (row < first)
        return {};
    const QRect rect(0, (row - first) * kRowHeight, viewport()->width(), kRowHeight);
    return rect.top() < viewport()->height() ? rect : QRect();
}

CQuelm_TreeCtrl::HTREEITEM CQuelm_TreeCtrl::HitTest(const QPoint& point) const
{
    // Points above or beside the viewport hit nothing; points below the last row fail the size
    // check instead.
    if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return nullptr;
    const auto rows = visibleRows();
    // The scroll value is the first shown row, so the offset in whole rows is added to it.
    const size_t row = size_t(verticalScrollBar()->value() + point.y() / kRowHeight);
    return row < rows.size() ? rows[row] : nullptr;
}

// Counts whole rows only; a partly shown last row is left out.
int CQuelm_TreeCtrl::GetVisibleCount() const
{
    return viewport()->height() / kRowHeight;
}

void CQuelm_TreeCtrl::DeleteAllItems()
{
    // Records go with their rows (unique_ptr), children before the next sibling.
    roots_.clear();
    // Every handle given out before now points at a freed item, these two included.
    selected_ = nullptr;
    hot_ = nullptr;
    updateScrollBar();
    viewport()->update();
}

// Items without a record keep no check state, so nothing changes.
void CQuelm_TreeCtrl::setCheck(HTREEITEM item, int state)
{
    if (TreeItemData* data = GetItemData(item))
        data->checkState = state;
}

// Sets item, every later sibling and all their descendants, expanded or not; callers pass a first
// child to cover a whole subtree.
void CQuelm_TreeCtrl::SetCheckRecursive(HTREEITEM item, int state)
{
    for (; item; item = GetNextSiblingItem(item)) {
        setCheck(item, state);
        SetCheckRecursive(GetChildItem(item), state);
    }
    viewport()->update();
}

// States are 0 unchecked, 1 partly checked and 2 checked, as drawRow shows them. Climbing from
// item, a parent whose other children all hold state takes state too. Otherwise it becomes 1, and
// from then on 1 climbs. Example: P has children A at 2 and B at 0; B becoming 2 sets P to 2, and
// the climb continues with P's siblings. Children without a record count as 0.
void CQuelm_TreeCtrl::UpdateParentChecks(HTREEITEM item, int state)
{
    for (HTREEITEM parent = GetParentItem(item); parent; item = parent, parent = GetParentItem(item)) {
        const bool allAgree = std::all_of(parent->children.begin(), parent->children.end(), [&](const auto& sibling) {
            return sibling.get() == item || recordOf(sibling->data.get()).checkState == state;
        });
        if (allAgree) {
            setCheck(parent, state);
            continue;
        }
        // A partly checked parent already has consistent ancestors.
        if (recordOf(parent->data.get()).checkState == 1)
            break;
        // Ancestors above a parent that is now partial hold a descendant that disagrees, so 1 is
        // what climbs further.
        setCheck(parent, 1);
        state = 1;
    }
    viewport()->update();
}

// Must match where drawRow puts the box, which is drawRow's x less 17: level * 20 + 19 with expand
// signs, + 3 without. The rect is 18 high and centred on the row, taller than the drawn 15-pixel
// box; level 1 with signs spans x 39 to 53.
QRect CQuelm_TreeCtrl::checkBoxHitRect(HTREEITEM item, const QRect& rowRect) const
{
    const int level = recordOf(GetItemData(item)).level;
    const int left = rowRect.left() + level * kLevelIndent + (expandSigns_ ? 19 : 3);
    const int top = (rowRect.top() + rowRect.top() + rowRect.height()) / 2 - 9;
    return QRect(left, top, 15, 18);
}

void CQuelm_TreeCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    HTREEITEM item = HitTest(point);
    if (!item)
        return;
    TreeItemData* data = GetItemData(item);
    if (data && checkBoxHitRect(item, GetItemRect(item)).contains(point)) {
        // A partial box (1) lacks bit 2, so like an unchecked one it becomes checked; a checked
        // box clears.
        const int state = (data->checkState & 2) ? 0 : 2;
        data->checkState = state;
        // Parents first, then the subtree; the toggle changes records only and neither selects nor
        // expands the row.
        UpdateParentChecks(item, state);
        SetCheckRecursive(GetChildItem(item), state);
        viewport()->update();
        emit checkToggled(item, data);
        return;
    }
    if (item != selected_)
        SelectItem(item);
    // Any press on a row with children toggles it, not only a press on the sign.
    if (ItemHasChildren(item))
        Expand(item, TVE_TOGGLE);
    // data is null for a row without a record.
    emit leftPressed(item, data);
}

void CQuelm_TreeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // The press did all the work.
    event->accept();
}

void CQuelm_TreeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    // Null over empty space, which clears the hot row.
    HTREEITEM hot = HitTest(event->position().toPoint());
    if (hot != hot_) {
        hot_ = hot;
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CQuelm_TreeCtrl::keyPressEvent(QKeyEvent* event)
{
    const auto rows = visibleRows();
    // -1 when nothing is selected or the selection is hidden.
    const int row = rowOf(selected_);
    switch (event->key()) {
    case Qt::Key_Up:
        if (row > 0)
            SelectItem(rows[size_t(row - 1)]);
        break;
    case Qt::Key_Down:
        // With no shown selection, Down starts at the first row.
        if (row + 1 < int(rows.size()))
            SelectItem(rows[size_t(row + 1)]);
        else if (row < 0 && !rows.empty())
            SelectItem(rows.front());
        break;
    case Qt::Key_Left:
        // Left collapses an open item first; only a closed one moves to its parent.
        if (IsExpanded(selected_))
            Expand(selected_, TVE_COLLAPSE);
        else if (selected_ && selected_->parent)
            SelectItem(selected_->parent);
        break;
    case Qt::Key_Right:
        // Expand ignores null and childless items.
        Expand(selected_, TVE_EXPAND);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

bool CQuelm_TreeCtrl::viewportEvent(QEvent* event)
{
    // Once the pointer leaves the viewport no move event arrives to clear the hot row, so it is
    // cleared here.
    if (event->type() == QEvent::Leave && hot_) {
        hot_ = nullptr;
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Rows are laid out from the scroll value at paint time, so a full repaint replaces pixel
// scrolling.
void CQuelm_TreeCtrl::scrollContentsBy(int, int)
{
    viewport()->update();
}

void CQuelm_TreeCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The cache must match the viewport in logical size and pixel ratio, so that slices taken at
    // row positions line up with what is on screen.
    if (skinImageSize(background_) != viewport()->size() ||
        background_.devicePixelRatio() != viewport()->devicePixelRatio())
        rebuildBackground();
    // A different number of rows fits now, which changes the page step and the range.
    updateScrollBar();
}

void CQuelm_TreeCtrl::rebuildBackground()
{
    // At least 1 by 1, so the canvas is never empty before the viewport has a size.
    const QSize size = viewport()->size().expandedTo(QSize(1, 1));
    background_ = deviceCanvas(size, viewport()->devicePixelRatio());
    // White shows wherever no picture loaded.
    background_.fill(Qt::white);
    if (!backgroundPicture_.isNull()) {
        QPainter painter(&background_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), backgroundPicture_);
    }
}

// The range counts first-row positions: 30 shown rows with 12 fitting gives 0 to 18, so the last
// row ends at the bottom; when all rows fit, the range is 0 to 0.
void CQuelm_TreeCtrl::updateScrollBar()
{
    const int rows = int(visibleRows().size());
    const int fit = GetVisibleCount();
    verticalScrollBar()->setPageStep(std::max(1, fit));
    verticalScrollBar()->setRange(0, std::max(0, rows - fit));
}

void CQuelm_TreeCtrl::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    const auto rows = visibleRows();
    const int first = verticalScrollBar()->value();
    const int width = viewport()->width();
    int y = 0;
    // Runs from the first shown row to the last row or the viewport bottom, so the final row may
    // be cut off.
    for (size_t i = size_t(first); i < rows.size() && y < viewport()->height(); ++i, y += kRowHeight) {
        const QRect rowRect(0, y, width, kRowHeight);
        // Rows outside the dirty area are skipped; opaque painting keeps their old pixels.
        if (rowRect.intersects(area))
            drawRow(painter, rows[i], rowRect);
    }
    // Below the last row the background picture shows.
    const QRect rest = QRect(0, y, width, viewport()->height() - y).intersected(area);
    if (!rest.isEmpty())
        painter.drawImage(rest, background_, skinSourceRect(background_, rest));
}

void CQuelm_TreeCtrl::drawRow(QPainter& screen, HTREEITEM item, const QRect& rowRect) const
{
    const TreeItemData& data = recordOf(GetItemData(item));
    const int width = rowRect.width();
    // The part of the background behind this row; the row paints over it so the text sits on the
    // picture.
    const QImage slice = background_.copy(skinSourceRect(background_, rowRect));
    // The row is built off screen and copied to the viewport in one step.
    QImage row = deviceCanvas(rowRect.size(), background_.devicePixelRatio());
    QPainter painter(&row);

    // Selection wins over hot when one item is both.
    const int alpha = item == selected_ ? kHighlightSelected : item == hot_ ? kHighlightHot : 0;
    if (alpha) {
        row.fill(QColor(200, 200, 200));
        // A round rectangle of corner radius 2 from x = 1 to width - 2, framed in white.
        const QRegion rounded = QRegion(2, 0, width - 5, kRowHeight) + QRegion(1, 1, width - 3, kRowHeight - 2);
        painter.setPen(Qt::white);
        painter.drawLine(2, 0, width - 4, 0);
        painter.drawLine(2, kRowHeight - 1, width - 4, kRowHeight - 1);
        painter.drawLine(1, 1, 1, kRowHeight - 2);
        painter.drawLine(width - 3, 1, width - 3, kRowHeight - 2);
        // Blends the background slice over the grey at the highlight alpha.
        painter.setOpacity(alpha / 255.0);
        painter.drawImage(0, 0, slice);
        painter.setOpacity(1.0);
        // Outside the rounded shape the slice is copied unblended, so the corners and edges show
        // plain background.
        painter.setClipRegion(QRegion(QRect(QPoint(), rowRect.size())) - rounded);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, slice);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipping(false);
    } else {
        // Source copies the slice's pixels as they are, replacing whatever the new canvas held.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, slice);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    // Where the text starts. With expand signs, the box sits at x - 17 and the sign at x - 28:
    // level 2 gives x 76, the box from 59 and the sign from 48. Without signs, level 2 gives x 60
    // and the box from 43.
    const int x = expandSigns_ ? data.level * kLevelIndent + 36 : (data.level + 1) * kLevelIndent;
    const QImage& box = data.checkState == 2 ? checked_ : data.checkState == 1 ? indeterminate_ : unchecked_;
    if (!box.isNull())
        painter.drawImage(QRect(x - 17, 2, 15, 15), box);
    if (expandSigns_ && ItemHasChildren(item)) {
        const QImage& sign = item->expanded ? expandSign_ : collapseSign_;
        if (!sign.isNull())
            painter.drawImage(QRect(x - 28, 3, 9, 11), sign);
    }

    QString label = item->text;
    // A nonzero count is appended after a space.
    if (data.count != 0)
        label += QStringLiteral(" %1").arg(data.count);
    painter.setFont(font_);
    // Kind 2 draws red; any other kind draws black.
    painter.setPen(data.kind == 2 ? QColor(255, 0, 0) : QColor(0, 0, 0));
    painter.drawText(QRect(x, 0, width - x + (expandSigns_ ? 16 : 0), kRowHeight), Qt::AlignLeft | Qt::AlignTop, label);
    // Painting on the row image must end before that image is used as a source.
    painter.end();

    screen.drawImage(rowRect.topLeft(), row);
}
