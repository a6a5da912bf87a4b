#pragma once
// The recipient tree: owner-drawn rows over a background picture, with three-state check
// boxes that keep parents consistent with their children.
#include "ui/controls/tree_item_data.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QFont>
#include <memory>
#include <vector>

class CQuelm_TreeCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Item;
    using HTREEITEM = Item*;

    enum ExpandCode { TVE_COLLAPSE = 1, TVE_EXPAND = 2, TVE_TOGGLE = 3 };
    static constexpr int kRowHeight = 20;

    explicit CQuelm_TreeCtrl(QWidget* parent = nullptr);
    ~CQuelm_TreeCtrl() override;

    // The pictures come from programDirectory + "skin/"; the constructor uses the
    // executable's directory. A missing picture is left out of the drawing.
    void LoadImages(const QString& programDirectory);

    // Appends a row under parent (nullptr: a top-level row).
    HTREEITEM InsertItem(const QString& text, HTREEITEM parent = nullptr);
    // The tree takes the record over; a record set before on the same row is freed.
    void SetItemData(HTREEITEM item, TreeItemData* data);
    TreeItemData* GetItemData(HTREEITEM item) const;
    QString GetItemText(HTREEITEM item) const;
    void SetItemText(HTREEITEM item, const QString& text);

    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    bool ItemHasChildren(HTREEITEM item) const;
    int GetCount() const;

    bool Expand(HTREEITEM item, ExpandCode code);
    bool IsExpanded(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const { return selected_; }
    void SelectItem(HTREEITEM item);

    // Full-row rectangle in viewport coordinates; empty when the row is not shown.
    QRect GetItemRect(HTREEITEM item) const;
    HTREEITEM HitTest(const QPoint& viewportPoint) const;
    // Rows that fit wholly into the viewport.
    int GetVisibleCount() const;

    // Frees every row record and removes every row.
    void DeleteAllItems();
    // Gives state to item, to each later sibling, and to all their descendants.
    void SetCheckRecursive(HTREEITEM item, int state);
    // Makes the ancestors of item agree after item became state.
    void UpdateParentChecks(HTREEITEM item, int state);

signals:
    // A click on a row's check box, after the checks below and above it changed.
    void checkToggled(CQuelm_TreeCtrl::HTREEITEM item, TreeItemData* data);
    // A click elsewhere on a row, after it was selected (and toggled open or shut).
    void leftPressed(CQuelm_TreeCtrl::HTREEITEM item, TreeItemData* data);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    std::vector<HTREEITEM> visibleRows() const;
    int rowOf(HTREEITEM item) const;
    void drawRow(QPainter& painter, HTREEITEM item, const QRect& rowRect) const;
    QRect checkBoxHitRect(HTREEITEM item, const QRect& rowRect) const;
    void setCheck(HTREEITEM item, int state);
    void rebuildBackground();
    void updateScrollBar();

    std::vector<std::unique_ptr<Item>> roots_;
    HTREEITEM selected_ = nullptr;
    HTREEITEM hot_ = nullptr;

    QImage checked_, unchecked_, indeterminate_, expandSign_, collapseSign_;
    QImage backgroundPicture_;
    QImage background_;  // the picture stretched over the viewport
    QFont font_;
    bool expandSigns_ = true;  // the check box moves 16 pixels right to leave room for the sign
};

// Rows are handed out by pointer only.
Q_DECLARE_OPAQUE_POINTER(CQuelm_TreeCtrl::HTREEITEM)
