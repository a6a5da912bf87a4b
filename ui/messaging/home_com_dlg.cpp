/*
 * The messaging page: three buttons on the left and, to their right, whichever of the inbox and
 * outbox was chosen last. showTab creates each box on first use; after that the boxes are only
 * shown and hidden. The history window is modal. The search window is made once and kept until
 * closePage. Status text from the boxes and the search window goes through passStatus, which holds
 * the latest text while statusText has no listener and replays it once one connects. closePage
 * deletes the boxes and the search window and sets closed_, after which the show and search slots
 * do nothing.
 */
#include "ui/messaging/home_com_dlg.h"

#include "session/session.h"
#include "ui/controls/skin_button.h"
#include "ui/messaging/messaging_widgets.h"
#include "ui/messaging/msg_content_dlg.h"
#include "ui/messaging/msg_search_dlg.h"
#include "ui/messaging/msg_send_his_dlg.h"
#include "ui/messaging/rec_box_dlg.h"
#include "ui/messaging/send_box_dlg.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <type_traits>

namespace {
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 32;
}  // namespace

CHomeComDlg::CHomeComDlg(session::Session& session, QWidget* parent) : QWidget(parent), session_(session)
{
    const QString& dir = session_.data().ProgramDirectory;
    inboxButton_ = MakeMessagingButton(dir, QStringLiteral("收件箱"), this, kButtonWidth, kButtonHeight);
    outboxButton_ = MakeMessagingButton(dir, QStringLiteral("发件箱"), this, kButtonWidth, kButtonHeight);
    historyButton_ = MakeMessagingButton(dir, QStringLiteral("交互记录"), this, kButtonWidth, kButtonHeight);
    // Centres the buttons in the column: (180-120)/2 = 30, at y 20, 66 and 112.
    const int left = (kButtonColumnWidth - kButtonWidth) / 2;
    inboxButton_->move(left, 20);
    outboxButton_->move(left, 20 + kButtonHeight + 14);
    historyButton_->move(left, 20 + 2 * (kButtonHeight + 14));
    connect(inboxButton_, &QPushButton::clicked, this, &CHomeComDlg::ShowInbox);
    connect(outboxButton_, &QPushButton::clicked, this, &CHomeComDlg::ShowOutbox);
    connect(historyButton_, &QPushButton::clicked, this, &CHomeComDlg::OpenHistory);
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    find->setContext(Qt::WindowShortcut);  // the main window's keys reach the page while it shows
    connect(find, &QShortcut::activated, this, &CHomeComDlg::OpenSearch);
    // The inbox is created, and its button disabled, before the constructor returns.
    ShowInbox();
}

CHomeComDlg::~CHomeComDlg()
{
    closePage();
}

QRect CHomeComDlg::pagePlace() const
{
    const QRect client = rect();
    // The one-pixel inset on the right, top and bottom leaves paintEvent's border visible.
    // Example: 800×600 gives QRect(180, 1, 619, 598).
    return QRect(client.left() + kButtonColumnWidth, 1, client.width() - kButtonColumnWidth - 1, client.height() - 2);
}

void CHomeComDlg::showPage(CMsgListPage* shown, CMsgListPage* other)
{
    shown->setGeometry(pagePlace());
    shown->show();
    if (other) {
        // The other box is shrunk to 1×1 as well as hidden, and its open message view is closed.
        other->setGeometry(0, 0, 1, 1);
        other->hide();
        other->HideMessageView();
    }
}

template <class Page>
void CHomeComDlg::showTab(Page*& page, CMsgListPage* other, CSkinButton* own, CSkinButton* otherButton)
{
    // After closePage the boxes are deleted; without this guard a click would create a new one.
    if (closed_)
        return;
    // The buttons act as tabs: the shown box's button is disabled and the other is enabled.
    own->setEnabled(false);
    otherButton->setEnabled(true);
    if (!page) {
        page = new Page(session_, this);
        page->setGeometry(pagePlace());
        connect(page, &CMsgListPage::statusText, this, &CHomeComDlg::passStatus);
        connect(page, &CMsgListPage::searchRequested, this, &CHomeComDlg::OpenSearch);
        connect(page, &CMsgListPage::messageSent, this, &CHomeComDlg::receiveSent);
        // Only the inbox type has showInboxRequested; if constexpr keeps this connect from being
        // compiled for CSendBoxDlg.
        if constexpr (std::is_same_v<Page, CRecBoxDlg>) {
            connect(page, &CRecBoxDlg::showInboxRequested, this, [this] {
                ShowInbox();
                emit showInboxRequested();
            });
        }
        // Initialisation runs after the signals are connected, so status it emits already reaches
        // passStatus.
        page->OnInitDialog();
    }
    current_ = page;
    showPage(page, other);
}

void CHomeComDlg::ShowInbox()
{
    showTab(inbox_, outbox_, inboxButton_, outboxButton_);
}

void CHomeComDlg::ShowOutbox()
{
    showTab(outbox_, inbox_, outboxButton_, inboxButton_);
}

void CHomeComDlg::OpenHistory()
{
    // Modal and on the stack: the history window is destroyed when exec returns.
    CMsgSendHisDlg history(session_, window());
    history.exec();
}

void CHomeComDlg::OpenSearch()
{
    if (closed_)
        return;
    if (!search_) {
        search_ = new CMsgSearchDlg(session_, window());
        connect(search_, &CMsgSearchDlg::statusLineText, this, &CHomeComDlg::passStatus);
        connect(search_, &CMsgSearchDlg::messageSent, this, &CHomeComDlg::receiveSent);
        // a message opened there is read now: the shown list catches up
        connect(search_, &CMsgSearchDlg::messageRead, this, [this] {
            for (CMsgListPage* page : {static_cast<CMsgListPage*>(inbox_), static_cast<CMsgListPage*>(outbox_)})
                if (page && !page->isHidden())
                    page->Reload();
        });
    }
    // On later calls the existing window is only brought forward and its text box focused.
    search_->show();
    search_->raise();
    search_->activateWindow();
    search_->textBox()->setFocus();
}

void CHomeComDlg::passStatus(const QString& text, int displayMs)
{
    // the inbox starts fetching inside this constructor, before the main window has connected
    if (!isSignalConnected(QMetaMethod::fromSignal(&CHomeComDlg::statusText))) {
        unheard_ = Status{text, displayMs};
        return;
    }
    emit statusText(text, displayMs);
}

void CHomeComDlg::connectNotify(const QMetaMethod& signal)
{
    QWidget::connectNotify(signal);
    // Only a new statusText connection, and only while a text waits, schedules the replay.
    if (signal != QMetaMethod::fromSignal(&CHomeComDlg::statusText) || !unheard_)
        return;
    // after the connection is made, not inside it
    QMetaObject::invokeMethod(
        this,
        [this] {
            // exchange empties unheard_ before emitting, so a second connection does not replay
            // the same text.
            if (const std::optional<Status> status = std::exchange(unheard_, std::nullopt))
                emit statusText(status->text, status->displayMs);
        },
        Qt::QueuedConnection);
}

void CHomeComDlg::receiveSent()
{
    // what was sent comes back with the inbox's next fetch
    if (inbox_ && !closed_)
        inbox_->Receive();
}

void CHomeComDlg::hidePage()
{
    MainPage::hidePage();
    // Both boxes are hidden and shrunk, but current_ stays so showEvent can bring the chosen box
    // back.
    for (CMsgListPage* page : {static_cast<CMsgListPage*>(inbox_), static_cast<CMsgListPage*>(outbox_)}) {
        if (page) {
            page->setGeometry(0, 0, 1, 1);
            page->hide();
        }
    }
}

void CHomeComDlg::closePage()
{
    if (closed_)
        return;
    // Set first, so the slots that check closed_ ignore anything the deletions below trigger.
    closed_ = true;
    emit statusText(QStringLiteral("关闭窗口中"), 1000);
    // Cleared before the deletions so showEvent never shows a deleted box.
    current_ = nullptr;
    delete search_;
    search_ = nullptr;
    delete outbox_;
    outbox_ = nullptr;
    delete inbox_;
    inbox_ = nullptr;
}

void CHomeComDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the visible box follows the resize. A hidden box gets pagePlace again from showTab.
    if (inbox_ && !inbox_->isHidden())
        inbox_->setGeometry(pagePlace());
    else if (outbox_ && !outbox_->isHidden())
        outbox_->setGeometry(pagePlace());
}

void CHomeComDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // hidePage() hid the box along with the page: coming back shows it again
    if (current_ && current_->isHidden())
        showPage(current_, nullptr);
}

void CHomeComDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(205, 225, 234));
    p.setPen(QColor(0, 100, 120));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CHomeComDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape is neither passed on nor ignored, so it never reaches the parent window.
    if (event->key() != Qt::Key_Escape)
        QWidget::keyPressEvent(event);
}
