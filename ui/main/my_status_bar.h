#pragma once
// The status line: a short text at the bottom-left of the main window's client area, shown for
// a while. Any thread sends it WM_STATUS_TEXT (see app/status_line.h).
#include "platform/message_port.h"

#include <QTimer>
#include <QWidget>

class CMyStatusBar : public QWidget {
    Q_OBJECT
public:
    // Publishes its handle as the process-wide status line.
    explicit CMyStatusBar(QWidget* parent);
    ~CMyStatusBar() override;

    // Room left and right of the text.
    static constexpr int kPadding = 6;

    platform::WindowHandle handle() const { return port_.handle(); }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::LRESULT onMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam);
    void showText(const QString* text, platform::LPARAM displayMs);
    void expire();

    QString text_;
    QTimer timer_;
    platform::MessagePort port_;
};
