#pragma once
// The messaging page of the main window: the buttons "收件箱", "发件箱" and "交互记录" on the
// left and the inbox or the outbox to their right.
#include "ui/main/main_page.h"

#include <QWidget>
#include <optional>

class CRecBoxDlg;
class CSendBoxDlg;
class CSkinButton;
class CMsgListPage;
class CMsgSearchDlg;
namespace session {
class Session;
}

class CHomeComDlg : public QWidget, public MainPage {
    Q_OBJECT
public:
    static constexpr int kButtonColumnWidth = 180;

    CHomeComDlg(session::Session& session, QWidget* parent);
    ~CHomeComDlg() override;

    QWidget* pageWidget() override { return this; }
    void hidePage() override;
    void closePage() override;
    void showInbox() override { ShowInbox(); }

    CRecBoxDlg* inbox() const { return inbox_; }
    CSendBoxDlg* outbox() const { return outbox_; }
    CSkinButton* inboxButton() const { return inboxButton_; }
    CSkinButton* outboxButton() const { return outboxButton_; }
    CMsgSearchDlg* searchWindow() const { return search_; }

public slots:
    void ShowInbox();
    void ShowOutbox();
    void OpenHistory();
    // The "搜索" button of a list page and Ctrl+F: opens the search window, or brings it forward.
    void OpenSearch();

signals:
    // Progress for the main window's status line (displayMs 0 keeps the text).
    void statusText(const QString& text, int displayMs);
    // The new-message popup was closed: the main window shows this page, which shows the inbox.
    void showInboxRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;

private:
    struct Status {
        QString text;
        int displayMs = 0;
    };
    void passStatus(const QString& text, int displayMs);
    void receiveSent();
    void showPage(CMsgListPage* shown, CMsgListPage* other);
    template <class Page>
    void showTab(Page*& page, CMsgListPage* other, CSkinButton* own, CSkinButton* otherButton);
    QRect pagePlace() const;

    session::Session& session_;
    CSkinButton* inboxButton_;
    CSkinButton* outboxButton_;
    CSkinButton* historyButton_;
    CRecBoxDlg* inbox_ = nullptr;
    CSendBoxDlg* outbox_ = nullptr;
    CMsgListPage* current_ = nullptr;  // the box on show
    CMsgSearchDlg* search_ = nullptr;
    std::optional<Status> unheard_;  // the latest status text while nobody listened
    bool closed_ = false;
};
