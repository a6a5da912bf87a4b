/*
 * A fixed-size panel that shows one message inside its parent page: sender, time, text, and a list
 * of attachments with a download button. Fill resets every field. It shows the attachment row only
 * when the attachment string yields links, and keeps the names in the combo box and their
 * addresses in addresses_ at matching indexes. The buttons only emit signals. Close emits
 * hideRequested, and each compose button emits hideRequested and then composeRequested with the
 * stored message id, leaving the hiding and composing to the page.
 */
#include "ui/messaging/msg_content_dlg.h"

#include "core/messaging/attachments.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/tip_combo_box.h"
#include "ui/messaging/messaging_widgets.h"
#include "ui/skinned/window_drag.h"

#include <algorithm>
#include <QLabel>
#include <QPainter>
#include <QTextEdit>

namespace {

QLabel* makeLabel(const QString& text, QWidget* parent, const QRect& place)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    return label;
}

}  // namespace

CMsgContentDlg::CMsgContentDlg(const QString& programDirectory, const QString& fileHost, int mode, QWidget* parent)
    : QWidget(parent), fileHost_(fileHost), mode_(mode)
{
    // every point of the surface drags the window, as a caption would; a grip stays inside the page
    WindowDrag::attach(this, {}, [this](QPoint to, QPoint) -> std::optional<QPoint> {
        // Keeps at least 40 pixels of the panel inside the parent horizontally, and its top
        // between 0 and parent height - 26, so the 26-pixel title bar stays reachable. Example: a
        // 600×400 parent allows x up to 560 and y up to 374.
        if (const QWidget* area = parentWidget())
            return QPoint(std::clamp(to.x(), -width() + 40, area->width() - 40), std::clamp(to.y(), 0, area->height() - 26));
        // Without a parent the position is not limited.
        return to;
    });
    setFixedSize(kWidth, kHeight);
    // opaque: list text showing through a translucent view made the message hard to read
    setAttribute(Qt::WA_OpaquePaintEvent);

    makeLabel(QStringLiteral("发件人："), this, QRect(10, 30, 55, 20));
    makeLabel(QStringLiteral("时  间："), this, QRect(10, 54, 55, 20));
    attachmentLabel_ = makeLabel(QStringLiteral("附  件："), this, QRect(10, 78, 55, 22));
    sender_ = makeLabel(QString(), this, QRect(65, 30, 175, 20));
    time_ = makeLabel(QString(), this, QRect(65, 54, 175, 20));
    count_ = makeLabel(QString(), this, QRect(65, 78, 30, 22));
    attachments_ = new CTipComboBox(this);
    attachments_->setGeometry(95, 78, 100, 22);
    download_ = MakeMessagingButton(programDirectory, QStringLiteral("下载"), this, 42, 22);
    download_->move(198, 78);
    content_ = new QTextEdit(this);
    content_->setReadOnly(true);
    content_->setFont(QFont(QStringLiteral("微软雅黑"), 10));
    content_->setGeometry(10, 108, 230, 198);

    // the list page relabels the first button: "回复" in the inbox, "转发" in the outbox
    first_ = MakeMessagingButton(programDirectory, mode == 0 ? QStringLiteral("回复") : QStringLiteral("转发"), this, 60);
    second_ = MakeMessagingButton(programDirectory, QStringLiteral("转发"), this, 60);
    // In mode 0 the two buttons sit side by side at 110 and 180; otherwise the first button takes
    // the 180 slot and the second is hidden.
    first_->move(mode == 0 ? 110 : 180, 316);
    second_->move(180, 316);
    second_->setVisible(mode == 0);
    close_ = MakeMessagingButton(programDirectory, QStringLiteral("×"), this, 22, 20);
    close_->setToolTip(QStringLiteral("关闭"));
    close_->move(kWidth - 26, 3);

    connect(download_, &QPushButton::clicked, this, &CMsgContentDlg::Download);
    connect(first_, &QPushButton::clicked, this, &CMsgContentDlg::OnFirstButton);
    connect(second_, &QPushButton::clicked, this, &CMsgContentDlg::OnSecondButton);
    connect(close_, &QPushButton::clicked, this, &CMsgContentDlg::OnClose);
    // An empty fill with id -1 blanks the fields and hides the attachment row.
    Fill({}, {}, {}, {}, {}, -1);
    hide();
}

void CMsgContentDlg::Fill(const QString& sender, const QString& time, const QString& text, const QString& att,
                          const QString& httpHost, qlonglong msgId)
{
    // Everything is hidden and cleared first, so a message without attachments never shows the
    // previous one's.
    attachments_->hide();
    download_->hide();
    count_->hide();
    attachmentLabel_->hide();
    attachments_->clear();
    // Cleared together with the combo box so each index still names the same attachment in both.
    addresses_.clear();
    msgId_ = msgId;
    sender_->setText(sender);
    sender_->setToolTip(sender);
    time_->setText(time);
    content_->setPlainText(text);

    const QList<messaging::AttachmentLink> links = messaging::AttachmentLinks(att, httpHost, fileHost_);
    if (links.isEmpty())
        return;
    for (const messaging::AttachmentLink& link : links) {
        attachments_->addItem(link.name);
        addresses_ << link.url;
    }
    attachments_->setCurrentIndex(0);
    count_->setText(messaging::AttachmentCountText(int(links.size())));
    attachments_->show();
    download_->show();
    count_->show();
    attachmentLabel_->show();
}

void CMsgContentDlg::Download()
{
    const int index = attachments_->currentIndex();
    // currentIndex is -1 when the box is empty; the bounds check then skips opening.
    if (index >= 0 && index < addresses_.size())
        OpenAttachment(addresses_[index]);
}

void CMsgContentDlg::OnFirstButton()
{
    OnClose();
    // Sends mode_: the first button asks with 0 in mode 0. The second button always asks with 1.
    emit composeRequested(msgId_, mode_);
}

void CMsgContentDlg::OnSecondButton()
{
    OnClose();
    emit composeRequested(msgId_, 1);
}

void CMsgContentDlg::OnClose()
{
    emit hideRequested();
}

void CMsgContentDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(242, 252, 251));
    // The 26-pixel bar matches the height the drag clamp keeps reachable.
    p.fillRect(QRect(0, 0, width(), 26), QColor(0, 100, 120));
    p.setPen(Qt::white);
    p.drawText(QRect(8, 0, width() - 40, 26), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("消息内容"));
    p.setPen(QColor(0, 100, 120));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

