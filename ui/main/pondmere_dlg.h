#pragma once
// The main window: a painted frame (caption, caption buttons, garden name, version line), a strip
// of three page buttons over the pages, the status line, the update check and the exit question.
#include "ui/main/main_frame.h"
#include "ui/main/main_frame_picture.h"
#include "ui/main/main_page.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <memory>

class CMyStatusBar;
class WindowDrag;
class CSkinButton;
class CUpdateDlg;
namespace selfupdate {
class DownloadWorker;
class SelfUpdate;
struct DownloadOutcome;
}
namespace session {
class Session;
}

class CPondmereDlg : public QDialog {
    Q_OBJECT
public:
    enum PageId { MessagingPage, StatisticsPage, NoticePage, kPageCount };
    enum class InitResult { Continue, EndProcess };

    explicit CPondmereDlg(session::Session& session, MainPageFactories pages = {}, QWidget* parent = nullptr);
    ~CPondmereDlg() override;

    // Initialisation, then the window's own event loop, modeless. Returns at once (Rejected) when
    // the update hands over or its window is closed: the program then ends with code 0.
    int DoModal();
    // Caption, update check, page buttons, temp folder, status line, first page, centring.
    InitResult OnInitDialog();

    void ShowPage(PageId page);
    // The new-message popup was clicked: the messaging page with its inbox.
    void showInbox();

    // Whether the update download is still running.
    bool downloadRunning() const { return downloadRunning_; }

    void accept() override;  // the OK command does nothing
    void reject() override;  // the cancel command: the exit question, then Shutdown()
    // The cancel operation: ends the pages in order, removes the status line, ends the dialog.
    void Shutdown();

signals:
    void downloadEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private slots:
    // A page's showInboxRequested() signal.
    void showInboxPage();

private:
    void onDownloadReport(const selfupdate::DownloadOutcome& outcome);
    void onDownloadFinished(int result);
    InitResult runUpdateCheck();
    void setUpPageButtons();
    void layoutPageButtons();
    QRect pagePlace() const;
    void layOut();
    void rebuildFrame();
    void repaintFrame();
    int captionButtonAt(QPoint windowPoint) const;
    bool setButtonStates(const std::array<int, main_frame::kCaptionButtons>& states);
    void nonClientLeave();
    void updateCursor(int hit);
    void pressCaptionButton(main_frame::CaptionButton button);
    void toggleMaximised();
    void closePages();

    session::Session& session_;
    MainPageFactories factories_;
    QIcon icon_;
    CSkinButton* buttons_[kPageCount] = {};
    std::unique_ptr<MainPage> pages_[kPageCount];
    QPointer<CMyStatusBar> statusBar_;
    CUpdateDlg* updateDlg_ = nullptr;
    std::unique_ptr<selfupdate::SelfUpdate> selfUpdate_;
    selfupdate::DownloadWorker* download_ = nullptr;
    bool downloadRunning_ = false;

    std::unique_ptr<MainFramePicture> picture_;
    std::array<QRect, main_frame::kCaptionButtons> buttonRects_{};
    std::array<int, main_frame::kCaptionButtons> buttonStates_{};
    int pressedButton_ = -1;
    bool trackingLeave_ = false;
    WindowDrag* drag_;
    bool themeActive_ = false;
    // sizing done here where the platform cannot size a frameless window itself
    quelm_skin::EdgeSizing sizing_;
};
