#pragma once
// A drop-down list that shows an item's whole text in a pop-up tip while the mouse is over an
// item too wide for the drop-down, and that can keep chosen items out of the selection
// highlight.
#include <QComboBox>
#include <QSet>
#include <QTimer>

class QLabel;

class CTipComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kTipTimeoutMs = 9000;

    explicit CTipComboBox(QWidget* parent = nullptr);
    ~CTipComboBox() override;

    void AddExcludedIndex(int index);
    void RemoveExcludedIndex(int index);
    void ClearExcludedIndexes();
    bool IsExcludedIndex(int index) const { return excluded_.contains(index); }

    // The one tip window all these boxes share; null while no box exists.
    static QLabel* TipWindow();

    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTipFor(const QModelIndex& index);
    void hideTip();

    QSet<int> excluded_;
    QTimer tipTimer_;
    int tipRow_ = -1;
};
