/*
 * Inbox page built on the CMsgListPage hooks. It adds its buttons and row actions and reads the
 * auto-fetch setting into the fetcher options. After a store it reloads itself and the open
 * outbox, and it shows at most one CNotifyDlg at a time. A file-scope pointer holds the inbox
 * constructed last, for current().
 */
#include "ui/messaging/rec_box_dlg.h"

#include "session/main_ini.h"
#include "session/session.h"
#include "core/messaging/new_message_popup.h"
#include "ui/controls/skin_button.h"
#include "ui/messaging/notify_dlg.h"
#include "ui/messaging/send_box_dlg.h"

#include <QHBoxLayout>
#include <QMenu>

namespace {
// Set by every constructor; a destructor clears it only while it still points at that inbox.
CRecBoxDlg* openInbox = nullptr;
}

CRecBoxDlg::CRecBoxDlg(session::Session& session, QWidget* parent)
    : CMsgListPage(messaging::MailBox::Inbox, session, parent)
{
    openInbox = this;
}

CRecBoxDlg::~CRecBoxDlg()
{
    // Closes the popup along with the page during destruction.
    CRecBoxDlg::ClosePage();
    if (openInbox == this)
        openInbox = nullptr;
}

CRecBoxDlg* CRecBoxDlg::current()
{
    return openInbox;
}

void CRecBoxDlg::AddButtons(QHBoxLayout* top, QHBoxLayout* filter)
{
    connect(AddButton(top, QStringLiteral("新建")), &QPushButton::clicked, this, &CMsgListPage::ComposeNew);
    connect(AddButton(top, QStringLiteral("回复")), &QPushButton::clicked, this, [this] { ComposeFromSelection(0); });
    connect(AddButton(top, QStringLiteral("转发")), &QPushButton::clicked, this, [this] { ComposeFromSelection(1); });
    connect(AddButton(top, QStringLiteral("接收")), &QPushButton::clicked, this, &CRecBoxDlg::Receive);
    connect(AddButton(filter, QStringLiteral("确定"), 44), &QPushButton::clicked, this, &CMsgListPage::Reload);
}

void CRecBoxDlg::AddRowActions(QMenu& menu, bool rowSelected)
{
    menu.addAction(QStringLiteral("回复"), this, [this] { ComposeFromSelection(0); })->setEnabled(rowSelected);
    menu.addAction(QStringLiteral("转发"), this, [this] { ComposeFromSelection(1); })->setEnabled(rowSelected);
}

// Auto-fetch is on only when main.ini's login value auto_get_msg is exactly "1". Before each
// automatic fetch, showPopup_ turns back on, so automatic fetches announce again after Receive
// turned it off.
void CRecBoxDlg::AdjustFetchOptions(messaging::MessageFetcher::Options& options)
{
    autoFetch_ = session::readLoginValue(session().data().ProgramDirectory, QStringLiteral("auto_get_msg")) == QLatin1String("1");
    options.autoFetch = autoFetch_;
    options.beforeAutoFetch = [this] { showPopup_ = true; };
}

void CRecBoxDlg::Receive()
{
    // With showPopup_ off, CountsUnannounced returns false for what this fetch brings.
    showPopup_ = false;
    if (fetcher())
        fetcher()->fetchNow();
}

void CRecBoxDlg::OnDataStored()
{
    Reload();
    if (CSendBoxDlg* outbox = CSendBoxDlg::current())
        outbox->Reload();
}

void CRecBoxDlg::Announce(const QString& count)
{
    // ShouldAnnounce decides from the count text alone whether a popup is due.
    if (!messaging::ShouldAnnounce(count))
        return;
    // An open popup is raised and focused instead of a second one being made.
    if (popup_) {
        popup_->activateWindow();
        popup_->raise();
        return;
    }
    popup_ = new CNotifyDlg(count, session().data().ProgramDirectory);
    // the window is gone as far as the inbox is concerned once it has announced
    connect(popup_, &CNotifyDlg::announced, this, [this] {
        popup_ = nullptr;
        emit showInboxRequested();
    });
    popup_->show();
}

// The popup is disconnected before it is accepted, so its announced handler neither clears popup_
// nor asks for the inbox. Accepting still runs its done, which marks messages announced.
void CRecBoxDlg::ClosePage()
{
    if (popup_) {
        // closing with the page: nothing to bring forward
        popup_->disconnect(this);
        popup_->accept();
    }
    CMsgListPage::ClosePage();
}
