/*
 * Runs the frameless main window. It paints its own frame through MainFramePicture and turns mouse
 * events into hit codes, caption-button states, window dragging and sizing. It also hosts the
 * three pages, each built from its factory the first time it is shown. DoModal opens the window:
 * OnInitDialog first runs the update check, which can end the program before any part of the
 * window is built, and then sets up the page buttons, status line and first page. Resizes and
 * state changes go through layOut. Leaving through the close button or reject passes through
 * Shutdown, which stops the download and closes the pages before ending the dialog.
 */
#include "ui/main/pondmere_dlg.h"

#include "ui/object_names.h"
#include "session/session.h"
#include "ui/skinned/message_box.h"
#include "platform/shell.h"
#include "selfupdate/download_worker.h"
#include "selfupdate/self_update.h"
#include "ui/controls/skin_button.h"
#include "ui/main/empty_page.h"
#include "ui/main/my_status_bar.h"
#include "ui/main/temp_folder.h"
#include "ui/main/update_dlg.h"
#include "ui/skinned/window_drag.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

using namespace main_frame;

namespace {

// The update window's result once the updater has been started.
constexpr int kHandedOver = 2;

// Skin of one page button: an id that becomes the button's object name, the tooltip text, and two
// images relative to the program directory.
struct PageButtonSkin {
    int id;
    const char* tooltip;
    const char* imageA;
    const char* imageB;
};
// indexed by CPondmereDlg::PageId
const PageButtonSkin kPageButtons[] = {
    {1007, "消息管理", "skin/home_com1-1.bmp", "skin/home_com1-2.bmp"},
    {1008, "应用情况", "skin/home_com2-1.bmp", "skin/home_com2-2.bmp"},
    {1009, "公告管理", "skin/home_com7-1.bmp", "skin/home_com7-2.bmp"},
};
constexpr int kButtonStripLeft = 2;
constexpr int kButtonGap = 2;

// Users of this type get only the notices page: the other two buttons are hidden and disabled, and
// the notices page is shown first.
bool isNoticeOnly(const session::SessionData& s)
{
    return s.CurrentUser.user_type == 32;
}

}  // namespace

// Only creates the page buttons. Pictures, the status line and pages wait for OnInitDialog, so a
// layout before then finds no picture and does nothing.
CPondmereDlg::CPondmereDlg(session::Session& session, MainPageFactories pages, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      session_(session),
      factories_(std::move(pages)),
      // the window follows the pointer only while the pointer is inside the work area
      drag_(new WindowDrag(this, {}, [](QPoint to, QPoint global) -> std::optional<QPoint> {
          if (quelm_skin::insideWorkArea(global))
              return to;
          return std::nullopt;
      }))
{
    setObjectName(QLatin1String(object_names::kMainWindow));
    setContentsMargins(kLeftBorder, kCaptionHeight, kRightBorder, kBottomBorder);
    setMinimumSize(kMinimumSize);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int i = 0; i < kPageCount; ++i) {
        buttons_[i] = new CSkinButton(this);
        buttons_[i]->setObjectName(QString::number(kPageButtons[i].id));
        // Keeps Enter from pressing a page button.
        buttons_[i]->setAutoDefault(false);
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] { ShowPage(PageId(i)); });
    }
    resize(kInitialSize);
}

// The download (a child) stops and is waited for as the window goes.
CPondmereDlg::~CPondmereDlg() = default;

// Returns Rejected without showing anything when initialisation ends the process. Otherwise it
// runs its own dialog event loop until finished is emitted and returns the dialog's result.
int CPondmereDlg::DoModal()
{
    if (OnInitDialog() == InitResult::EndProcess)
        return QDialog::Rejected;
    // Modeless: the new-message popup and the other windows beside this one must take input.
    setModal(false);
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    loop.exec(QEventLoop::DialogExec);
    return result();
}

CPondmereDlg::InitResult CPondmereDlg::OnInitDialog()
{
    const session::SessionData& s = session_.data();
    icon_ = QIcon(s.ProgramDirectory + QStringLiteral("skin/icon.png"));
    setWindowIcon(icon_);
    setWindowTitle(platform::kAppCaption);

    // Runs before the window is built, so a required update can end the program before any page
    // exists.
    if (runUpdateCheck() == InitResult::EndProcess)
        return InitResult::EndProcess;

    picture_ = std::make_unique<MainFramePicture>(s.ProgramDirectory);
    setUpPageButtons();
    if (isNoticeOnly(session_.data())) {
        for (PageId hidden : {StatisticsPage, MessagingPage}) {
            buttons_[hidden]->setEnabled(false);
            buttons_[hidden]->hide();
        }
    }
    // Laid out after the hiding, so the remaining notices button moves to the start of the strip.
    layoutPageButtons();

    resetTempFolder(s.ProgramDirectory);

    // Created before the first ShowPage, because ShowPage connects a page's statusText only when
    // the status line exists.
    statusBar_ = new CMyStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("statusLine"));
    statusBar_->hide();

    ShowPage(isNoticeOnly(session_.data()) ? NoticePage : StatisticsPage);

    // Centres the window on the primary screen, if there is one.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), size());
        place.moveCenter(screen->geometry().center());
        move(place.topLeft());
    }
    layOut();
    return InitResult::Continue;
}

// Stores the installed version in the session, then asks SelfUpdate which kind of update is due.
// None returns at once; any other kind starts the download worker, whose reports go through
// onDownloadReport. A Minor update keeps downloading in the background while the program goes on.
// Other kinds show the update window modally, and either its rejection or a handover (result 2)
// ends the process.
CPondmereDlg::InitResult CPondmereDlg::runUpdateCheck()
{
    session_.update([](session::SessionData& s) {
        s.LocalVersion = selfupdate::SelfUpdate::readInstalledVersion(s.ProgramDirectory);
    });
    const session::SessionData& s = session_.data();
    selfUpdate_ = std::make_unique<selfupdate::SelfUpdate>(selfupdate::UpdateSettings::fromState(s), s.LocalVersion,
                                                           s.ServerVersion);
    const selfupdate::UpdateKind kind = selfUpdate_->check();
    if (kind == selfupdate::UpdateKind::None)
        return InitResult::Continue;
    download_ = new selfupdate::DownloadWorker(this);
    connect(download_, &selfupdate::DownloadWorker::starting, this,
            [this] { onDownloadReport(selfUpdate_->starting(updateDlg_ != nullptr)); });
    connect(download_, &selfupdate::DownloadWorker::progress, this, [this](int percent, int kbPerSecond) {
        onDownloadReport(selfUpdate_->progress(percent, kbPerSecond, updateDlg_ != nullptr));
    });
    connect(download_, &selfupdate::DownloadWorker::finished, this, &CPondmereDlg::onDownloadFinished);
    download_->start(selfUpdate_->downloadRequest());
    downloadRunning_ = true;
    if (kind == selfupdate::UpdateKind::Minor)
        return InitResult::Continue;
    CUpdateDlg dialog(session_.data().ProgramDirectory, this);
    // Points at the stack dialog only while exec runs. The download reports pass updateDlg_ !=
    // nullptr to tell SelfUpdate whether the update window is open.
    updateDlg_ = &dialog;
    const int result = dialog.exec();
    updateDlg_ = nullptr;
    return result == QDialog::Rejected || result == kHandedOver ? InitResult::EndProcess : InitResult::Continue;
}

// ShowPage comes first because it creates the messaging page, or an empty page, when none exists
// yet.
void CPondmereDlg::showInbox()
{
    ShowPage(MessagingPage);
    pages_[MessagingPage]->showInbox();
}

// A handover happens only while the update window is open. The updater is started and the window
// is closed with kHandedOver, which makes runUpdateCheck end the process.
void CPondmereDlg::onDownloadReport(const selfupdate::DownloadOutcome& outcome)
{
    if (updateDlg_ && !outcome.statusText.isEmpty())
        updateDlg_->SetStatusText(outcome.statusText);
    if (!outcome.messageBoxText.isEmpty())
        platform::messageBox(outcome.messageBoxText, outcome.messageBoxCaption, platform::MB_OK);
    if (outcome.handOver && updateDlg_) {
        selfUpdate_->handOver();
        updateDlg_->done(kHandedOver);
    }
}

// downloadRunning_ ensures downloadEnded is emitted only for the first finish after the download
// started.
void CPondmereDlg::onDownloadFinished(int result)
{
    onDownloadReport(selfUpdate_->finished(result, updateDlg_ != nullptr));
    if (updateDlg_)
        updateDlg_->SetBusy(false);
    if (downloadRunning_) {
        downloadRunning_ = false;
        emit downloadEnded();
    }
}

void CPondmereDlg::setUpPageButtons()
{
    const QString dir = session_.data().ProgramDirectory;
    for (int i = 0; i < kPageCount; ++i) {
        const QString a = dir + QLatin1String(kPageButtons[i].imageA);
        const QString b = dir + QLatin1String(kPageButtons[i].imageB);
        // normal, pressed, hover, disabled, focus: the shown page's button is the disabled one
        buttons_[i]->setImages(b, a, b, a, b);
        buttons_[i]->setTooltipText(QString::fromUtf8(kPageButtons[i].tooltip));
        buttons_[i]->setText(QString());
    }
}

// Places the buttons left to right, starting 2 pixels into the contents and 2 pixels apart, along
// the top of the contents. A button that is both hidden and disabled takes no room.
void CPondmereDlg::layoutPageButtons()
{
    int x = contentsRect().left() + kButtonStripLeft;
    for (CSkinButton* button : buttons_) {
        if (button->isHidden() && !button->isEnabled())
            continue;
        button->move(x, contentsRect().top());
        x += button->width() + kButtonGap;
    }
}

// Disables the shown page's button; for a notice-only user every button is disabled. Other pages
// are hidden, not deleted. A page missing from pages_ is made from its factory, or as an empty
// page when there is no factory or it returns null. The new page is then named and, if it declares
// showInboxRequested, connected to showInboxPage.
void CPondmereDlg::ShowPage(PageId id)
{
    for (int i = 0; i < kPageCount; ++i)
        buttons_[i]->setEnabled(i != id && !(id == NoticePage && isNoticeOnly(session_.data())));
    for (int i = 0; i < kPageCount; ++i) {
        if (i != id && pages_[i])
            pages_[i]->hidePage();
    }
    if (!pages_[id]) {
        const MainPageFactory& factory =
            id == MessagingPage ? factories_.messaging : id == StatisticsPage ? factories_.statistics : factories_.notices;
        if (factory)
            pages_[id] = factory(session_, this);
        if (!pages_[id])
            pages_[id] = std::make_unique<CEmptyPage>(this);
        QWidget* created = pages_[id]->pageWidget();
        created->setObjectName(QLatin1String(object_names::kPages[id]));
        if (created->metaObject()->indexOfSignal("showInboxRequested()") >= 0)
            connect(created, SIGNAL(showInboxRequested()), this, SLOT(showInboxPage()));
    } else {
        // A page that already exists is raised above the others.
        pages_[id]->pageWidget()->raise();
    }
    QWidget* shown = pages_[id]->pageWidget();
    if (statusBar_ && shown->metaObject()->indexOfSignal("statusText(QString,int)") >= 0)
        connect(shown, SIGNAL(statusText(QString,int)), statusBar_, SLOT(showText(QString,int)), Qt::UniqueConnection);
    shown->setGeometry(pagePlace());
    shown->show();
    // Keeps the status line above the newly shown page.
    if (statusBar_)
        statusBar_->raise();
}

void CPondmereDlg::showInboxPage()
{
    ShowPage(MessagingPage);
}

// The page rectangle in window coordinates. For an 800 by 530 normal window it is x 6, y 90, 788
// by 420.
QRect CPondmereDlg::pagePlace() const
{
    const QRect client = contentsRect();
    return pageRect(client.size(), isMaximized(), systemFrame()).translated(client.topLeft());
}

// Rebuilds the frame first, then gives every page created so far, hidden ones included, the page
// rectangle. Last, it asks the status line to place itself again by passing -1.
void CPondmereDlg::layOut()
{
    rebuildFrame();
    const QRect place = pagePlace();
    for (const auto& p : pages_) {
        if (p) {
            p->pageWidget()->setGeometry(place);
            p->pageWidget()->update();
        }
    }
    if (statusBar_)
        statusBar_->showText(QString(), -1);
}

// The caption-button rectangles and the window mask are recomputed only when the frame picture was
// actually rebuilt.
void CPondmereDlg::rebuildFrame()
{
    themeActive_ = platform::isThemeActive();
    if (!picture_ || !picture_->rebuild(size(), session_.data().CurrentGarden.GName, devicePixelRatio()))
        return;
    buttonRects_ = captionButtonRects(width(), isMaximized(), systemFrame());
    setMask(QRegion(windowOutline(size()), Qt::WindingFill));
    update();
}

void CPondmereDlg::repaintFrame()
{
    // Repaints only the frame around the contents rectangle.
    update(QRegion(rect()) - contentsRect());
}

void CPondmereDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layOut();
}

void CPondmereDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        layOut();
}

void CPondmereDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!picture_)
        return;
    // the client area continues the frame picture: one copy covers both
    painter.drawImage(0, 0, picture_->frame());
    picture_->paintCaptionButtons(painter, buttonRects_, buttonStates_);
    picture_->paintVersion(painter, size(), session_.data().LocalVersion);
}

// Returns -1 when the point is on no caption button.
int CPondmereDlg::captionButtonAt(QPoint p) const
{
    for (int b = 0; b < kCaptionButtons; ++b) {
        if (buttonRects_[b].contains(p))
            return b;
    }
    return -1;
}

// Repaints the frame only when a state changed, and returns whether it did.
bool CPondmereDlg::setButtonStates(const std::array<int, kCaptionButtons>& states)
{
    if (states == buttonStates_)
        return false;
    buttonStates_ = states;
    repaintFrame();
    return true;
}

void CPondmereDlg::nonClientLeave()
{
    trackingLeave_ = false;
    setButtonStates({});
}

void CPondmereDlg::updateCursor(int hit)
{
    if (isSizingCode(hit) && !isMaximized())
        setCursor(quelm_skin::sizingCursor(hit));
    else
        unsetCursor();
    // Without an active theme, a pointer on a sizing edge also repaints the frame.
    if (!themeActive_ && isSizingCode(hit))
        repaintFrame();
}

// An active sizing or drag takes every move, and a drag follows the pointer only while the left
// button is held. Otherwise the button under the pointer shows Hover, or Pressed when it is the
// button the press began on and the left button is still held.
void CPondmereDlg::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    if (sizing_.active()) {
        sizing_.follow(global);
        return;
    }
    if (drag_->active()) {
        if (leftHeld)
            drag_->follow(global);
        return;
    }
    const QPoint p = event->position().toPoint();
    const int hit = hitTest(p, size());
    updateCursor(hit);
    if (hit == HTCLIENT) {
        // the pointer has left the frame for the client area
        if (trackingLeave_)
            nonClientLeave();
        return;
    }
    trackingLeave_ = true;
    const int over = captionButtonAt(p);
    std::array<int, kCaptionButtons> states{};
    if (over >= 0)
        states[over] = leftHeld && pressedButton_ == over ? Pressed : Hover;
    setButtonStates(states);
}

void CPondmereDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();  // no system menu
        return;
    }
    const QPoint p = event->position().toPoint();
    const int hit = hitTest(p, size());
    // Sizing and dragging both start only when the window is not maximised.
    if (isSizingCode(hit)) {
        if (!isMaximized())
            sizing_.start(this, hit, event->globalPosition().toPoint());
        return;
    }
    if (hit != HTCAPTION)
        return;
    const int over = captionButtonAt(p);
    if (over >= 0) {
        pressCaptionButton(CaptionButton(over));
    } else {
        pressedButton_ = -1;
        setButtonStates({});
        if (!isMaximized())
            drag_->begin(event->globalPosition().toPoint());
    }
    activateWindow();
}

void CPondmereDlg::pressCaptionButton(CaptionButton button)
{
    pressedButton_ = button;
    std::array<int, kCaptionButtons> states{};
    states[button] = Pressed;
    setButtonStates(states);
}

// A caption button acts only when the press began on a button and the release lands on a button
// still drawn Pressed, which can only be that same button. Releasing anywhere else just clears the
// states. Maximise and close are queued and guarded by a QPointer, so they run after this handler
// returns and not at all once the window is gone.
void CPondmereDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool wasPressed = pressedButton_ >= 0;
    pressedButton_ = -1;
    if (sizing_.active()) {
        sizing_.stop();
        return;
    }
    const QPoint p = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    // A release over the client area cancels any drag.
    if (hitTest(p, size()) == HTCLIENT) {
        drag_->cancel();
        return;
    }
    const int over = captionButtonAt(p);
    if (wasPressed && over >= 0 && buttonStates_[over] == Pressed) {
        std::array<int, kCaptionButtons> states{};
        states[over] = Hover;
        setButtonStates(states);
        QPointer<CPondmereDlg> self(this);
        switch (over) {
        case Minimise:
            showMinimized();
            break;
        case Maximise:
            QMetaObject::invokeMethod(this, [self] { if (self) self->toggleMaximised(); }, Qt::QueuedConnection);
            break;
        default:
            // the system close, which arrives as the cancel command
            QMetaObject::invokeMethod(this, [self] { if (self) self->close(); }, Qt::QueuedConnection);
            break;
        }
        return;
    }
    setButtonStates({});
    if (drag_->active())
        drag_->end(global);
}

void CPondmereDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    if (hitTest(p, size()) != HTCAPTION)
        return;
    // a quick second click on a caption button is a click on that button
    if (const int over = captionButtonAt(p); over >= 0) {
        pressCaptionButton(CaptionButton(over));
        return;
    }
    toggleMaximised();
}

// During a drag the pointer may leave the window, so the button states are cleared only when no
// drag is active.
void CPondmereDlg::leaveEvent(QEvent* event)
{
    QDialog::leaveEvent(event);
    if (!drag_->active())
        nonClientLeave();
}

void CPondmereDlg::toggleMaximised()
{
    // Cancels any running drag before the window state changes.
    drag_->cancel();
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

// Enter, Return and Escape are swallowed so that QDialog doesn't accept or reject the main window.
void CPondmereDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// The close becomes a reject, so the window ends only through the confirmation and Shutdown.
void CPondmereDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    reject();
}

// Empty, so accepting never ends the window.
void CPondmereDlg::accept() {}

// Asks for confirmation; any answer other than yes keeps the window open.
void CPondmereDlg::reject()
{
    if (platform::messageBox(QStringLiteral("真的要退出吗？"), platform::kAppCaption, platform::MB_YESNO) != platform::IDYES)
        return;
    Shutdown();
}

// Stops the download, closes the pages, and drops the status line and frame picture before ending
// the dialog with Rejected. Ending the dialog emits finished, which quits DoModal's loop.
void CPondmereDlg::Shutdown()
{
    if (download_)
        download_->stop();
    closePages();
    delete statusBar_;
    picture_.reset();
    QDialog::done(QDialog::Rejected);
}

// The notices page is deleted without closePage. The messaging page is closed and then deleted.
// The statistics page is closed but stays in pages_.
void CPondmereDlg::closePages()
{
    pages_[NoticePage].reset();
    if (pages_[MessagingPage]) {
        pages_[MessagingPage]->closePage();
        pages_[MessagingPage].reset();
    }
    if (pages_[StatisticsPage])
        pages_[StatisticsPage]->closePage();
}
