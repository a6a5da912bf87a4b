#pragma once
// The compose window "发送消息": recipients from the garden's tree, the content with its
// counter, SMS, up to five uploaded attachments, and the send worker's two requests.
#include "ui/skinned/skinned_dialog.h"

#include <QStringList>

class CQuelm_TreeCtrl;
class CSkinButton;
class CTipComboBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;
namespace messaging {
class MessageSender;
struct SendResult;
}
namespace session {
class Session;
}

class CSendMsgDlg : public SkinnedDialog {
    Q_OBJECT
public:
    // msgId -1: a new message; mode 0 reply, 1 forward.
    CSendMsgDlg(session::Session& session, qlonglong msgId, int mode, QWidget* parent = nullptr);
    ~CSendMsgDlg() override;

    CQuelm_TreeCtrl* tree() const { return tree_; }
    QTextEdit* contentBox() const { return content_; }
    QLineEdit* recipientsBox() const { return recipients_; }
    QComboBox* listType() const { return listType_; }
    QCheckBox* selectAll() const { return selectAll_; }
    QCheckBox* smsBox() const { return sms_; }
    CTipComboBox* attachmentBox() const { return attachmentBox_; }
    CSkinButton* removeAttachmentButton() const { return removeAttachment_; }
    CSkinButton* sendButton() const { return send_; }
    CSkinButton* addAttachmentButton() const { return addAttachment_; }
    const QStringList& attachments() const { return attachments_; }
    QString counterText() const;

public slots:
    void FillTree(int listType);
    void OnSelectAll();
    void AddAttachment();
    void RemoveAttachment();
    void Send();

signals:
    // A send starts when this returns. Whoever opened the window may adopt the sender
    // (setParent) and take its status texts; otherwise the send belongs to this window and ends
    // with it.
    void sendStarted(messaging::MessageSender* sender);
    // The send worker's outcome reached the window.
    void sendFinished(bool ok);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadSource(qlonglong msgId, int mode);
    void addAttachmentEntry(const QString& entry);
    void showAttachments();
    void treeChecksChanged();
    void contentChanged();
    void onSendFinished(const messaging::SendResult& result);
    void showContentMenu(const QPoint& at);
    int box(const QString& text);

    session::Session& session_;
    QWidget* body_;
    CQuelm_TreeCtrl* tree_;
    QTextEdit* content_;
    QLineEdit* recipients_;
    QComboBox* listType_;
    QCheckBox* selectAll_;
    QCheckBox* sms_;
    QLabel* counter_;
    CSkinButton* addAttachment_;
    CTipComboBox* attachmentBox_;
    CSkinButton* removeAttachment_;
    CSkinButton* send_;
    QStringList attachments_;
};
