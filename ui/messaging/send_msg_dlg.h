#pragma once
// The compose window "发送消息": recipients from the garden's tree, the content with its
// counter, SMS, up to five uploaded attachments, and the send worker's two requests.
#include "platform/message_port.h"
#include "ui/skinned/skinned_dialog.h"

#include <QFutureWatcher>
#include <QStringList>

class CQuelm_TreeCtrl;
class CSkinButton;
class CTipComboBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;
struct CONTROL_NOTIFY;

class CSendMsgDlg : public SkinnedDialog {
    Q_OBJECT
public:
    // From the upload window (sent): wParam the local path, lParam the stored name (QString*).
    static constexpr unsigned WM_ATTACHMENT_UPLOADED = platform::WM_USER + 2;
    static constexpr int kTreeId = 1002;

    // msgId -1: a new message; mode 0 reply, 1 forward.
    CSendMsgDlg(qlonglong msgId, int mode, QWidget* parent = nullptr);
    ~CSendMsgDlg() override;

    platform::WindowHandle handle() const { return port_.handle(); }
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
    // The send worker's outcome reached the window.
    void sendFinished(bool ok);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    platform::LRESULT onMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam);
    void loadSource(qlonglong msgId, int mode);
    void addAttachmentEntry(const QString& entry);
    void showAttachments();
    void treeChecksChanged();
    void contentChanged();
    void onSendFinished(bool ok);
    void showContentMenu(const QPoint& at);
    int box(const QString& text) const;

    platform::MessagePort port_;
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
    QFutureWatcher<bool> sending_;
};
