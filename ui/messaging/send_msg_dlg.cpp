/*
 * Builds the compose window at fixed positions and fills the recipient tree from the session's
 * teacher and class lists. loadSource then preloads from the message msgId names: a forward's
 * content and attachments, or a reply's sender checked in the tree. Tree clicks, the select-all
 * box and the list-type combo all end in treeChecksChanged, which rewrites the recipients line and
 * the select-all state. Attachments are uploaded one at a time through a modal upload window. Send
 * gathers a draft, lets PrepareSend refuse it, then hands the job to a MessageSender; when it
 * finishes, the button is re-enabled and, on success, the form is cleared.
 */
#include "ui/messaging/send_msg_dlg.h"

#include "session/session.h"
#include "core/login/service_endpoint.h"
#include "core/messaging/attachment_upload.h"
#include "core/messaging/attachments.h"
#include "core/messaging/compose_source.h"
#include "core/messaging/compose_text.h"
#include "core/messaging/message_send.h"
#include "core/messaging/message_sender.h"
#include "ui/skinned/message_box.h"
#include "ui/controls/limited_text_edit.h"
#include "ui/controls/quelm_tree_ctrl.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/tip_combo_box.h"
#include "ui/messaging/messaging_widgets.h"
#include "ui/messaging/recipient_tree.h"
#include "ui/messaging/upload_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>

using namespace messaging;

namespace {
constexpr int kCaptionHeight = 28;
// The client area below the caption band: the minimum size becomes 560 x 448 with the caption, and
// the constructor sizes the window to 562 x 450, two pixels larger each way.
constexpr QSize kClientSize(560, 420);
}  // namespace

CSendMsgDlg::CSendMsgDlg(session::Session& session, qlonglong msgId, int mode, QWidget* parent)
    : SkinnedDialog(parent, Look{kCaptionHeight, kClientSize.width(), kClientSize.height() + kCaptionHeight, 200, 0}, session.data().ProgramDirectory),
      session_(session),
      body_(new QWidget(this))
{
    setWindowTitle(QStringLiteral("发送消息"));
    const QString& dir = session_.data().ProgramDirectory;

    auto* to = new QLabel(QStringLiteral("收件人:"), body_);
    to->setGeometry(30, 30, 52, 22);
    recipients_ = new QLineEdit(body_);
    recipients_->setReadOnly(true);
    recipients_->setGeometry(84, 29, 206, 24);
    content_ = new LimitedTextEdit(kContentLimit, body_);
    content_->setFont(QFont(QStringLiteral("微软雅黑"), 12));
    content_->setGeometry(30, 62, 260, 286);
    content_->setContextMenuPolicy(Qt::CustomContextMenu);
    sms_ = new QCheckBox(QStringLiteral("同时发送到手机"), body_);
    sms_->setGeometry(30, 352, 130, 20);
    counter_ = new QLabel(body_);
    counter_->setGeometry(170, 354, 120, 16);
    counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    addAttachment_ = MakeMessagingButton(dir, QStringLiteral("添加附件"), body_, 72);
    addAttachment_->move(30, 382);
    attachmentBox_ = new CTipComboBox(body_);
    attachmentBox_->setGeometry(108, 382, 150, 24);
    removeAttachment_ = MakeMessagingButton(dir, QStringLiteral("移除"), body_, 40);
    removeAttachment_->setToolTip(QStringLiteral("移除选中的附件"));
    removeAttachment_->move(262, 382);

    listType_ = new QComboBox(body_);
    listType_->addItems({QStringLiteral("师生名单"), QStringLiteral("班级名单")});
    listType_->setGeometry(310, 29, 110, 24);
    selectAll_ = new QCheckBox(QStringLiteral("全选/全不选"), body_);
    selectAll_->setGeometry(430, 30, 110, 22);
    tree_ = new CQuelm_TreeCtrl(body_);
    tree_->LoadImages(dir);
    tree_->setGeometry(310, 62, 220, 310);
    send_ = MakeMessagingButton(dir, QStringLiteral("发送"), body_, 80, 26);
    send_->move(450, 381);

    // The combo index is passed straight to FillTree as the list type: 0 is teachers and children,
    // 1 is classes only.
    connect(listType_, &QComboBox::currentIndexChanged, this, &CSendMsgDlg::FillTree);
    connect(selectAll_, &QCheckBox::clicked, this, &CSendMsgDlg::OnSelectAll);
    connect(addAttachment_, &QPushButton::clicked, this, &CSendMsgDlg::AddAttachment);
    connect(removeAttachment_, &QPushButton::clicked, this, &CSendMsgDlg::RemoveAttachment);
    connect(send_, &QPushButton::clicked, this, &CSendMsgDlg::Send);
    connect(content_, &QTextEdit::textChanged, this, &CSendMsgDlg::contentChanged);
    connect(content_, &QTextEdit::cursorPositionChanged, this, [this] { counter_->setText(counterText()); });
    connect(sms_, &QCheckBox::toggled, this, [this] { counter_->setText(counterText()); });
    // Every checkbox toggle in the tree rewrites the recipients line and the select-all state.
    connect(tree_, &CQuelm_TreeCtrl::checkToggled, this, &CSendMsgDlg::treeChecksChanged);
    connect(content_, &QWidget::customContextMenuRequested, this, &CSendMsgDlg::showContentMenu);

    // The window is resized before body_ is placed, so body_ covers the client area of the final
    // size; resizeEvent keeps it there afterwards.
    resize(kClientSize.width() + 2, kClientSize.height() + kCaptionHeight + 2);
    body_->setGeometry(contentsRect());
    // The combo was already at index 0 before the connection was made, so no signal fires for it
    // and the first fill is done here.
    FillTree(recipients::TeachersAndChildren);
    // The attachment box and its remove button stay hidden until an attachment exists;
    // showAttachments toggles them along with the list.
    attachmentBox_->hide();
    removeAttachment_->hide();
    // This runs after the tree is filled, because a reply looks up its sender's row in the tree.
    loadSource(msgId, mode);
    // This covers content that did not change. Content that setPlainText put in already updated
    // the counter through textChanged.
    counter_->setText(counterText());
}

CSendMsgDlg::~CSendMsgDlg() = default;

void CSendMsgDlg::resizeEvent(QResizeEvent* event)
{
    SkinnedDialog::resizeEvent(event);
    body_->setGeometry(contentsRect());
}

int CSendMsgDlg::box(const QString& text)
{
    return platform::messageBox(text, platform::kAppCaption, platform::MB_OK, this);
}

QString CSendMsgDlg::counterText() const
{
    return ContentCounterText(content_->toPlainText(), sms_->isChecked());
}

void CSendMsgDlg::FillTree(int listType)
{
    const session::SessionData& s = session_.data();
    // The combo index is cast directly to the ListType enum.
    recipients::Fill(*tree_, recipients::ListType(listType), s.TeacherList, s.ClassList);
    // A refill replaces the rows, so the recipients line and the select-all box are recomputed
    // from the tree as Fill leaves it.
    treeChecksChanged();
}

void CSendMsgDlg::loadSource(qlonglong msgId, int mode)
{
    const QString dir = session_.data().ProgramDirectory;
    // A forward takes the stored content and each stored attachment entry, and leaves the
    // recipients for the user to choose.
    if (mode == int(ComposeMode::Forward)) {
        const ForwardSource source = LoadForwardSource(dir, msgId);
        content_->setPlainText(source.content);
        for (const QString& entry : source.attachments)
            addAttachmentEntry(entry);
        return;
    }
    // Every mode other than forward reaches here, including a new message. Nothing changes when no
    // stored message is found.
    const ReplySource source = LoadReplySource(dir, msgId);
    if (!source.found)
        return;
    // The sender id is narrowed to int to match the tree's ids. Check marks the row as a click
    // would, so its parents and children stay consistent.
    if (CQuelm_TreeCtrl::HTREEITEM item = recipients::FindById(*tree_, int(source.sendId)))
        recipients::Check(*tree_, item);
    selectAll_->setChecked(recipients::AllChecked(*tree_));
    // The recipients line is set from the source rather than from CheckedText, so it reads as the
    // source gives it even when no row matched.
    recipients_->setText(source.recipientsText());
}

void CSendMsgDlg::treeChecksChanged()
{
    recipients_->setText(recipients::CheckedText(*tree_));
    selectAll_->setChecked(recipients::AllChecked(*tree_));
}

void CSendMsgDlg::OnSelectAll()
{
    // 2 is the fully checked state and 0 the unchecked one; the box's new state picks which one
    // SetAll applies to every row.
    recipients::SetAll(*tree_, selectAll_->isChecked() ? 2 : 0);
    treeChecksChanged();
}

void CSendMsgDlg::contentChanged()
{
    // typing and pasting stop at the limit; this cuts only a text the program sets
    const QString text = content_->toPlainText();
    if (text.size() > kContentLimit) {
        // Signals are blocked so the shortening setPlainText does not re-enter this slot; the
        // counter is updated below in any case.
        QSignalBlocker block(content_);
        content_->setPlainText(text.left(kContentLimit));
        // setPlainText leaves the cursor at the start; moving it to the end puts the caret after
        // the kept text.
        content_->moveCursor(QTextCursor::End);
    }
    counter_->setText(counterText());
}

void CSendMsgDlg::showContentMenu(const QPoint& at)
{
    QMenu menu(this);
    // Copy and cut need a selection, and paste needs something the box accepts; each action is
    // disabled otherwise.
    menu.addAction(QStringLiteral("复制"), content_, &QTextEdit::copy)->setEnabled(content_->textCursor().hasSelection());
    menu.addAction(QStringLiteral("粘贴"), content_, &QTextEdit::paste)->setEnabled(content_->canPaste());
    menu.addAction(QStringLiteral("剪切"), content_, &QTextEdit::cut)->setEnabled(content_->textCursor().hasSelection());
    // at is given in the viewport's coordinates, so it is mapped from there to the screen.
    menu.exec(content_->viewport()->mapToGlobal(at));
}

void CSendMsgDlg::AddAttachment()
{
    // The count is checked before the file dialog opens, so a full list is refused without asking
    // for a file.
    if (const QString refusal = CheckAttachmentCount(int(attachments_.size())); !refusal.isEmpty()) {
        box(refusal);
        return;
    }
    const QString path = PickAttachmentFile(this);
    // An empty path means the file dialog was closed without a choice.
    if (path.isEmpty())
        return;
    QString extension;
    // CheckAttachmentFile fills in extension, which is then used to name the stored copy.
    if (const QString refusal = CheckAttachmentFile(path, extension); !refusal.isEmpty()) {
        box(refusal);
        return;
    }
    const session::SessionData& s = session_.data();
    // The upload window is modal and lives on the stack. The attachment is listed only if the
    // window emits uploaded, so a failed or stopped upload adds nothing.
    CUploadDlg upload(s.ProgramDirectory, UploadAddress(s.FileHost), path, StoredAttachmentName(extension), login::endpointOf(s), this);
    connect(&upload, &CUploadDlg::uploaded, this, [this](const QString& localPath, const QString& storedName) {
        addAttachmentEntry(AttachmentEntry(localPath, storedName));
    });
    upload.exec();
}

void CSendMsgDlg::addAttachmentEntry(const QString& entry)
{
    // attachments_ and the combo grow together, so index i names the same attachment in both. The
    // new item becomes current, so Remove acts on it next.
    attachments_ << entry;
    attachmentBox_->addItem(AttachmentComboText(entry));
    attachmentBox_->setCurrentIndex(attachmentBox_->count() - 1);
    showAttachments();
}

void CSendMsgDlg::showAttachments()
{
    const bool any = !attachments_.isEmpty();
    attachmentBox_->setVisible(any);
    removeAttachment_->setVisible(any);
}

void CSendMsgDlg::RemoveAttachment()
{
    const int index = attachmentBox_->currentIndex();
    // The current index is -1 when the combo is empty; the size check guards against any mismatch
    // between the combo and the list.
    if (index < 0 || index >= attachments_.size())
        return;
    attachments_.removeAt(index);
    attachmentBox_->removeItem(index);
    showAttachments();
}

void CSendMsgDlg::Send()
{
    const session::SessionData& s = session_.data();
    ComposeDraft draft;
    draft.gardenId = s.CurrentGarden.GardenId;
    draft.userId = s.CurrentUser.userid;
    draft.content = content_->toPlainText();
    draft.sms = sms_->isChecked();
    draft.attachments = attachments_;
    // Collect splits the checked rows into children and teachers.
    recipients::Collect(*tree_, draft.children, draft.teachers);
    SendJob job;
    // PrepareSend either fills in the job or returns the reason it cannot; that reason is shown
    // and nothing is sent.
    if (const QString refusal = PrepareSend(draft, job); !refusal.isEmpty()) {
        box(refusal);
        return;
    }
    // The button stays disabled until onSendFinished, so a second click cannot start another send
    // while one runs.
    send_->setEnabled(false);
    // The sender is parented to the window, so it ends with the window unless a listener adopts
    // it. The connection made second, to deleteLater, frees it after onSendFinished has run.
    auto* sender = new MessageSender(job, login::endpointOf(s), this);
    connect(sender, &MessageSender::finished, this, &CSendMsgDlg::onSendFinished);
    connect(sender, &MessageSender::finished, sender, &QObject::deleteLater);
    // This is emitted before start, so a listener can adopt the sender and connect to it before
    // anything is reported.
    emit sendStarted(sender);
    sender->start();
}

void CSendMsgDlg::onSendFinished(const SendResult& result)
{
    const bool ok = result.ok;
    // A failure may carry no text, and then no box is shown.
    if (!ok && !result.failureBox.isEmpty())
        box(result.failureBox);
    // Only a success clears the content, the attachment list, combo and buttons, and the
    // recipients line; the tree's checks are not reset here.
    if (ok) {
        content_->clear();
        attachments_.clear();
        attachmentBox_->clear();
        showAttachments();
        recipients_->clear();
    }
    send_->setEnabled(true);
    emit sendFinished(ok);
}

void CSendMsgDlg::keyPressEvent(QKeyEvent* event)
{
    // Swallowing Return and Enter keeps them from reaching QDialog's own key handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;  // Enter sends nothing
    SkinnedDialog::keyPressEvent(event);
}
