#pragma once
// What the inbox and the outbox pages share: the message list of the local tables, 25 a page,
// with the date range, the name search, sorting, check boxes and delete, the message view and
// the compose window, and the page's fetch worker.
#include "core/messaging/mail_box.h"
#include "core/messaging/message_fetcher.h"
#include "core/messaging/message_list.h"

#include <QImage>
#include <QWidget>
#include <memory>

class CMsgContentDlg;
class CQuelm_MsgListCtrl;
class CSkinButton;
struct MSG_LISTCTRL_DATE;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
struct LVHITTESTINFO;
struct LISTCTRL_DATE;
namespace messaging {
class MessageSender;
}
namespace session {
class Session;
}

class CMsgListPage : public QWidget {
    Q_OBJECT
public:
    ~CMsgListPage() override;

    // The page's dialog initialisation: columns, images, search names, the message view, the
    // worker and the first fetch. The first reload follows the first store.
    void OnInitDialog();
    // Ends the worker and closes what the page opened; safe to call twice.
    virtual void ClosePage();

    messaging::MailBox box() const { return box_; }
    messaging::MessageFetcher* fetcher() const { return fetcher_.get(); }
    CQuelm_MsgListCtrl* list() const { return list_; }
    CMsgContentDlg* messageView() const { return view_; }
    QDateEdit* beginDate() const { return begin_; }
    QDateEdit* endDate() const { return end_; }
    QLineEdit* searchBox() const { return search_; }
    QLineEdit* pageBox() const { return pageBox_; }
    QLabel* pageText() const { return pageText_; }
    CSkinButton* button(const QString& caption) const;
    int currentPage() const { return page_; }
    int pageCount() const { return pageCount_; }
    const messaging::SortOrder& sortOrder() const { return sort_; }
    MSG_LISTCTRL_DATE* row(int index) const;
    // The right-click menu as it would open now.
    std::unique_ptr<QMenu> ContextMenu();

public slots:
    void Reload();
    void PreviousPage();
    void NextPage();
    void GoToPage();
    void CheckAll();
    void DeleteChecked();
    void SortByColumn(int column);
    void OpenMessage(int index);
    void HideMessageView();
    void ComposeNew();
    // Reply (0) or forward (1) the selected row; "请选择其中一个消息" without one.
    void ComposeFromSelection(int mode);
    // Opens the compose window modally for a message (-1: new) in a mode (0 reply, 1 forward).
    virtual void OpenCompose(qlonglong msgId, int mode);

signals:
    void reloaded();
    // The "搜索" button beside the filter: the messaging page opens its search window.
    void searchRequested();
    // Progress for the main window's status line (displayMs 0 keeps the text).
    void statusText(const QString& text, int displayMs);
    // A compose window opened here sent its message.
    void messageSent();

protected:
    CMsgListPage(messaging::MailBox box, session::Session& session, QWidget* parent);

    // The page's own buttons: those of the top row and those beside the search box.
    virtual void AddButtons(QHBoxLayout* top, QHBoxLayout* filter) = 0;
    // "回复" / "转发" items of the right-click menu.
    virtual void AddRowActions(QMenu& menu, bool rowSelected) = 0;
    virtual void AdjustFetchOptions(messaging::MessageFetcher::Options&) {}
    // Code 3 of the worker: new data was stored.
    virtual void OnDataStored() { Reload(); }
    // The inbox counts unread messages not yet announced while its show-popup flag is set.
    virtual bool CountsUnannounced() const { return false; }
    virtual void Announce(const QString&) {}

    CSkinButton* AddButton(QHBoxLayout* layout, const QString& caption, int width = 52);
    void ShowStatus(const QString& text, int displayMs);
    session::Session& session() const { return session_; }

    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onLeftPress(const LVHITTESTINFO& hit);
    void onFetchFinished(bool stored);
    void adoptSend(messaging::MessageSender* sender);
    void updateDeleteButton();
    void fitColumns();

    messaging::MailBox box_;
    session::Session& session_;
    std::unique_ptr<messaging::MessageFetcher> fetcher_;
    CQuelm_MsgListCtrl* list_;
    CMsgContentDlg* view_ = nullptr;
    QDateEdit* begin_;
    QDateEdit* end_;
    QLineEdit* search_;
    QLineEdit* pageBox_;
    QLabel* pageText_;
    CSkinButton* delete_ = nullptr;
    CSkinButton* previous_ = nullptr;
    CSkinButton* next_ = nullptr;
    QImage unreadImage_, readImage_, attachImage_;
    messaging::SortOrder sort_;
    int page_ = 0;
    int pageCount_ = 0;
    bool closed_ = false;
};
