/*
 * New-message popup: a centred label with the text from NewMessagePopupText and two buttons, both
 * of which accept. It places itself in the bottom-right corner of the primary screen and lays out
 * its children on every resize. On its first close it marks messages announced, emits announced
 * and deletes itself later.
 */
#include "ui/messaging/notify_dlg.h"

#include "core/messaging/new_message_popup.h"
#include "ui/controls/skin_button.h"
#include "ui/messaging/messaging_widgets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {
constexpr int kCaptionHeight = 26;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 22;
}  // namespace

CNotifyDlg::CNotifyDlg(const QString& count, const QString& programDirectory)
    : SkinnedDialog(nullptr, Look{kCaptionHeight, kWidth, kHeight, 170, 0}, programDirectory)
{
    setWindowTitle(QStringLiteral("新消息"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    text_ = new QLabel(messaging::NewMessagePopupText(count), this);
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    QFont font = text_->font();
    font.setPointSize(11);
    text_->setFont(font);
    ok_ = MakeMessagingButton(programDirectory, QStringLiteral("确定"), this, kButtonWidth, kButtonHeight);
    ok_->setTooltipText(QStringLiteral("点击关闭"));
    view_ = MakeMessagingButton(programDirectory, QStringLiteral("查看"), this, kButtonWidth, kButtonHeight);
    view_->setTooltipText(QStringLiteral("点击查看消息"));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // Both buttons accept, so they differ only in caption and tooltip; whoever listens to
    // announced reacts the same either way.
    connect(view_, &QPushButton::clicked, this, &QDialog::accept);

    // With no primary screen, a 1024×768 rectangle is used. There the popup lands at x = 1024 −
    // 270 = 754 and y = 768 − 180 = 588.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, 1024, 768);
    setGeometry(screen.right() + 1 - kWidth, screen.bottom() + 1 - kHeight, kWidth, kHeight);
}

QString CNotifyDlg::text() const
{
    return text_->text();
}

// The buttons sit 10 px above the client bottom, and the label fills the space above them, less a
// 16 px gap. The pair is centred: with a client width of 270, left = (270 − 120 − 24) / 2 = 63
// from the client's left.
void CNotifyDlg::resizeEvent(QResizeEvent* event)
{
    SkinnedDialog::resizeEvent(event);
    const QRect client = contentsRect();
    const int buttonsTop = client.bottom() - kButtonHeight - 10;
    text_->setGeometry(client.left() + 12, client.top() + 10, client.width() - 24, buttonsTop - client.top() - 16);
    const int gap = 24;
    const int left = client.left() + (client.width() - 2 * kButtonWidth - gap) / 2;
    ok_->move(left, buttonsTop);
    view_->move(left + kButtonWidth + gap, buttonsTop);
}

void CNotifyDlg::done(int result)
{
    // closed_ makes the marking and the signal happen once, even if done is called again.
    if (!closed_) {
        closed_ = true;
        // a database error leaves the marks as they were; the popup closes all the same
        messaging::MarkAllAnnounced(programDirectory());
        emit announced();
    }
    SkinnedDialog::done(result);
    deleteLater();
}
