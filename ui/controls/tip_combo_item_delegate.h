#pragma once
// Draws the items of a CTipComboBox: the text on the item's background, selection in the
// highlight colours unless the owner excluded the item, disabled items in grey.
#include <QStyledItemDelegate>
#include <functional>

class CTipComboItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using ExcludedTest = std::function<bool(int row)>;

    CTipComboItemDelegate(ExcludedTest excluded, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kTextInset = 2;

private:
    ExcludedTest excluded_;
};
