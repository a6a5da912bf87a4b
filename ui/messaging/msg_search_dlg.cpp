/*
 * The message search dialog over both boxes. On opening, prepareIndex runs PrepareSearchIndex on a
 * worker thread watched by prepare_, and its progress shows the bar. Each search goes through
 * runSearch: while the index is not ready or a search is running, the request is parked in
 * pending_, one at a time, and resumed when onIndexPrepared or onSearchDone finishes. Results
 * replace the whole tree; opening one shows a CMsgContentDlg and marks it read. The destructor
 * cancels the build and waits for both workers.
 */
#include "ui/messaging/msg_search_dlg.h"

#include "session/session.h"
#include "core/messaging/message_time.h"
#include "core/messaging/message_sender.h"
#include "core/messaging/paging.h"
#include "core/search/search_terms.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_image.h"
#include "ui/messaging/match_highlight_delegate.h"
#include "ui/messaging/messaging_widgets.h"
#include "ui/messaging/msg_content_dlg.h"
#include "ui/messaging/send_msg_dlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPromise>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <climits>

using messaging::MailBox;
using search::SearchPage;

namespace {

const QString kPreparingText = QStringLiteral("正在准备搜索索引...");
const QString kBuildingText = QStringLiteral("正在建立搜索索引，建好后即可搜索...");
const QString kSearchingText = QStringLiteral("正在搜索...");

// A failed build shows its error; a damaged index or a missing or outdated one reports the
// rebuild; None falls through to the usage prompt.
QString preparedText(const search::IndexOutcome& outcome)
{
    if (!outcome.ok)
        return QStringLiteral("搜索索引无法建立：") + outcome.error;
    switch (outcome.rebuilt) {
    case search::IndexRebuild::Damaged:
        return QStringLiteral("搜索索引已损坏，已重新建立");
    case search::IndexRebuild::Missing:
    case search::IndexRebuild::Outdated:
        return QStringLiteral("搜索索引已建立");
    case search::IndexRebuild::None:
        break;
    }
    return QStringLiteral("输入要查找的文字，多个词用空格分开，按回车搜索");
}

QString foundText(const SearchPage& found)
{
    if (!found.ok)
        return QStringLiteral("搜索失败：") + found.error;
    // No hits names the searched words, joined by single spaces.
    if (found.count == 0)
        return QStringLiteral("没有找到包含“%1”的消息").arg(found.words.join(QLatin1Char(' ')));
    return QStringLiteral("找到%1条消息").arg(found.count);
}

search::IndexOutcome prepareInBackground(QPromise<search::IndexOutcome>& promise, const QString& directory)
{
    // QPromise progress is int, so values are clamped: a total of 3000000000 becomes a range of 0
    // to 2147483647. The callback returns false once the promise is canceled, which asks the build
    // to stop.
    return search::PrepareSearchIndex(directory, [&promise](qint64 done, qint64 total) {
        promise.setProgressRange(0, int(std::min<qint64>(total, INT_MAX)));
        promise.setProgressValue(int(std::min<qint64>(done, INT_MAX)));
        return !promise.isCanceled();
    });
}

}  // namespace

CMsgSearchDlg::CMsgSearchDlg(session::Session& session, QWidget* parent)
    : QDialog(parent),
      session_(session),
      directory_(session.data().ProgramDirectory),
      text_(new QLineEdit(this)),
      scope_(new QComboBox(this)),
      find_(MakeMessagingButton(directory_, QStringLiteral("搜索"), this, 60)),
      results_(new QTreeWidget(this)),
      status_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      previous_(MakeMessagingButton(directory_, QStringLiteral("上一页"), this, 52)),
      next_(MakeMessagingButton(directory_, QStringLiteral("下一页"), this, 52)),
      pageText_(new QLabel(this))
{
    // base_ carries the garden and user into every request Search builds.
    base_.gardenId = session.data().CurrentGarden.GardenId;
    base_.userId = session.data().CurrentUser.userid;
    setObjectName(QStringLiteral("CMsgSearchDlg"));
    setWindowTitle(QStringLiteral("搜索消息"));
    resize(820, 520);
    QPalette look = palette();
    look.setColor(QPalette::Window, QColor(234, 244, 247));
    setPalette(look);
    setAutoFillBackground(true);

    text_->setObjectName(QStringLiteral("searchText"));
    text_->setPlaceholderText(QStringLiteral("消息内容、发件人、收件人或附件名"));
    text_->setClearButtonEnabled(true);
    scope_->setObjectName(QStringLiteral("searchScope"));
    // Search casts the item index to search::Scope, so item order must match that enum.
    scope_->addItems({QStringLiteral("收件箱和发件箱"), QStringLiteral("收件箱"), QStringLiteral("发件箱")});
    find_->setObjectName(QStringLiteral("searchButton"));
    results_->setObjectName(QStringLiteral("searchResults"));
    status_->setObjectName(QStringLiteral("searchStatus"));
    progress_->setObjectName(QStringLiteral("indexProgress"));
    previous_->setObjectName(QStringLiteral("previousPage"));
    next_->setObjectName(QStringLiteral("nextPage"));
    pageText_->setObjectName(QStringLiteral("searchPageText"));

    results_->setColumnCount(kColumnCount);
    results_->setHeaderLabels({QString(), QString(), QStringLiteral("信箱"), QStringLiteral("发件人/收件人"),
                               QStringLiteral("内容"), QStringLiteral("时间")});
    results_->setRootIsDecorated(false);
    results_->setUniformRowHeights(true);
    results_->setAlternatingRowColors(true);
    results_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The delegate paints match marks from MatchRangesRole, which makeItem sets on the content
    // column.
    results_->setItemDelegateForColumn(ContentColumn, new MatchHighlightDelegate(results_));
    QHeaderView* header = results_->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ContentColumn, QHeaderView::Stretch);
    header->resizeSection(ReadColumn, 30);
    header->resizeSection(AttachColumn, 24);
    header->resizeSection(BoxColumn, 56);
    header->resizeSection(NameColumn, 120);
    header->resizeSection(TimeColumn, 140);

    progress_->setMaximumWidth(160);
    progress_->hide();
    pageText_->setFont(QFont(QStringLiteral("Tahoma"), 9));
    pageText_->setMinimumWidth(96);
    pageText_->setAlignment(Qt::AlignCenter);
    pageText_->setText(messaging::ListPageText(0, 0));
    previous_->setEnabled(false);
    next_->setEnabled(false);

    auto* query = new QHBoxLayout;
    query->addWidget(new QLabel(QStringLiteral("查找:"), this));
    query->addWidget(text_, 1);
    query->addWidget(scope_);
    query->addWidget(find_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(progress_);
    bottom->addWidget(previous_);
    bottom->addWidget(next_);
    bottom->addWidget(pageText_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(query);
    layout->addWidget(results_, 1);
    layout->addLayout(bottom);

    const QString skin = directory_ + QStringLiteral("skin/");
    unreadImage_ = loadSkinImage(skin + QStringLiteral("msg_new.jpg"));
    readImage_ = loadSkinImage(skin + QStringLiteral("msg_old.png"));
    attachImage_ = loadSkinImage(skin + QStringLiteral("attach.png"));

    connect(text_, &QLineEdit::returnPressed, this, &CMsgSearchDlg::Search);
    connect(find_, &QPushButton::clicked, this, &CMsgSearchDlg::Search);
    connect(previous_, &QPushButton::clicked, this, &CMsgSearchDlg::PreviousPage);
    connect(next_, &QPushButton::clicked, this, &CMsgSearchDlg::NextPage);
    connect(results_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { OpenResult(results_->indexOfTopLevelItem(item)); });
    // A range with no positive maximum leaves the bar hidden and the status unchanged.
    connect(&prepare_, &QFutureWatcherBase::progressRangeChanged, this, [this](int, int maximum) {
        if (maximum <= 0)
            return;
        progress_->setRange(0, maximum);
        progress_->show();
        setStatus(kBuildingText);
    });
    connect(&prepare_, &QFutureWatcherBase::progressValueChanged, progress_, &QProgressBar::setValue);
    connect(&prepare_, &QFutureWatcherBase::finished, this, &CMsgSearchDlg::onIndexPrepared);
    connect(&search_, &QFutureWatcherBase::finished, this, &CMsgSearchDlg::onSearchDone);
    text_->setFocus();
    // The index is prepared at once, so typing can start while it builds.
    prepareIndex();
}

CMsgSearchDlg::~CMsgSearchDlg()
{
    // a build stops after its current step and keeps what it did
    prepare_.cancel();
    prepare_.waitForFinished();
    search_.waitForFinished();
    EndAdoptedSends(this);
}

bool CMsgSearchDlg::busy() const
{
    // A parked request counts as busy, even with no worker running.
    return prepare_.isRunning() || search_.isRunning() || pending_.has_value();
}

void CMsgSearchDlg::setStatus(const QString& text)
{
    status_->setText(text);
    status_->setToolTip(text);
}

void CMsgSearchDlg::prepareIndex()
{
    // Clearing indexReady_ makes runSearch park every request until the build reports success.
    indexReady_ = false;
    setStatus(kPreparingText);
    prepare_.setFuture(QtConcurrent::run(
        [](QPromise<search::IndexOutcome>& promise, const QString& directory) {
            // This QtConcurrent::run form hands the lambda its promise; the one outcome is added
            // as its only result.
            promise.addResult(prepareInBackground(promise, directory));
        },
        directory_));
}

void CMsgSearchDlg::onIndexPrepared()
{
    progress_->hide();
    const QFuture<search::IndexOutcome> done = prepare_.future();
    // A canceled or resultless build returns here with indexReady_ still false.
    if (done.isCanceled() || done.resultCount() == 0)
        return;
    const search::IndexOutcome outcome = done.result();
    indexReady_ = outcome.ok;
    setStatus(preparedText(outcome));
    emit indexReady();
    if (!pending_)
        return;
    // A failed build drops the parked search; the status already shows the error.
    if (!outcome.ok) {
        pending_.reset();
        return;
    }
    const auto [request, page] = *pending_;
    pending_.reset();
    runSearch(request, page);
}

void CMsgSearchDlg::Search()
{
    search::SearchRequest request = base_;
    request.text = text_->text();
    request.scope = search::Scope(scope_->currentIndex());
    // Text with no words is never sent to the index; a new search always starts at page 1.
    if (search::SplitWords(request.text).isEmpty()) {
        setStatus(QStringLiteral("请输入要查找的文字"));
        text_->setFocus();
        return;
    }
    runSearch(request, 1);
}

void CMsgSearchDlg::PreviousPage()
{
    // Paging repeats the last started request from the page shown, only after a successful page.
    if (shown_.ok)
        runSearch(running_, messaging::PreviousPage(shown_.page));
}

void CMsgSearchDlg::NextPage()
{
    if (shown_.ok)
        runSearch(running_, messaging::NextPage(shown_.page));
}

void CMsgSearchDlg::runSearch(const search::SearchRequest& request, int page)
{
    if (!indexReady_ || search_.isRunning()) {
        // Only one request is parked: a later call replaces an earlier one.
        pending_ = std::make_pair(request, page);
        // A build is started only when none is running, so repeated searches do not start builds
        // twice.
        if (!indexReady_ && !prepare_.isRunning())
            prepareIndex();
        return;
    }
    // Kept so onSearchDone can requeue the same request and page when the index must be rebuilt.
    running_ = request;
    runningPage_ = page;
    setStatus(kSearchingText);
    // The lambda captures copies, so the worker reads no dialog member.
    search_.setFuture(QtConcurrent::run([directory = directory_, request, page] {
        return search::FindMessages(directory, request, page);
    }));
}

void CMsgSearchDlg::onSearchDone()
{
    const SearchPage found = search_.result();
    if (found.needsIndex) {
        // the index went missing or was found damaged: build it again, then search again
        if (!pending_)
            pending_ = std::make_pair(running_, runningPage_);
        prepareIndex();
        return;
    }
    showPage(found);
    if (!pending_)
        return;
    // A request parked during this search runs now, after its results are shown.
    const auto [request, page] = *pending_;
    pending_.reset();
    runSearch(request, page);
}

QTreeWidgetItem* CMsgSearchDlg::makeItem(const search::SearchHit& hit, const QStringList& words) const
{
    auto* item = new QTreeWidgetItem;
    item->setIcon(ReadColumn, QPixmap::fromImage(hit.row.unread ? unreadImage_ : readImage_));
    item->setToolTip(ReadColumn, hit.row.unread ? QStringLiteral("未读") : QStringLiteral("已读"));
    // UserRole on the read column holds the unread flag; OpenResult clears it with the icon.
    item->setData(ReadColumn, Qt::UserRole, hit.row.unread);
    if (hit.row.hasAttachments())
        item->setIcon(AttachColumn, QPixmap::fromImage(attachImage_));
    item->setText(BoxColumn, hit.box == MailBox::Inbox ? QStringLiteral("收件箱") : QStringLiteral("发件箱"));
    item->setText(NameColumn, hit.nameColumn());
    item->setToolTip(NameColumn, hit.nameColumn());
    item->setText(ContentColumn, hit.row.text);
    item->setToolTip(ContentColumn, hit.row.text);
    QVariantList marks;
    for (const search::TextRange& range : search::MatchRanges(hit.row.text, words))
        marks << QPoint(range.start, range.length);
    item->setData(ContentColumn, MatchHighlightDelegate::MatchRangesRole, marks);
    item->setText(TimeColumn, messaging::ListTimeText(hit.row.intime));
    return item;
}

void CMsgSearchDlg::showPage(const SearchPage& found)
{
    // The view is hidden first because row indices now belong to a new page.
    hideView();
    shown_ = found;
    results_->clear();
    for (const search::SearchHit& hit : found.rows)
        results_->addTopLevelItem(makeItem(hit, found.words));
    if (results_->topLevelItemCount() > 0)
        results_->setCurrentItem(results_->topLevelItem(0));
    pageText_->setText(found.pageText());
    previous_->setEnabled(found.ok && messaging::PreviousEnabled(found.page));
    // Both buttons stay disabled after a failed search.
    next_->setEnabled(found.ok && messaging::NextEnabled(found.page, found.pageCount));
    setStatus(foundText(found));
    emit searched();
}

void CMsgSearchDlg::OpenResult(int row)
{
    if (row < 0 || row >= shown_.rows.size())
        return;
    search::SearchHit& hit = shown_.rows[row];
    const int mode = hit.box == MailBox::Inbox ? 0 : 1;
    // The view is rebuilt when the result's box differs from its mode, since mode is set only at
    // construction; an inbox result after an outbox one makes a new view.
    if (!view_ || view_->mode() != mode) {
        delete view_;
        view_ = new CMsgContentDlg(directory_, session_.data().FileHost, mode, this);
        view_->setObjectName(QStringLiteral("searchMessageView"));
        // These connections are direct, so the view's requests run at once.
        connect(view_, &CMsgContentDlg::hideRequested, this, &CMsgSearchDlg::hideView);
        connect(view_, &CMsgContentDlg::composeRequested, this, &CMsgSearchDlg::openCompose);
    }
    const QRect area = results_->geometry();
    view_->move(area.x() + area.width() - CMsgContentDlg::kWidth, area.y());
    view_->Fill(hit.nameColumn(), messaging::ListTimeText(hit.row.intime), hit.row.text, hit.row.att,
                hit.row.httpHost, hit.row.msgId);
    view_->show();
    view_->raise();
    // Only a successful database update turns the stored hit, its tree item and its icon to read;
    // messageRead then carries the id.
    if (hit.row.unread && messaging::MarkMessageRead(directory_, hit.row.msgId)) {
        hit.row.unread = false;
        if (QTreeWidgetItem* item = results_->topLevelItem(row)) {
            item->setIcon(ReadColumn, QPixmap::fromImage(readImage_));
            item->setToolTip(ReadColumn, QStringLiteral("已读"));
            item->setData(ReadColumn, Qt::UserRole, false);
        }
        emit messageRead(hit.row.msgId);
    }
}

void CMsgSearchDlg::hideView()
{
    if (view_)
        view_->hide();
}

void CMsgSearchDlg::openCompose(qlonglong msgId, int mode)
{
    // The view is hidden before the modal compose window opens over this dialog.
    hideView();
    CSendMsgDlg compose(session_, msgId, mode, this);
    connect(&compose, &CSendMsgDlg::sendStarted, this, [this](messaging::MessageSender* sender) {
        // A send started in the compose window is handed to AdoptSend with this dialog's
        // statusLineText and messageSent signals.
        AdoptSend(sender, this, &CMsgSearchDlg::statusLineText, &CMsgSearchDlg::messageSent);
    });
    compose.exec();
}
