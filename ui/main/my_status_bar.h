#pragma once
// The status line: a short text at the bottom-left of the main window's client area, shown for
// a while. The main window connects its pages' statusText signals to showText.
#include <QTimer>
#include <QWidget>

class CMyStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit CMyStatusBar(QWidget* parent);

    // Room left and right of the text.
    static constexpr int kPadding = 6;

    const QString& text() const { return text_; }

public slots:
    // displayMs 0 keeps the text until the next one; -1 only places the line again (after the
    // window's size changed) and keeps the text.
    void showText(const QString& text, int displayMs);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void expire();

    QString text_;
    QTimer timer_;
};
