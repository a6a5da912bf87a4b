#pragma once
// The flat green column header of the message list; columns are resized by dragging their
// right edge and report clicks.
#include <QFont>
#include <QWidget>
#include <vector>

class CQuelm_HeaderCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 24;

    explicit CQuelm_HeaderCtrl(QWidget* parent = nullptr);

    int InsertItem(int index, const QString& text, int width);
    bool DeleteItem(int index);
    int GetItemCount() const { return int(items_.size()); }
    QString GetItemText(int index) const;
    void SetItemText(int index, const QString& text);
    int GetItemWidth(int index) const;
    void SetItemWidth(int index, int width);
    // Left edge of the item in content coordinates (before scrolling).
    int GetItemLeft(int index) const;
    int GetTotalWidth() const;
    // Item rectangle in header coordinates, scrolling applied.
    QRect GetItemRect(int index) const;

    // The horizontal scroll position of the list below.
    void SetOffset(int offset);

    QSize sizeHint() const override;

signals:
    void layoutChanged();
    void itemClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Item {
        QString text;
        int width = 0;
    };
    int dividerAt(int x) const;
    int itemAt(int x) const;

    std::vector<Item> items_;
    int offset_ = 0;
    int tracking_ = -1;
    int pressed_ = -1;
    QFont textFont_;
};
