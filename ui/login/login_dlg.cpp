/*
 * Builds the frameless login window with controls at fixed pixel positions, each named by its
 * decimal ControlId. OnInitDialog loads the saved sign-in into the session, fills the boxes and
 * cuts the window to the background picture's opaque pixels. OnLogin checks the input, stores the
 * user, password and last update time in the session, and starts a WatchedTask worker.
 * OnLoginResult commits the outcome into the session, stores the password when asked, and accepts.
 * done and the destructor both go through finishWorker, which abandons any running attempt.
 */
#include "ui/login/login_dlg.h"

#include "ui/object_names.h"
#include "core/login/saved_credentials.h"
#include "core/login/service_endpoint.h"
#include "core/login/sign_in_settings.h"
#include "db/login_store.h"
#include "ui/controls/gdi_font.h"
#include "ui/controls/link_label.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_image.h"
#include "ui/login/proxyset_dlg.h"
#include "ui/skinned/skinned_dialog.h"
#include "ui/manage/re_pwd_dlg.h"
#include "ui/skinned/message_box.h"
#include "ui/skinned/window_drag.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>

namespace {

// WindowDrag is given a test that accepts only points in this strip. The two-point form is
// inclusive, so it spans 172×21 pixels.
const QRect kDragStrip(QPoint(400, 38), QPoint(571, 58));
// kept clear of the window's edge so the plaque behind the name fits
const QRect kGardenName(QPoint(200, 90), QPoint(550, 310));

// Rows of the picture's opaque runs; a run of a single pixel is left out.
QRegion alphaRegion(const QImage& picture)
{
    // Converting to ARGB32 lets every scanline be read as QRgb values, whatever the picture's own
    // format.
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
            // With alphas 0,255,0,255,255 in a row, the run at x=1 is dropped and the run at x=3
            // gives the rectangle (3,y,2,1).
            if (x - start > 1)
                runs.append(QRect(start, y, x - start, 1));
        }
    }
    QRegion region;
    // Runs are one pixel tall, appended in y-then-x order, and separated by transparent or dropped
    // pixels. This matches the banded order that setRects expects.
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

template <class Widget>
Widget* withId(Widget* w, int id)
{
    // The automation hooks and eventFilter both look controls up by this decimal name, so changing
    // it breaks those lookups.
    w->setObjectName(QString::number(id));
    return w;
}

CSkinButton* skinButton(QWidget* parent, int id, const QString& normal, const QString& hover, const QString& pressed,
                        const QString& tooltip)
{
    auto* b = withId(new CSkinButton(parent), id);
    b->setImages(normal, pressed, hover, QString(), QString());
    b->setTooltipText(tooltip);
    // Without focus the buttons never take the keyboard from the edit boxes.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

CLoginDlg::CLoginDlg(session::Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint), session_(session)
{
    setObjectName(QLatin1String(object_names::kLoginWindow));
    WindowDrag::attach(this, [](QPoint p) { return kDragStrip.contains(p); });
    // The window's outline comes from the mask set in shapeWindow, not from per-pixel
    // transparency.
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
    // clicked fires for user clicks and click(), but not for setChecked. The check state restored
    // in OnInitDialog therefore does not write back to the session.
    connect(remember_, &QCheckBox::clicked, this, &CLoginDlg::OnRememberClicked);

    // the clickable text and the link share one place; the link is on top and takes the clicks
    auto* changeText = withId(new QLabel(QStringLiteral("修改密码"), this), IdChangePassword);
    changeText->setGeometry(376, 260, 64, 22);
    changeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A mouse release on this label is handled in eventFilter, which opens the change-password
    // dialog.
    changeText->installEventFilter(this);
    auto* link = withId(new CLinkLabel(QStringLiteral("修改密码"), this), IdLink);
    link->setGeometry(376, 260, 64, 22);
    link->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    link->setLinkColour(QColor(0, 128, 140));
    link->setHoverColour(QColor(230, 120, 0));
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &CLinkLabel::linkClicked, this, &CLoginDlg::OnChangePassword);

    login_ = skinButton(this, IdLogin, skinFile("login1.bmp"), skinFile("login2.bmp"), skinFile("login3.bmp"),
                        QStringLiteral("登录"));
    login_->setText(QStringLiteral("登录"));
    login_->setTextColour(Qt::white);
    QFont loginFont = login_->font();
    loginFont.setPixelSize(16);
    loginFont.setBold(true);
    login_->setFont(loginFont);
    // As the dialog's default button, it is pressed when Enter is hit in the edit boxes.
    login_->setDefault(true);
    login_->setDrawMode(CSkinButton::Stretched);
    // Keeps the skin's height and stretches the button to the 230-pixel width of the edit boxes.
    login_->setGeometry(210, 294, 230, login_->height());
    connect(login_, &QPushButton::clicked, this, &CLoginDlg::OnLogin);

    auto* close = skinButton(this, IdClose, skinFile("close1.bmp"), skinFile("close2.bmp"), skinFile("close3.bmp"),
                            QStringLiteral("关闭"));
    // Right-aligned to a 600-pixel layout with a 6-pixel margin. A 30-pixel button lands at x=564,
    // and minimize sits directly to its left.
    close->move(600 - 6 - close->width(), 4);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* minimize = skinButton(this, IdMinimize, skinFile("min1.bmp"), skinFile("min2.bmp"), skinFile("min3.bmp"),
                               QStringLiteral("最小化"));
    minimize->move(close->x() - minimize->width(), 4);
    connect(minimize, &QPushButton::clicked, this, &QWidget::showMinimized);
    auto* proxy = skinButton(this, IdProxy, skinFile("proxyset1.bmp"), skinFile("proxyset2.bmp"), QString(),
                            QStringLiteral("设置"));
    proxy->move(600 - 14 - proxy->width(), 349);
    connect(proxy, &QPushButton::clicked, this, &CLoginDlg::OnProxySettings);

    status_ = withId(new QLabel(this), IdStatus);
    status_->setGeometry(20, 349, 460, 22);
    status_->setStyleSheet(QStringLiteral("color: rgb(0,100,110);"));

    // Tab moves from user to password to the remember box.
    setTabOrder(user_, password_);
    setTabOrder(password_, remember_);
}

CLoginDlg::~CLoginDlg()
{
    finishWorker();
}

QString CLoginDlg::skinFile(const char* name) const
{
    return skinPath(session_.data().ProgramDirectory, QLatin1String(name));
}

bool CLoginDlg::OnInitDialog()
{
    // Must run before the dialog is shown. On false, the caller is expected to leave without
    // showing it.
    setWindowIcon(QIcon(skinFile("icon.png")));
    setWindowTitle(QStringLiteral("Lumaqi-园长端-登陆框"));
    user_->setMaxLength(20);
    status_->clear();
    shapeWindow();

    login::SavedSignIn saved;
    // Loading happens inside the session update, so the saved account lands in the session data.
    // Only the result is copied out.
    session_.update([&saved](session::SessionData& s) { saved = login::LoadSavedSignIn(s, platform::credentialStore()); });
    if (!saved.loaded) {
        platform::messageBox(QStringLiteral("读取配置信息失败"), platform::kAppCaption, platform::MB_OK, this);
        return false;
    }
    const session::SessionData& s = session_.data();
    // A positive user id means a previous account exists. The password box is filled only when
    // remembering is on.
    if (s.CurrentUser.userid > 0) {
        user_->setText(s.CurrentUser.user);
        if (s.RememberPassword != 0)
            password_->setText(s.CurrentUser.psw);
    }
    // setChecked emits no clicked signal, so OnRememberClicked does not run here.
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
    // The fixed size adds 102 pixels of width and caption+104 of height to the picture. Without a
    // picture, that is 702 wide and caption+484 high.
    setFixedSize(size.width() + 102, size.height() + caption + 104);
    if (!background_.isNull())
        // the shape in window pixels, from a dense picture too
        setMask(alphaRegion(background_.devicePixelRatio() == 1.0 ? background_ : background_.scaled(size)));
    else
        setMask(QRegion(QRect(QPoint(0, 0), size)));
}

void CLoginDlg::paintEvent(QPaintEvent*)
{
    // Everything is painted into one canvas at the device ratio and drawn onto the window in a
    // single call. The fill shows wherever the background leaves gaps.
    QImage canvas = deviceCanvas(size(), devicePixelRatio());
    canvas.fill(QColor(250, 254, 254));
    QPainter p(&canvas);
    p.drawImage(0, 0, background_);
    // the window's own copy, changed only when a sign-in has ended
    const QString& name = gardenName_;
    if (!name.isEmpty()) {
        // light text on a dark plaque reads over the banner's sun and clouds alike
        const QFont font = gardenNameFont(22);
        const QFontMetrics metrics(font);
        // Measuring with the same rectangle and flags as drawText gives the text's real box,
        // right-aligned to x 550. A 120-pixel text gets a plaque from about 421 to 560, padded 10
        // pixels sideways and 3 vertically.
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
    // The note is shown at most once per dialog, whether the store fails at load or after a
    // sign-in.
    if (storeNoteShown_)
        return;
    storeNoteShown_ = true;
    setStatus(QStringLiteral("系统密码库不可用，密码不会被记住"));
}

void CLoginDlg::OnRememberClicked()
{
    const int remember = remember_->isChecked() ? 1 : 0;
    session_.update([remember](session::SessionData& s) { s.RememberPassword = remember; });
}

void CLoginDlg::OnLogin()
{
    // The button stays disabled until refuse or OnLoginResult turns it back on. The automation
    // watcher waits for exactly that.
    login_->setEnabled(false);
    const QString user = user_->text();
    const QString password = password_->text();
    auto refuse = [this](const QString& text) {
        platform::messageBox(text, platform::kAppCaption, platform::MB_OK, this);
        login_->setEnabled(true);
    };
    if (user.isEmpty())
        return refuse(QStringLiteral("用户名不允许为空"));
    if (password.isEmpty())
        return refuse(QStringLiteral("密码不允许为空"));

    QString lastUpdateTime;
    bool timeRead = false;
    // User and password go into the session before the worker starts. LoadLastUpdateTime fills the
    // garden's last update time from the program directory for this user, and its result decides
    // whether the sign-in goes on.
    session_.update([&](session::SessionData& s) {
        s.CurrentUser.user = user;
        timeRead = LoadLastUpdateTime(s.ProgramDirectory, user, s.CurrentGarden.LastUpdateTime);
        s.CurrentUser.psw = password;
        lastUpdateTime = s.CurrentGarden.LastUpdateTime;
    });
    if (!timeRead)
        return refuse(QStringLiteral("获取最新更新时间失败!!"));

    setStatus(QStringLiteral("登录中...请稍候"));
    // Any earlier attempt is abandoned before a new one starts.
    finishWorker();
    // The attempt is shared between the work and abandon callbacks, so both act on the same
    // object. The worker gets session_.snapshot() rather than the live session.
    auto attempt = std::make_shared<LoginAttempt>(LoginJob{user, password, lastUpdateTime}, session_.snapshot());
    signIn_.start([attempt] { return attempt->run(); }, [attempt] { attempt->abandon(); },
                  [this](const LoginOutcome& outcome) { OnLoginResult(outcome); });
}

void CLoginDlg::OnLoginResult(const LoginOutcome& outcome)
{
    // On failure the button is re-enabled and the status line explains the failure, leaving the
    // window open for another try.
    if (!outcome.ok) {
        platform::messageBox(outcome.failureText, platform::kAppCaption, platform::MB_OK, this);
        login_->setEnabled(true);
        setStatus(QStringLiteral("登录失败，请重新输入"));
        return;
    }
    session_.update([&outcome](session::SessionData& s) { CommitLogin(outcome, s); });
    // The credential store may wait in an event loop of its own; the button stays off until the
    // window closes, so the sign-in cannot be started again meanwhile.
    const session::SessionData& s = session_.data();
    // The drawn name is refreshed only here and in OnInitDialog. update() repaints it with the
    // committed garden.
    gardenName_ = s.CurrentGarden.GName;
    update();
    const login::StoreResult kept = login::rememberPassword(platform::credentialStore(), s.CurrentUser.user,
                                                            s.CurrentUser.psw, s.RememberPassword != 0);
    // The unavailable-store note appears only when remembering was asked for.
    if (kept == login::StoreResult::Unavailable && s.RememberPassword != 0)
        noteStoreUnavailable();
    login_->setEnabled(true);
    accept();
}

void CLoginDlg::OnChangePassword()
{
    CRePwdDlg dialog(session_.data().ProgramDirectory, login::endpointOf(session_.data()), this);
    if (dialog.exec() == QDialog::Accepted)
        password_->clear();
}

void CLoginDlg::OnProxySettings()
{
    CProxysetdlg dialog(session_, this);
    dialog.exec();
}

bool CLoginDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    // Only a release on the change-password label is consumed. Every other event goes on to
    // QDialog.
    if (watched->objectName() == QString::number(IdChangePassword)) {
        OnChangePassword();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool CLoginDlg::loginRunning() const
{
    // The automation watcher polls this to tell when a sign-in attempt has ended.
    return signIn_.running();
}

void CLoginDlg::done(int result)
{
    // accept, reject and the close button all end here. The worker is therefore abandoned before
    // the dialog's result is set.
    finishWorker();
    QDialog::done(result);
}

void CLoginDlg::finishWorker()
{
    signIn_.abandon();
}
