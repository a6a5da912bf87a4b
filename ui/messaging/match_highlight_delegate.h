#pragma once
// Draws a text cell with the found words marked: the item's MatchRangesRole holds the places
// (a list of QPoint(start, length)) as the search found them.
#include <QStyledItemDelegate>

class MatchHighlightDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int MatchRangesRole = Qt::UserRole + 7;
    static inline const QColor kMarkColour{255, 214, 102};

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
