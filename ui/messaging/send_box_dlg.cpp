/*
 * Adds the outbox's buttons and row menu to the message list page for the outbox mailbox. The
 * file-level pointer keeps the most recently constructed page, and current() returns it.
 */
#include "ui/messaging/send_box_dlg.h"

#include "ui/controls/skin_button.h"

#include <QHBoxLayout>
#include <QMenu>

namespace {
CSendBoxDlg* openOutbox = nullptr;
}

CSendBoxDlg::CSendBoxDlg(session::Session& session, QWidget* parent)
    : CMsgListPage(messaging::MailBox::Outbox, session, parent)
{
    openOutbox = this;
}

CSendBoxDlg::~CSendBoxDlg()
{
    ClosePage();
    // The pointer is cleared only when it still names this page, so an outbox built later stays
    // the current one.
    if (openOutbox == this)
        openOutbox = nullptr;
}

CSendBoxDlg* CSendBoxDlg::current()
{
    return openOutbox;
}

void CSendBoxDlg::AddButtons(QHBoxLayout* top, QHBoxLayout* filter)
{
    connect(AddButton(top, QStringLiteral("新建")), &QPushButton::clicked, this, &CMsgListPage::ComposeNew);
    connect(AddButton(top, QStringLiteral("转发")), &QPushButton::clicked, this, [this] { ComposeFromSelection(1); });
    // Refresh and filter both just reload the list.
    connect(AddButton(filter, QStringLiteral("刷新"), 44), &QPushButton::clicked, this, &CMsgListPage::Reload);
    connect(AddButton(filter, QStringLiteral("筛选"), 44), &QPushButton::clicked, this, &CMsgListPage::Reload);
}

void CSendBoxDlg::AddRowActions(QMenu& menu, bool rowSelected)
{
    menu.addAction(QStringLiteral("转发"), this, [this] { ComposeFromSelection(1); })->setEnabled(rowSelected);
}
