/*
 * The page widget that the inbox and outbox pages share. The constructor makes the list, date
 * pickers and page boxes, and OnInitDialog lays them out, creates the message view, columns and
 * images, then builds a MessageFetcher and starts it. Every change of filter, page or sort ends in
 * Reload, which asks LoadListPage for one page of the local tables and rebuilds all rows. A fetch
 * that stored data reaches OnDataStored, which reloads by default. Subclasses add their buttons
 * and menu items through AddButtons and AddRowActions. ClosePage sets closed_, after which Reload
 * and fetch results do nothing.
 */
#include "ui/messaging/msg_list_page.h"

#include "session/session.h"
#include "core/login/service_endpoint.h"
#include "core/messaging/message_sender.h"
#include "core/messaging/paging.h"
#include "ui/skinned/message_box.h"
#include "ui/controls/auto_complete_edit.h"
#include "ui/controls/auto_complete_list.h"
#include "ui/controls/quelm_msg_list_ctrl.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_image.h"
#include "ui/messaging/messaging_widgets.h"
#include "ui/messaging/msg_content_dlg.h"
#include "ui/messaging/msg_list_row.h"
#include "ui/messaging/send_msg_dlg.h"

#include <QCursor>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

using namespace messaging;

namespace {

// fitColumns subtracts this from the viewport width and gives the rest to the content column, with
// at least 80: a 700 pixel viewport gives 450, a 300 pixel one gives 80.
constexpr int kFixedColumnsWidth = 250;  // the check, attachment and name columns and the time
// Shown with displayMs 0, so it stays until kQueriedText replaces it with a one second display.
const QString kQueryingText = QStringLiteral("查询数据中...");
const QString kQueriedText = QStringLiteral("查询数据完毕...");

// Each picker opens a calendar popup and has a fixed width, so the filter row keeps its size
// whatever date is shown.
QDateEdit* makeDatePicker(QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setFixedWidth(104);
    return picker;
}

}  // namespace

// Only creates the widgets; nothing is placed, connected to buttons or fetched until OnInitDialog
// runs.
CMsgListPage::CMsgListPage(MailBox box, session::Session& session, QWidget* parent)
    : QWidget(parent),
      box_(box),
      session_(session),
      list_(new CQuelm_MsgListCtrl(this)),
      begin_(makeDatePicker(this)),
      end_(makeDatePicker(this)),
      search_(new QLineEdit(this)),
      pageBox_(new QLineEdit(this)),
      pageText_(new QLabel(this))
{
    // The list's row data pointer is dropped; onLeftPress works only from the hit column and row
    // index.
    connect(list_, &CQuelm_MsgListCtrl::leftPressed, this,
            [this](LISTCTRL_DATE*, const LVHITTESTINFO& hit) { onLeftPress(hit); });
    // A fresh menu is built on each right click; the returned unique_ptr is a temporary, so the
    // menu is destroyed once exec returns.
    connect(list_, &CQuelm_MsgListCtrl::rightPressed, this, [this] { ContextMenu()->exec(QCursor::pos()); });
    connect(list_, &CQuelm_MsgListCtrl::columnClicked, this, &CMsgListPage::SortByColumn);
    search_->setFixedWidth(110);
    pageBox_->setFixedWidth(36);
    pageBox_->setAlignment(Qt::AlignCenter);
    pageText_->setFont(QFont(QStringLiteral("Tahoma"), 9));
    pageText_->setMinimumWidth(96);
    pageText_->setAlignment(Qt::AlignCenter);
}

// The qualified call runs this class's ClosePage, never a subclass override; the closed_ guard
// makes it do nothing if the page was closed before.
CMsgListPage::~CMsgListPage()
{
    CMsgListPage::ClosePage();
}

CSkinButton* CMsgListPage::AddButton(QHBoxLayout* layout, const QString& caption, int width)
{
    // The button gets its pictures from the program directory and is appended to the end of the
    // given layout, so call order decides position.
    CSkinButton* b = MakeMessagingButton(session_.data().ProgramDirectory, caption, this, width);
    layout->addWidget(b);
    return b;
}

CSkinButton* CMsgListPage::button(const QString& caption) const
{
    // Looks only at direct children whose object name equals the caption; returns null when none
    // matches.
    return findChild<CSkinButton*>(caption, Qt::FindDirectChildrenOnly);
}

MSG_LISTCTRL_DATE* CMsgListPage::row(int index) const
{
    // Every item is inserted by Reload as a MSG_LISTCTRL_DATE, which is what makes this cast hold;
    // OpenMessage and ComposeFromSelection test the result for null.
    return static_cast<MSG_LISTCTRL_DATE*>(list_->GetItemData(index));
}

void CMsgListPage::ShowStatus(const QString& text, int displayMs)
{
    emit statusText(text, displayMs);
}

void CMsgListPage::OnInitDialog()
{
    const session::SessionData& s = session_.data();

    auto* top = new QHBoxLayout;
    auto* filter = new QHBoxLayout;
    top->setSpacing(4);
    filter->setSpacing(4);
    filter->addWidget(new QLabel(QStringLiteral("日期:"), this));
    filter->addWidget(begin_);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(end_);
    filter->addSpacing(8);
    filter->addWidget(new QLabel(box_ == MailBox::Inbox ? QStringLiteral("发件人:") : QStringLiteral("收件人:"), this));
    filter->addWidget(search_);
    // Called between the search box and the "搜索" button, so a subclass's filter buttons sit before
    // that button and its top row buttons before the stretch.
    AddButtons(top, filter);
    connect(AddButton(filter, QStringLiteral("搜索")), &QPushButton::clicked, this, &CMsgListPage::searchRequested);
    top->addStretch();
    CSkinButton* all = AddButton(top, QStringLiteral("全选/不选"), 72);
    delete_ = AddButton(top, QStringLiteral("删除"));
    // The stretch comes last, so every filter widget stays packed to the left.
    filter->addStretch();

    auto* paging = new QHBoxLayout;
    paging->setSpacing(4);
    paging->addStretch();
    previous_ = AddButton(paging, QStringLiteral("上一页"));
    next_ = AddButton(paging, QStringLiteral("下一页"));
    paging->addWidget(pageText_);
    paging->addWidget(pageBox_);
    CSkinButton* go = AddButton(paging, QStringLiteral("跳转"), 44);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(5);
    layout->addLayout(top);
    layout->addLayout(filter);
    layout->addWidget(list_, 1);
    layout->addLayout(paging);

    connect(all, &QPushButton::clicked, this, &CMsgListPage::CheckAll);
    connect(delete_, &QPushButton::clicked, this, &CMsgListPage::DeleteChecked);
    connect(previous_, &QPushButton::clicked, this, &CMsgListPage::PreviousPage);
    connect(next_, &QPushButton::clicked, this, &CMsgListPage::NextPage);
    connect(go, &QPushButton::clicked, this, &CMsgListPage::GoToPage);
    connect(search_, &QLineEdit::returnPressed, this, &CMsgListPage::Reload);
    connect(pageBox_, &QLineEdit::returnPressed, this, &CMsgListPage::GoToPage);
    // These three stay disabled until Reload or a check box press finds a reason to enable them.
    delete_->setEnabled(false);
    previous_->setEnabled(false);
    next_->setEnabled(false);

    // Mode 0 gives the view inbox buttons, 1 outbox buttons, matching this page's box.
    view_ = new CMsgContentDlg(s.ProgramDirectory, s.FileHost, box_ == MailBox::Inbox ? 0 : 1, this);
    // after the button's click has run, as the view's requests always came
    connect(view_, &CMsgContentDlg::hideRequested, this, &CMsgListPage::HideMessageView, Qt::QueuedConnection);
    connect(view_, &CMsgContentDlg::composeRequested, this, &CMsgListPage::OpenCompose, Qt::QueuedConnection);

    auto* completion = new CAutoCompleteEdit(this);
    completion->attach(search_);
    for (const QString& name : SearchNameList(LoadSearchNames(s.ProgramDirectory)))
        completion->addString(name);

    list_->LoadImages(s.ProgramDirectory);
    // The filter lets fitColumns also run when the viewport alone changes size, as when a scroll
    // bar appears.
    list_->viewport()->installEventFilter(this);
    const QString skin = s.ProgramDirectory + QStringLiteral("skin/");
    unreadImage_ = loadSkinImage(skin + QStringLiteral("msg_new.jpg"));
    readImage_ = loadSkinImage(skin + QStringLiteral("msg_old.png"));
    attachImage_ = loadSkinImage(skin + QStringLiteral("attach.png"));
    // Column order must match MSG_LISTCTRL_DATE's Column enum, since rows fill cells by those
    // indices and fitColumns widens ContentColumn.
    list_->InsertColumn(0, QString(), 50);
    list_->InsertColumn(1, QString(), 20);
    list_->InsertColumn(2, box_ == MailBox::Inbox ? QStringLiteral("发件人") : QStringLiteral("收件人"), 80);
    list_->InsertColumn(3, QStringLiteral("内容"), 200);
    list_->InsertColumn(4, QStringLiteral("时间"), 160);

    // Both dates are set before dateChanged is connected, so these two calls do not start a Reload
    // before the fetcher exists.
    end_->setDate(QDate::currentDate());
    begin_->setDate(DefaultBeginDate(box_, end_->date()));
    connect(begin_, &QDateEdit::dateChanged, this, &CMsgListPage::Reload);
    connect(end_, &QDateEdit::dateChanged, this, &CMsgListPage::Reload);
    // page_ is still 0 here; the first Reload replaces it with the page LoadListPage returns.
    pageBox_->setText(QString::number(page_));
    pageText_->setText(ListPageText(page_, pageCount_));

    MessageFetcher::Options options;
    options.box = box_;
    options.settings = FetchSettings{s.ProgramDirectory, login::endpointOf(s), s.CurrentUser.userid,
                                     s.CurrentGarden.GardenId};
    // The subclass may change the options before the fetcher is made; afterwards they are moved
    // into it.
    AdjustFetchOptions(options);
    fetcher_ = std::make_unique<MessageFetcher>(std::move(options));
    connect(fetcher_.get(), &MessageFetcher::statusText, this, &CMsgListPage::statusText);
    connect(fetcher_.get(), &MessageFetcher::fetchFinished, this, &CMsgListPage::onFetchFinished);
    // No Reload is called here; the list fills when the fetcher reports stored data.
    fetcher_->startFetch();
}

void CMsgListPage::ClosePage()
{
    // The guard makes the destructor's call harmless after an earlier explicit close.
    if (closed_)
        return;
    closed_ = true;
    // The fetcher may not exist if OnInitDialog never ran.
    if (fetcher_)
        fetcher_->shutdown();
    // sends the page adopted end here, while the page is whole
    EndAdoptedSends(this);
    // view_ is cleared so OpenMessage and HideMessageView skip the view after closing.
    delete view_;
    view_ = nullptr;
}

void CMsgListPage::adoptSend(MessageSender* sender)
{
    // Connected to each compose window's sendStarted; the sender is handed to AdoptSend with this
    // page and its statusText and messageSent signals.
    AdoptSend(sender, this, &CMsgListPage::statusText, &CMsgListPage::messageSent);
}

void CMsgListPage::onFetchFinished(bool stored)
{
    // A fetch that stored nothing, or one finishing after ClosePage, leaves the list as it is.
    if (stored && !closed_)
        OnDataStored();
}

void CMsgListPage::onLeftPress(const LVHITTESTINFO& hit)
{
    // A press on the check column has already toggled that row's check, so the delete button is
    // recomputed; a press on the content column opens the message; other columns do nothing.
    if (hit.iSubItem == MSG_LISTCTRL_DATE::CheckColumn)
        updateDeleteButton();
    else if (hit.iSubItem == MSG_LISTCTRL_DATE::ContentColumn)
        OpenMessage(hit.iItem);
}

void CMsgListPage::Reload()
{
    if (closed_)
        return;
    const session::SessionData& s = session_.data();
    // Every row is rebuilt unchecked, so delete starts disabled.
    delete_->setEnabled(false);
    ShowStatus(kQueryingText, 0);
    const ListFilter filter{box_, s.CurrentGarden.GardenId, s.CurrentUser.userid, search_->text(), begin_->date(),
                            end_->date(), sort_};
    // Asked before the load so LoadListPage counts unannounced messages only for pages that want
    // them.
    const bool announce = CountsUnannounced();
    const ListPage found = LoadListPage(s.ProgramDirectory, filter, page_, announce);
    // The requested page is replaced by the one LoadListPage returns, so the page box and buttons
    // show the page actually loaded.
    page_ = found.page;
    pageCount_ = found.pageCount;
    pageBox_->setText(QString::number(page_));
    pageText_->setText(found.pageText());

    // Redraw is off while rows are rebuilt, so the list repaints once instead of per insert.
    list_->SetRedraw(false);
    list_->DeleteAllItems();
    const MSG_LISTCTRL_DATE::Images images{&unreadImage_, &readImage_, &attachImage_};
    for (int i = 0; i < found.rows.size(); ++i)
        list_->InsertItem(i, new MSG_LISTCTRL_DATE(found.rows[i], box_, images, i % 2 == 1));
    list_->SetRedraw(true);
    next_->setEnabled(found.nextEnabled());
    previous_->setEnabled(found.previousEnabled());
    ShowStatus(kQueriedText, 1000);
    // Runs after the rows and status are updated, only when the count was asked for.
    if (announce)
        Announce(found.unannounced);
    emit reloaded();
}

void CMsgListPage::PreviousPage()
{
    // Only page_ changes here; Reload loads it and takes back whatever page it returns.
    page_ = messaging::PreviousPage(page_);
    Reload();
}

void CMsgListPage::NextPage()
{
    page_ = messaging::NextPage(page_);
    Reload();
}

void CMsgListPage::GoToPage()
{
    // TypedPage turns the typed text into a page number; Reload then settles the page shown.
    page_ = TypedPage(pageBox_->text());
    Reload();
}

void CMsgListPage::SortByColumn(int column)
{
    // The sort order changes with the box and clicked column, and the list reloads under it.
    sort_.click(box_, column);
    Reload();
}

void CMsgListPage::updateDeleteButton()
{
    bool any = false;
    // Stops at the first checked row; an empty list leaves delete disabled.
    for (int i = 0; i < list_->GetItemCount() && !any; ++i)
        any = row(i)->checked();
    delete_->setEnabled(any);
}

void CMsgListPage::CheckAll()
{
    const int count = list_->GetItemCount();
    bool all = true;
    // all stays true only if every row is checked, or the list is empty. With three rows and one
    // checked, all becomes false, every row is checked and delete is enabled; with all three
    // checked, every row is cleared and delete disabled.
    for (int i = 0; i < count && all; ++i)
        all = row(i)->checked();
    for (int i = 0; i < count; ++i)
        row(i)->setChecked(!all);
    delete_->setEnabled(!all && count > 0);
    list_->Invalidate();
}

void CMsgListPage::DeleteChecked()
{
    list_->SetRedraw(false);
    QList<qlonglong> ids;
    // Walks from the end, so deleting row i leaves the indices of rows not yet visited unchanged.
    for (int i = list_->GetItemCount() - 1; i >= 0; --i) {
        if (row(i)->checked()) {
            ids << row(i)->message.msgId;
            list_->DeleteItem(i);
        }
    }
    // Nothing is written or reloaded when no row was checked.
    if (!ids.isEmpty()) {
        // a database error rolls back; the reload then shows the rows again
        DeleteMessages(session_.data().ProgramDirectory, box_, ids);
        Reload();
    }
    delete_->setEnabled(false);
    list_->SetRedraw(true);
}

void CMsgListPage::OpenMessage(int index)
{
    MSG_LISTCTRL_DATE* r = row(index);
    if (!r || !view_)
        return;
    const QRect area = list_->geometry();
    // Puts the view at the list's top right corner, kWidth pixels in from its right edge.
    view_->move(area.x() + area.width() - CMsgContentDlg::kWidth, area.y());
    const MessageRow& m = r->message;
    // The time passed is the row's cell text, so the view shows the same format as the list.
    view_->Fill(m.sendName, r->cells[MSG_LISTCTRL_DATE::TimeColumn].text, m.text, m.att, m.httpHost, m.msgId);
    view_->show();
    view_->raise();
    // The row turns read only when MarkMessageRead reports success; otherwise it stays unread in
    // the list.
    if (m.unread && MarkMessageRead(session_.data().ProgramDirectory, m.msgId)) {
        r->markRead();
        list_->Invalidate();
    }
}

void CMsgListPage::HideMessageView()
{
    if (!view_)
        return;
    view_->hide();
}

void CMsgListPage::ComposeNew()
{
    // msgId -1 with mode 0 opens an empty compose window.
    OpenCompose(-1, 0);
}

void CMsgListPage::ComposeFromSelection(int mode)
{
    // Uses the selection mark, not the checked boxes.
    MSG_LISTCTRL_DATE* selected = row(list_->GetSelectionMark());
    if (!selected) {
        platform::messageBox(QStringLiteral("请选择其中一个消息"), platform::kAppCaption, platform::MB_OK, this);
        return;
    }
    OpenCompose(selected->message.msgId, mode);
}

void CMsgListPage::OpenCompose(qlonglong msgId, int mode)
{
    // The dialog lives on the stack and is destroyed when exec returns; a send it starts reaches
    // adoptSend through sendStarted.
    CSendMsgDlg compose(session_, msgId, mode, window());
    connect(&compose, &CSendMsgDlg::sendStarted, this, &CMsgListPage::adoptSend);
    compose.exec();
}

std::unique_ptr<QMenu> CMsgListPage::ContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->addAction(QStringLiteral("新建"), this, &CMsgListPage::ComposeNew);
    // The subclass decides whether its reply and forward items are enabled from whether a row is
    // selected.
    AddRowActions(*menu, row(list_->GetSelectionMark()) != nullptr);
    // The delete item follows the delete button, so it is enabled only while some row is checked.
    menu->addAction(QStringLiteral("删除(已勾上)"), this, &CMsgListPage::DeleteChecked)->setEnabled(delete_->isEnabled());
    return menu;
}

void CMsgListPage::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Reload();
        return;
    case Qt::Key_Escape:
        // Returning without calling the base keeps the key from propagating to the parent.
        return;  // the page stays as it is
    default:
        QWidget::keyPressEvent(event);
    }
}

void CMsgListPage::resizeEvent(QResizeEvent* event)
{
    // The base runs first; the content column is then refit to the new width.
    QWidget::resizeEvent(event);
    fitColumns();
}

bool CMsgListPage::eventFilter(QObject* watched, QEvent* event)
{
    // a page laid out while hidden resizes its list only when shown
    if (watched == list_->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    // The event is never consumed, so the viewport still gets its resize.
    return QWidget::eventFilter(watched, event);
}

void CMsgListPage::fitColumns()
{
    // Before OnInitDialog inserts the columns there is no content column to size.
    if (list_->GetColumnCount() <= MSG_LISTCTRL_DATE::ContentColumn)
        return;
    const int width = list_->viewport()->width() - kFixedColumnsWidth;
    list_->SetColumnWidth(MSG_LISTCTRL_DATE::ContentColumn, std::max(width, 80));
}

void CMsgListPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Paints the whole page one flat colour.
    p.fillRect(rect(), QColor(234, 244, 247));
}
