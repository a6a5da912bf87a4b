#pragma once
// The floating view of one message: sender, time, text and attachments, with a download
// button and reply/forward buttons that hand back to the list page that owns it.
#include <QStringList>
#include <QWidget>

class CSkinButton;
class CTipComboBox;
class QLabel;
class QTextEdit;

class CMsgContentDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 250;
    static constexpr int kHeight = 350;

    // mode 0: inbox ("回复" and "转发"); 1: outbox (one "转发"). The button pictures come from
    // programDirectory + "skin/"; attachment addresses take the scheme of fileHost.
    CMsgContentDlg(const QString& programDirectory, const QString& fileHost, int mode, QWidget* parent);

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
    // To the list page that shows the view: hide it; open the compose window for a message.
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
    QString fileHost_;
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
