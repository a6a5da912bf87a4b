#include "ui/main/pondmere_dlg.h"

#include "session/session_data.h"
#include "ui/skinned/message_box.h"
#include "platform/shell.h"
#include "selfupdate/self_update.h"
#include "ui/controls/owner_port.h"
#include "ui/controls/skin_button.h"
#include "ui/main/empty_page.h"
#include "ui/main/main_automation.h"
#include "ui/main/my_status_bar.h"
#include "ui/main/process_end.h"
#include "ui/main/temp_folder.h"
#include "ui/main/update_dlg.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

using namespace main_frame;

namespace {

// The update window's result once the updater has been started.
constexpr int kHandedOver = 2;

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

bool insideWorkArea(QPoint globalPoint)
{
    const QScreen* screen = QGuiApplication::screenAt(globalPoint);
    return screen && screen->availableGeometry().contains(globalPoint);
}

// What each border does when pressed, and the pointer it shows.
struct Sizing {
    int hit;
    Qt::Edges edges;
    Qt::CursorShape cursor;
};
constexpr Sizing kSizing[] = {
    {HTLEFT, Qt::LeftEdge, Qt::SizeHorCursor},
    {HTRIGHT, Qt::RightEdge, Qt::SizeHorCursor},
    {HTTOP, Qt::TopEdge, Qt::SizeVerCursor},
    {HTBOTTOM, Qt::BottomEdge, Qt::SizeVerCursor},
    {HTTOPLEFT, Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
    {HTBOTTOMRIGHT, Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor},
    {HTTOPRIGHT, Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor},
    {HTBOTTOMLEFT, Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor},
};

const Sizing* sizingOf(int hit)
{
    for (const Sizing& s : kSizing) {
        if (s.hit == hit)
            return &s;
    }
    return nullptr;
}

bool isNoticeOnly()
{
    return session::state().CurrentUser.user_type == 32;
}

}  // namespace

CPondmereDlg::CPondmereDlg(MainPageFactories pages, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      factories_(std::move(pages)),
      port_([this](unsigned msg, platform::WPARAM w, platform::LPARAM l) { return onMessage(msg, w, l); }, this)
{
    setContentsMargins(kLeftBorder, kCaptionHeight, kRightBorder, kBottomBorder);
    setMinimumSize(kMinimumSize);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int i = 0; i < kPageCount; ++i) {
        buttons_[i] = new CSkinButton(this);
        buttons_[i]->setObjectName(QString::number(kPageButtons[i].id));
        buttons_[i]->setAutoDefault(false);
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] { ShowPage(PageId(i)); });
    }
    resize(kInitialSize);
}

CPondmereDlg::~CPondmereDlg()
{
    if (session::state().MainWindow == port_.handle())
        session::state().MainWindow = 0;
}

int CPondmereDlg::DoModal()
{
    if (OnInitDialog() == InitResult::EndProcess)
        endProcess(0);
    attachMainAutomation(*this);
    // Modeless: the new-message popup and the other windows beside this one must take input.
    setModal(false);
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    loop.exec(QEventLoop::DialogExec);
    const int result = this->result();
    // a download still running ends with the process, not inside the teardown of its library
    if (downloadRunning_)
        endProcess(0);
    return result;
}

CPondmereDlg::InitResult CPondmereDlg::OnInitDialog()
{
    session::SessionData& s = session::state();
    icon_ = QIcon(s.ProgramDirectory + QStringLiteral("skin/icon.png"));
    setWindowIcon(icon_);
    s.MainWindow = port_.handle();
    publishMessagePort(this, port_.handle());
    setWindowTitle(platform::kAppCaption);

    if (runUpdateCheck() == InitResult::EndProcess)
        return InitResult::EndProcess;

    picture_ = std::make_unique<MainFramePicture>(s.ProgramDirectory);
    setUpPageButtons();
    if (isNoticeOnly()) {
        for (PageId hidden : {StatisticsPage, MessagingPage}) {
            buttons_[hidden]->setEnabled(false);
            buttons_[hidden]->hide();
        }
    }
    layoutPageButtons();

    resetTempFolder(s.ProgramDirectory);

    statusBar_ = new CMyStatusBar(this);
    statusBar_->hide();

    ShowPage(isNoticeOnly() ? NoticePage : StatisticsPage);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), size());
        place.moveCenter(screen->geometry().center());
        move(place.topLeft());
    }
    layOut();
    return InitResult::Continue;
}

CPondmereDlg::InitResult CPondmereDlg::runUpdateCheck()
{
    session::SessionData& s = session::state();
    s.LocalVersion = selfupdate::SelfUpdate::readInstalledVersion(s.ProgramDirectory);
    selfUpdate_ = std::make_unique<selfupdate::SelfUpdate>(selfupdate::UpdateSettings::fromState(s), s.LocalVersion,
                                                           s.ServerVersion);
    const selfupdate::UpdateKind kind = selfUpdate_->check();
    if (kind == selfupdate::UpdateKind::None)
        return InitResult::Continue;
    downloadRunning_ = selfUpdate_->startDownload(port_.handle());
    if (kind == selfupdate::UpdateKind::Minor)
        return InitResult::Continue;
    CUpdateDlg dialog(this);
    attachUpdateAutomation(dialog);
    updateDlg_ = &dialog;
    const int result = dialog.exec();
    updateDlg_ = nullptr;
    return result == QDialog::Rejected || result == kHandedOver ? InitResult::EndProcess : InitResult::Continue;
}

platform::LRESULT CPondmereDlg::onMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    switch (msg) {
    case platform::WM_UPDATE_DOWNLOAD:
        return onUpdateDownload(wParam, lParam);
    case platform::WM_SHOW_INBOX:
        ShowPage(MessagingPage);
        if (QWidget* messaging = page(MessagingPage))
            platform::postMessage(messaging->property(kMessagePortProperty).value<quint64>(), platform::WM_SHOW_INBOX);
        return 0;
    default:
        return 0;
    }
}

platform::LRESULT CPondmereDlg::onUpdateDownload(platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (!selfUpdate_)
        return 0;
    const selfupdate::DownloadOutcome outcome = selfUpdate_->handleDownloadMessage(wParam, lParam, updateDlg_ != nullptr);
    if (updateDlg_ && !outcome.statusText.isEmpty())
        updateDlg_->SetStatusText(outcome.statusText);
    if (!outcome.messageBoxText.isEmpty())
        platform::messageBox(outcome.messageBoxText, outcome.messageBoxCaption, platform::MB_OK, port_.handle());
    if (outcome.handOver && updateDlg_) {
        selfUpdate_->handOver();
        updateDlg_->done(kHandedOver);
    }
    if (wParam == 2 && updateDlg_)
        updateDlg_->SetBusy(false);
    if (wParam == 2 && downloadRunning_) {
        downloadRunning_ = false;
        emit downloadEnded();
    }
    return 0;
}

void CPondmereDlg::setUpPageButtons()
{
    const QString dir = session::state().ProgramDirectory;
    for (int i = 0; i < kPageCount; ++i) {
        const QString a = dir + QLatin1String(kPageButtons[i].imageA);
        const QString b = dir + QLatin1String(kPageButtons[i].imageB);
        // normal, pressed, hover, disabled, focus: the shown page's button is the disabled one
        buttons_[i]->setImages(b, a, b, a, b);
        buttons_[i]->setTooltipText(QString::fromUtf8(kPageButtons[i].tooltip));
        buttons_[i]->setText(QString());
    }
}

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

QWidget* CPondmereDlg::page(PageId id) const
{
    return pages_[id] ? pages_[id]->pageWidget() : nullptr;
}

CMyStatusBar* CPondmereDlg::statusBar() const
{
    return statusBar_;
}

void CPondmereDlg::ShowPage(PageId id)
{
    for (int i = 0; i < kPageCount; ++i)
        buttons_[i]->setEnabled(i != id && !(id == NoticePage && isNoticeOnly()));
    for (int i = 0; i < kPageCount; ++i) {
        if (i != id && pages_[i])
            pages_[i]->hidePage();
    }
    if (!pages_[id]) {
        const MainPageFactory& factory =
            id == MessagingPage ? factories_.messaging : id == StatisticsPage ? factories_.statistics : factories_.notices;
        if (factory)
            pages_[id] = factory(this);
        if (!pages_[id])
            pages_[id] = std::make_unique<CEmptyPage>(this);
    } else {
        pages_[id]->pageWidget()->raise();
    }
    QWidget* shown = pages_[id]->pageWidget();
    shown->setGeometry(pagePlace());
    shown->show();
    if (statusBar_)
        statusBar_->raise();
}

QRect CPondmereDlg::pagePlace() const
{
    const QRect client = contentsRect();
    return pageRect(client.size(), isMaximized(), systemFrame()).translated(client.topLeft());
}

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
    if (statusBar_) {
        const QString none;
        platform::sendMessage(statusBar_->handle(), platform::WM_STATUS_TEXT, platform::WPARAM(&none), -1);
    }
}

void CPondmereDlg::rebuildFrame()
{
    themeActive_ = platform::isThemeActive();
    if (!picture_ || !picture_->rebuild(size(), session::state().CurrentGarden.GName, devicePixelRatio()))
        return;
    buttonRects_ = captionButtonRects(width(), isMaximized(), systemFrame());
    setMask(QRegion(windowOutline(size()), Qt::WindingFill));
    update();
}

void CPondmereDlg::repaintFrame()
{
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
    picture_->paintVersion(painter, size(), session::state().LocalVersion);
}

int CPondmereDlg::captionButtonAt(QPoint p) const
{
    for (int b = 0; b < kCaptionButtons; ++b) {
        if (buttonRects_[b].contains(p))
            return b;
    }
    return -1;
}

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
    if (const Sizing* sizing = sizingOf(hit); sizing && !isMaximized())
        setCursor(sizing->cursor);
    else
        unsetCursor();
    if (!themeActive_ && isSizingCode(hit))
        repaintFrame();
}

void CPondmereDlg::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    if (sizing_) {
        const QPoint d = global - sizingPress_;
        QRect r = sizingStart_;
        if (sizingEdges_ & Qt::LeftEdge)
            r.setLeft(qMin(r.left() + d.x(), r.right() + 1 - minimumWidth()));
        if (sizingEdges_ & Qt::RightEdge)
            r.setRight(r.right() + d.x());
        if (sizingEdges_ & Qt::TopEdge)
            r.setTop(qMin(r.top() + d.y(), r.bottom() + 1 - minimumHeight()));
        if (sizingEdges_ & Qt::BottomEdge)
            r.setBottom(r.bottom() + d.y());
        setGeometry(r);
        return;
    }
    if (dragging_) {
        if (leftHeld && insideWorkArea(global)) {
            move(pos() + (global - dragPoint_));
            dragPoint_ = global;
        }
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
    if (isSizingCode(hit)) {
        if (!isMaximized())
            startSizing(hit, event->globalPosition().toPoint());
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
        if (!isMaximized()) {
            dragging_ = true;
            dragPoint_ = event->globalPosition().toPoint();
        }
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

void CPondmereDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool wasPressed = pressedButton_ >= 0;
    pressedButton_ = -1;
    if (sizing_) {
        sizing_ = false;
        return;
    }
    const QPoint p = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    if (hitTest(p, size()) == HTCLIENT) {
        dragging_ = false;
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
    if (dragging_) {
        if (insideWorkArea(global))
            move(pos() + (global - dragPoint_));
        dragging_ = false;
    }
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

void CPondmereDlg::leaveEvent(QEvent* event)
{
    QDialog::leaveEvent(event);
    if (!dragging_)
        nonClientLeave();
}

void CPondmereDlg::toggleMaximised()
{
    dragging_ = false;
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void CPondmereDlg::startSizing(int hit, QPoint globalPoint)
{
    const Sizing* sizing = sizingOf(hit);
    if (!sizing)
        return;
    sizingEdges_ = sizing->edges;
    if (QWindow* handle = windowHandle(); handle && handle->startSystemResize(sizingEdges_))
        return;
    sizing_ = true;
    sizingStart_ = geometry();
    sizingPress_ = globalPoint;
}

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

void CPondmereDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    reject();
}

void CPondmereDlg::accept() {}

void CPondmereDlg::reject()
{
    if (platform::messageBox(QStringLiteral("真的要退出吗？"), platform::kAppCaption, platform::MB_YESNO,
                             port_.handle())
        != platform::IDYES)
        return;
    Shutdown();
}

void CPondmereDlg::Shutdown()
{
    closePages();
    delete statusBar_;
    picture_.reset();
    QDialog::done(QDialog::Rejected);
}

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
