#pragma once
// The messaging page of the main window: the buttons "收件箱", "发件箱" and "交互记录" on the
// left and the inbox or the outbox to their right.
#include "platform/message_port.h"
#include "ui/main/main_page.h"

#include <QWidget>

class CRecBoxDlg;
class CSendBoxDlg;
class CSkinButton;
class CMsgListPage;
class CMsgSearchDlg;

class CHomeComDlg : public QWidget, public MainPage {
    Q_OBJECT
public:
    // wParam points at a text; "1" opens the interaction history.
    static constexpr unsigned WM_OPEN_HISTORY = platform::WM_USER + 10;
    static constexpr int kButtonColumnWidth = 180;

    explicit CHomeComDlg(QWidget* parent);
    ~CHomeComDlg() override;

    QWidget* pageWidget() override { return this; }
    void hidePage() override;
    void closePage() override;
    void showInbox() override { ShowInbox(); }

    platform::WindowHandle handle() const { return port_.handle(); }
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    platform::LRESULT onMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam);
    void showPage(CMsgListPage* shown, CMsgListPage* other);
    template <class Page>
    void showTab(Page*& page, CMsgListPage* other, CSkinButton* own, CSkinButton* otherButton);
    QRect pagePlace() const;

    platform::MessagePort port_;
    CSkinButton* inboxButton_;
    CSkinButton* outboxButton_;
    CSkinButton* historyButton_;
    CRecBoxDlg* inbox_ = nullptr;
    CSendBoxDlg* outbox_ = nullptr;
    CMsgListPage* current_ = nullptr;  // the box on show
    CMsgSearchDlg* search_ = nullptr;
    bool closed_ = false;
};
