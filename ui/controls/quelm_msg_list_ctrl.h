#pragma once
// The message list: a grid whose cells the control draws from the owner's row records, with
// per-cell check boxes, links, hover and clicked-cell colours; presses and header clicks reach
// the owner through the signals, synchronously, while the press is handled.
#include "ui/controls/listctrl_date.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <memory>
#include <vector>

class CQuelm_HeaderCtrl;
class QHelpEvent;

constexpr unsigned LVHT_NOWHERE = 0x1;
constexpr unsigned LVHT_ONITEMLABEL = 0x4;

struct LVHITTESTINFO {
    QPoint pt;  // viewport coordinates
    unsigned flags = LVHT_NOWHERE;
    int iItem = -1;
    int iSubItem = -1;
};

class CQuelm_MsgListCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CQuelm_MsgListCtrl(QWidget* parent = nullptr);
    ~CQuelm_MsgListCtrl() override;

    // The check-box pictures come from programDirectory + "skin/"; the constructor uses the
    // executable's directory.
    void LoadImages(const QString& programDirectory);

    CQuelm_HeaderCtrl* GetHeaderCtrl() const { return header_; }
    int InsertColumn(int index, const QString& heading, int width);
    bool DeleteColumn(int index);
    int GetColumnCount() const;
    int GetColumnWidth(int index) const;
    void SetColumnWidth(int index, int width);

    // The list takes the row over and destroys it when the row goes.
    int InsertItem(int index, LISTCTRL_DATE* row);
    LISTCTRL_DATE* GetItemData(int index) const;
    int GetItemCount() const { return int(rows_.size()); }
    bool DeleteItem(int index);
    void DeleteAllItems();

    int GetSelectionMark() const { return selection_; }
    void SetSelectionMark(int index);

    // Off while the owner changes many rows; on repaints.
    void SetRedraw(bool redraw);
    // Repaints after the owner changed cell fields.
    void Invalidate();

    int GetRowHeight() const { return rowHeight_; }
    void SetRowHeight(int height);
    QFont GetListFont() const { return font_; }

    // Viewport coordinates; column 0 starts at the row's left edge.
    QRect GetSubItemRect(int item, int subItem) const;
    int SubItemHitTest(LVHITTESTINFO* info) const;

signals:
    // A press on a row: the row record and where it hit. The owner may change or remove rows
    // meanwhile; row is valid only during the call.
    void leftPressed(LISTCTRL_DATE* row, const LVHITTESTINFO& hit);
    void rightPressed(LISTCTRL_DATE* row, const LVHITTESTINFO& hit);
    void columnClicked(int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void drawCell(QPainter& painter, LISTCTRL_DATE& row, int column, const QRect& rect) const;
    QRect checkBoxRect(const QRect& cellRect) const;
    LISTCTRL_CELL* cellAt(const LVHITTESTINFO& hit) const;
    bool setClickedCell(LISTCTRL_DATE* row, int column);
    void clearHover();
    bool holds(const LISTCTRL_DATE* row) const;
    void forget(const LISTCTRL_DATE* row);
    void selectRow(const LISTCTRL_DATE* row);
    QRect textRect(const QRect& cellRect, const LISTCTRL_CELL& cell) const;
    void showCellTip(const QHelpEvent& event);
    void updateLayout();

    std::vector<std::unique_ptr<LISTCTRL_DATE>> rows_;
    LISTCTRL_DATE* clickedRow_ = nullptr;
    LISTCTRL_DATE* hoveredRow_ = nullptr;
    int selection_ = -1;
    int rowHeight_ = 24;
    CQuelm_HeaderCtrl* header_;
    QImage checked_, unchecked_;
    QFont font_, linkFont_;
};
