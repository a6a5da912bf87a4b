#pragma once
// The floating view of one message: sender, time, text and attachments, with a download
// button and reply/forward buttons that hand back to the list page that owns it.
#include "platform/messages.h"

#include <QStringList>
#include <QWidget>

class CSkinButton;
class CTipComboBox;
class QLabel;
class QTextEdit;

class CMsgContentDlg : public QWidget {
    Q_OBJECT
public:
    // Posted to the owner: hide the view (0, 0); open the compose window (message id, mode).
    static constexpr unsigned WM_HIDE_MESSAGE_VIEW = platform::WM_USER + 93;
    static constexpr unsigned WM_COMPOSE_FROM_VIEW = platform::WM_USER + 94;
    static constexpr int kWidth = 250;
    static constexpr int kHeight = 350;

    // mode 0: inbox ("回复" and "转发"); 1: outbox (one "转发").
    CMsgContentDlg(platform::WindowHandle owner, int mode, QWidget* parent);

    void Fill(const QString& sender, const QString& time, const QString& text, const QString& att,
              const QString& httpHost, qlonglong msgId);

    qlonglong messageId() const { return msgId_; }
    int mode() const { return mode_; }
    const QStringList& addresses() const { return addresses_; }
    CTipComboBox* attachmentBox() const { return attachments_; }
    CSkinButton* downloadButton() const { return download_; }
    QLabel* countText() const { return count_; }
    QLabel* senderText() const { return sender_; }
    QLabel* timeText() const { return time_; }
    QTextEdit* contentBox() const { return content_; }
    CSkinButton* firstButton() const { return first_; }
    CSkinButton* secondButton() const { return second_; }

signals:
    // The same requests as the posted messages, for owners without a message port.
    void hideRequested();
    void composeRequested(qlonglong msgId, int mode);

public slots:
    void Download();
    void OnFirstButton();
    void OnSecondButton();
    void OnClose();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void post(unsigned msg, platform::WPARAM wParam = 0, platform::LPARAM lParam = 0) const;

    platform::WindowHandle owner_;
    int mode_;
    qlonglong msgId_ = -1;
    QStringList addresses_;
    QLabel* sender_;
    QLabel* time_;
    QLabel* attachmentLabel_;
    QLabel* count_;
    CTipComboBox* attachments_;
    CSkinButton* download_;
    QTextEdit* content_;
    CSkinButton* first_;
    CSkinButton* second_;
    CSkinButton* close_;
};
