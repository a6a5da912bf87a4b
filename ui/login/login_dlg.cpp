#include "ui/login/login_dlg.h"

#include "core/login/saved_credentials.h"
#include "core/login/service_endpoint.h"
#include "core/login/sign_in_settings.h"
#include "db/login_store.h"
#include "platform/message_box.h"
#include "ui/controls/gdi_font.h"
#include "ui/controls/link_label.h"
#include "ui/controls/owner_port.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_image.h"
#include "ui/login/proxyset_dlg.h"
#include "ui/manage/re_pwd_dlg.h"
#include "ui/skinned/window_drag.h"
#include "ui/skinned/worker_wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QThread>

namespace {

const QRect kDragStrip(QPoint(400, 38), QPoint(571, 58));
// kept clear of the window's edge so the plaque behind the name fits
const QRect kGardenName(QPoint(200, 90), QPoint(550, 310));

QString skinFile(const char* name)
{
    return session::state().ProgramDirectory + QStringLiteral("skin/") + QLatin1String(name);
}

// Rows of the picture's opaque runs; a run of a single pixel is left out.
QRegion alphaRegion(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QList<QRect> runs;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            if (qAlpha(line[x]) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && qAlpha(line[x]) != 0)
                ++x;
            if (x - start > 1)
                runs.append(QRect(start, y, x - start, 1));
        }
    }
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

template <class Widget>
Widget* withId(Widget* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

CSkinButton* skinButton(QWidget* parent, int id, const char* normal, const char* hover, const char* pressed,
                        const QString& tooltip)
{
    auto* b = withId(new CSkinButton(parent), id);
    b->setImages(skinFile(normal), pressed ? skinFile(pressed) : QString(), skinFile(hover), QString(), QString());
    b->setTooltipText(tooltip);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

CLoginDlg::CLoginDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint),
      port_([this](unsigned msg, platform::WPARAM w, platform::LPARAM l) { return onMessage(msg, w, l); })
{
    publishMessagePort(this, port_.handle());
    setObjectName(QStringLiteral("loginWindow"));
    WindowDrag::attach(this, [](QPoint p) { return kDragStrip.contains(p); });
    setAttribute(Qt::WA_TranslucentBackground, false);

    const QString labelStyle = QStringLiteral("color: rgb(0,90,100); font-size: 14px;");
    auto* userLabel = new QLabel(QStringLiteral("用户名："), this);
    userLabel->setGeometry(130, 186, 76, 28);
    userLabel->setStyleSheet(labelStyle);
    auto* passwordLabel = new QLabel(QStringLiteral("密　码："), this);
    passwordLabel->setGeometry(130, 224, 76, 28);
    passwordLabel->setStyleSheet(labelStyle);

    const QString editStyle = QStringLiteral(
        "QLineEdit { border: 1px solid rgb(120,190,196); border-radius: 4px; padding: 0 6px; background: white;"
        " font-size: 14px; } QLineEdit:focus { border-color: rgb(0,128,140); }");
    user_ = withId(new QLineEdit(this), IdUser);
    user_->setGeometry(210, 186, 230, 28);
    user_->setStyleSheet(editStyle);
    password_ = withId(new QLineEdit(this), IdPassword);
    password_->setGeometry(210, 224, 230, 28);
    password_->setEchoMode(QLineEdit::Password);
    password_->setStyleSheet(editStyle);

    remember_ = withId(new QCheckBox(QStringLiteral("记住密码"), this), IdRemember);
    remember_->setGeometry(210, 260, 110, 22);
    remember_->setStyleSheet(QStringLiteral("color: rgb(0,90,100);"));
    connect(remember_, &QCheckBox::clicked, this, &CLoginDlg::OnRememberClicked);

    // the clickable text and the link share one place; the link is on top and takes the clicks
    auto* changeText = withId(new QLabel(QStringLiteral("修改密码"), this), IdChangePassword);
    changeText->setGeometry(376, 260, 64, 22);
    changeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    changeText->installEventFilter(this);
    auto* link = withId(new CLinkLabel(QStringLiteral("修改密码"), this), IdLink);
    link->setGeometry(376, 260, 64, 22);
    link->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    link->setLinkColour(QColor(0, 128, 140));
    link->setHoverColour(QColor(230, 120, 0));
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &CLinkLabel::linkClicked, this, &CLoginDlg::OnChangePassword);

    login_ = skinButton(this, IdLogin, "login1.bmp", "login2.bmp", "login3.bmp", QStringLiteral("登录"));
    login_->setText(QStringLiteral("登录"));
    login_->setTextColour(Qt::white);
    QFont loginFont = login_->font();
    loginFont.setPixelSize(16);
    loginFont.setBold(true);
    login_->setFont(loginFont);
    login_->setDefault(true);
    login_->setDrawMode(CSkinButton::Stretched);
    login_->setGeometry(210, 294, 230, login_->height());
    connect(login_, &QPushButton::clicked, this, &CLoginDlg::OnLogin);

    auto* close = skinButton(this, IdClose, "close1.bmp", "close2.bmp", "close3.bmp", QStringLiteral("关闭"));
    close->move(600 - 6 - close->width(), 4);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* minimize = skinButton(this, IdMinimize, "min1.bmp", "min2.bmp", "min3.bmp", QStringLiteral("最小化"));
    minimize->move(close->x() - minimize->width(), 4);
    connect(minimize, &QPushButton::clicked, this, &QWidget::showMinimized);
    auto* proxy = skinButton(this, IdProxy, "proxyset1.bmp", "proxyset2.bmp", nullptr, QStringLiteral("设置"));
    proxy->move(600 - 14 - proxy->width(), 349);
    connect(proxy, &QPushButton::clicked, this, &CLoginDlg::OnProxySettings);

    status_ = withId(new QLabel(this), IdStatus);
    status_->setGeometry(20, 349, 460, 22);
    status_->setStyleSheet(QStringLiteral("color: rgb(0,100,110);"));

    setTabOrder(user_, password_);
    setTabOrder(password_, remember_);
}

CLoginDlg::~CLoginDlg()
{
    finishWorker();
}

bool CLoginDlg::OnInitDialog()
{
    setWindowIcon(QIcon(skinFile("icon.png")));
    setWindowTitle(QStringLiteral("Lumaqi-园长端-登陆框"));
    user_->setMaxLength(20);
    status_->clear();
    shapeWindow();

    session::SessionData& s = session::state();
    const login::SavedSignIn saved = login::LoadSavedSignIn(s, platform::credentialStore());
    if (!saved.loaded) {
        platform::messageBox(QStringLiteral("读取配置信息失败"), platform::kAppCaption, platform::MB_OK, handle());
        return false;
    }
    if (s.CurrentUser.userid > 0) {
        user_->setText(s.CurrentUser.user);
        if (s.RememberPassword != 0)
            password_->setText(s.CurrentUser.psw);
    }
    remember_->setChecked(s.RememberPassword != 0);
    gardenName_ = s.CurrentGarden.GName;
    if (saved.storeUnavailable)
        noteStoreUnavailable();
    return true;
}

void CLoginDlg::shapeWindow()
{
    background_ = loadSkinImage(skinFile("login.png"));
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    move(0, 0);
    const QSize size = background_.isNull() ? QSize(600, 380) : skinImageSize(background_);
    setFixedSize(size.width() + 102, size.height() + caption + 104);
    if (!background_.isNull())
        // the shape in window pixels, from a dense picture too
        setMask(alphaRegion(background_.devicePixelRatio() == 1.0 ? background_ : background_.scaled(size)));
    else
        setMask(QRegion(QRect(QPoint(0, 0), size)));
}

void CLoginDlg::paintEvent(QPaintEvent*)
{
    QImage canvas = deviceCanvas(size(), devicePixelRatio());
    canvas.fill(QColor(250, 254, 254));
    QPainter p(&canvas);
    p.drawImage(0, 0, background_);
    // the window's own copy: the sign-in worker writes the shared state while this paints
    const QString& name = gardenName_;
    if (!name.isEmpty()) {
        // light text on a dark plaque reads over the banner's sun and clouds alike
        const QFont font = gardenNameFont(22);
        const QFontMetrics metrics(font);
        const QRect text = metrics.boundingRect(kGardenName, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, name);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 80, 92, 170));
        p.drawRoundedRect(QRectF(text.adjusted(-10, -3, 10, 3)), 8, 8);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(kGardenName, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, name);
    }
    p.end();
    QPainter(this).drawImage(0, 0, canvas);
}

void CLoginDlg::setStatus(const QString& text)
{
    status_->setText(text);
    status_->update();
}

void CLoginDlg::noteStoreUnavailable()
{
    if (storeNoteShown_)
        return;
    storeNoteShown_ = true;
    setStatus(QStringLiteral("系统密码库不可用，密码不会被记住"));
}

void CLoginDlg::OnRememberClicked()
{
    session::state().RememberPassword = remember_->isChecked() ? 1 : 0;
}

void CLoginDlg::OnLogin()
{
    login_->setEnabled(false);
    const QString user = user_->text();
    const QString password = password_->text();
    auto refuse = [this](const QString& text) {
        platform::messageBox(text, platform::kAppCaption, platform::MB_OK, handle());
        login_->setEnabled(true);
    };
    if (user.isEmpty())
        return refuse(QStringLiteral("用户名不允许为空"));
    if (password.isEmpty())
        return refuse(QStringLiteral("密码不允许为空"));

    session::SessionData& s = session::state();
    LoginJob job;
    job.owner = handle();
    job.user = user;
    s.CurrentUser.user = user;
    if (!LoadLastUpdateTime(s.ProgramDirectory, user, s.CurrentGarden.LastUpdateTime))
        return refuse(QStringLiteral("获取最新更新时间失败!!"));
    job.password = password;
    s.CurrentUser.psw = password;
    job.lastUpdateTime = s.CurrentGarden.LastUpdateTime;

    setStatus(QStringLiteral("登录中...请稍候"));
    finishWorker();
    attempt_ = std::make_shared<LoginAttempt>(job);
    std::shared_ptr<LoginAttempt> attempt = attempt_;
    worker_ = QThread::create([attempt] { LoginThread(*attempt); });
    worker_->start();
}

platform::LRESULT CLoginDlg::onMessage(unsigned msg, platform::WPARAM wParam, platform::LPARAM)
{
    if (msg == WM_LOGIN_RESULT) {
        OnLoginResult(wParam);
        return 1;
    }
    return 0;
}

void CLoginDlg::OnLoginResult(platform::WPARAM wParam)
{
    if (wParam != 1) {
        login_->setEnabled(true);
        setStatus(QStringLiteral("登录失败，请重新输入"));
        return;
    }
    finishWorker();  // it posted its last word; nothing is left to wait for while closing
    // The credential store may wait in an event loop of its own; the button stays off until the
    // window closes, so the sign-in cannot be started again meanwhile.
    const session::SessionData& s = session::state();
    gardenName_ = s.CurrentGarden.GName;
    update();
    const login::StoreResult kept = login::rememberPassword(platform::credentialStore(), s.CurrentUser.user,
                                                            s.CurrentUser.psw, s.RememberPassword != 0);
    if (kept == login::StoreResult::Unavailable && s.RememberPassword != 0)
        noteStoreUnavailable();
    login_->setEnabled(true);
    accept();
}

void CLoginDlg::OnChangePassword()
{
    CRePwdDlg dialog(login::endpointOf(session::state()), this);
    if (dialog.exec() == QDialog::Accepted)
        password_->clear();
}

void CLoginDlg::OnProxySettings()
{
    CProxysetdlg dialog(this);
    dialog.exec();
}

bool CLoginDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched->objectName() == QString::number(IdChangePassword) && event->type() == QEvent::MouseButtonRelease) {
        OnChangePassword();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool CLoginDlg::loginRunning() const
{
    return worker_ && !worker_->isFinished();
}

void CLoginDlg::done(int result)
{
    finishWorker();
    QDialog::done(result);
}

void CLoginDlg::finishWorker()
{
    std::shared_ptr<LoginAttempt> attempt = attempt_;
    abandonWorker(worker_, [attempt] { attempt->abandon(); });
    attempt_.reset();
}
