/*
 * Paints combo-box items by hand instead of through the style: a flat fill in Highlight or Base,
 * then the display text inset by kTextInset. Rows that the ExcludedTest callback reports keep the
 * unselected colours even when selected. The callback is stored and called on every paint, so the
 * set it reads can change between paints.
 */
#include "ui/controls/tip_combo_item_delegate.h"

#include <QPainter>

CTipComboItemDelegate::CTipComboItemDelegate(ExcludedTest excluded, QObject* parent)
    : QStyledItemDelegate(parent), excluded_(std::move(excluded))
{
}

void CTipComboItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPalette& palette = option.palette;
    // An item is enabled only when both the model flags and the view state say so.
    const bool enabled = (index.flags() & Qt::ItemIsEnabled) && (option.state & QStyle::State_Enabled);
    // An excluded row looks unselected even while it is the selected one, so the list shows no
    // highlight on it.
    const bool highlighted = (option.state & QStyle::State_Selected) && !excluded_(index.row());
    painter->save();
    // Active-group colours are used whatever the window's focus state.
    painter->fillRect(option.rect, highlighted ? palette.color(QPalette::Active, QPalette::Highlight)
                                               : palette.color(QPalette::Active, QPalette::Base));
    QColor text = highlighted ? palette.color(QPalette::Active, QPalette::HighlightedText)
                              : palette.color(QPalette::Active, QPalette::Text);
    // Disabled items take the grey text colour but keep the fill chosen above.
    if (!enabled)
        text = palette.color(QPalette::Disabled, QPalette::Text);
    painter->setPen(text);
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(kTextInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize CTipComboItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics metrics(option.font);
    // Text width plus the inset on both sides, and font height plus 4; 80-pixel text gives a width
    // of 84.
    return QSize(metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2 * kTextInset,
                 metrics.height() + 4);
}
