/*
 * A combo box whose drop-down list shows a pop-up tip with the full text of an item that is too
 * wide for the list. eventFilter watches the list's viewport: each mouse move calls showTipFor for
 * the item under the pointer, and leaving or hiding the list calls hideTip. Closing the popup, the
 * single-shot timer and destruction also call hideTip. All boxes share one QLabel, made by the
 * first box and deleted with the last, while tipRow_ holds the item this box shows a tip for, or
 * -1. Excluded indexes sit in a set that the item delegate queries through a callback while
 * painting.
 */
#include "ui/controls/tip_combo_box.h"

#include "ui/controls/tip_combo_item_delegate.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QMouseEvent>

namespace {

// Shared by every box; the user count decides when the label is created and freed.
QLabel* sharedTip = nullptr;
int sharedTipUsers = 0;
constexpr int kTipMargin = 3;

}  // namespace

CTipComboBox::CTipComboBox(QWidget* parent) : QComboBox(parent)
{
    // Post-increment: only the box that finds the count at zero creates the label.
    if (sharedTipUsers++ == 0) {
        sharedTip = new QLabel;
        // Top-most, never activated, and never in the way of the mouse over the list below it.
        sharedTip->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                  Qt::WindowTransparentForInput);
        sharedTip->setAttribute(Qt::WA_ShowWithoutActivating);
        sharedTip->setTextFormat(Qt::PlainText);
        // Together with the stylesheet's 1-pixel border, this leaves kTipMargin pixels between the
        // label's edge and its text.
        sharedTip->setMargin(kTipMargin - 1);
        sharedTip->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid #767676; }"));
    }
    // The delegate gets a callback rather than a copy of the set, so each paint reads the
    // exclusions as they are then.
    setItemDelegate(new CTipComboItemDelegate([this](int row) { return IsExcludedIndex(row); }, this));
    // Mouse tracking sends move events over the list with no button held; they reach the filter
    // installed on its viewport.
    view()->setMouseTracking(true);
    view()->viewport()->installEventFilter(this);
    // The tip is hidden after kTipTimeoutMs even if the mouse stays on the item.
    tipTimer_.setSingleShot(true);
    tipTimer_.setInterval(kTipTimeoutMs);
    connect(&tipTimer_, &QTimer::timeout, this, &CTipComboBox::hideTip);
}

CTipComboBox::~CTipComboBox()
{
    // The tip is hidden before the count drops, so a tip this box showed does not stay up while
    // other boxes keep the label alive.
    hideTip();
    if (--sharedTipUsers == 0) {
        delete sharedTip;
        sharedTip = nullptr;
    }
}

QLabel* CTipComboBox::TipWindow()
{
    return sharedTip;
}

void CTipComboBox::AddExcludedIndex(int index)
{
    excluded_.insert(index);
    // Repaints the list so the highlight follows the change at once when it is open.
    view()->viewport()->update();
}

void CTipComboBox::RemoveExcludedIndex(int index)
{
    excluded_.remove(index);
    view()->viewport()->update();
}

void CTipComboBox::ClearExcludedIndexes()
{
    excluded_.clear();
    view()->viewport()->update();
}

void CTipComboBox::showPopup()
{
    QComboBox::showPopup();
    // The list drops down as wide as the box; wider items are what the tip is for.
    QWidget* popup = view()->window();
    // The list is narrowed only when it sits in its own pop-up window and came out wider than the
    // box.
    if (popup != window() && popup->width() > width())
        popup->resize(width(), popup->height());
}

void CTipComboBox::hidePopup()
{
    // The tip goes first so it does not outlive the list it covers.
    hideTip();
    QComboBox::hidePopup();
}

bool CTipComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view()->viewport()) {
        if (event->type() == QEvent::MouseMove)
            showTipFor(view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
        else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
            hideTip();
    }
    // Events are not consumed here; the base filter still gets every one.
    return QComboBox::eventFilter(watched, event);
}

void CTipComboBox::showTipFor(const QModelIndex& index)
{
    // Moves within the same item keep the tip and timer as they are. An invalid index has row -1,
    // which equals tipRow_ when no tip is up, so moves over empty space then do nothing.
    if (index.row() == tipRow_)
        return;
    hideTip();
    if (!index.isValid())
        return;
    // The row is recorded before the width test, so an item that fits is remembered too, and later
    // moves over it return without measuring again.
    tipRow_ = index.row();
    const QString text = index.data(Qt::DisplayRole).toString();
    // An item spans the list's width, whatever width the view gives its contents.
    QRect item = view()->visualRect(index);
    item.setWidth(view()->viewport()->width() - item.left());
    const int textWidth = QFontMetrics(view()->font()).horizontalAdvance(text);
    // No tip when the text fits beside the delegate's inset: in a 100-pixel item, text up to 98
    // pixels wide shows none.
    if (textWidth <= item.width() - CTipComboItemDelegate::kTextInset)
        return;
    // The tip overhangs the item by 2 pixels on each side, covering it in place.
    const QRect over = item.adjusted(-2, -2, 2, 2);
    sharedTip->setText(text);
    // Over the item, and wide enough for the whole text.
    sharedTip->setGeometry(QRect(view()->viewport()->mapToGlobal(over.topLeft()),
                                 QSize(std::max(over.width(), textWidth + 2 * kTipMargin + 2), over.height())));
    sharedTip->show();
    sharedTip->raise();
    // Each new tip restarts the timeout.
    tipTimer_.start();
}

void CTipComboBox::hideTip()
{
    tipTimer_.stop();
    // The label is hidden only when this box has a tip up, so one box's hideTip does not remove a
    // tip another box shows; the label is also tested for null.
    if (tipRow_ >= 0 && sharedTip)
        sharedTip->hide();
    tipRow_ = -1;
}
