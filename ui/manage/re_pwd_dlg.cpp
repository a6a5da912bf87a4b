#include "ui/manage/re_pwd_dlg.h"

#include "core/login/service_endpoint.h"
#include "ui/skinned/message_box.h"
#include "ui/controls/owner_port.h"
#include "ui/controls/skin_button.h"
#include "ui/skinned/worker_wait.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QThread>

namespace {

constexpr unsigned WM_PASSWORD_CHANGED = platform::WM_USER + 102;

QLineEdit* edit(QWidget* parent, int id, bool secret)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::number(id));
    if (secret)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

}  // namespace

CRePwdDlg::CRePwdDlg(QWidget* parent)
    : SkinnedDialog(parent, Look{20, 100, 60, 220, 0}),
      port_([this](unsigned msg, platform::WPARAM w, platform::LPARAM l) { return onMessage(msg, w, l); })
{
    publishMessagePort(this, port_.handle());
    setWindowTitle(QStringLiteral("修改密码"));
    setStyleSheet(QStringLiteral("QLabel { background: transparent; color: rgb(0,80,90); }"));

    user_ = edit(this, IdUser, false);
    old_ = edit(this, IdOld, true);
    new_ = edit(this, IdNew, true);
    again_ = edit(this, IdAgain, true);
    auto* form = new QFormLayout;
    form->setContentsMargins(28, 14, 28, 4);
    form->setVerticalSpacing(8);
    form->addRow(QStringLiteral("用户名:"), user_);
    form->addRow(QStringLiteral("旧密码:"), old_);
    form->addRow(QStringLiteral("新密码:"), new_);
    form->addRow(QStringLiteral("再输一遍:"), again_);

    ok_ = new CSkinButton(QStringLiteral("确定"), this);
    ok_->setObjectName(QStringLiteral("IDOK"));
    const QString normal = skinPath(QStringLiteral("but_01.bmp"));
    ok_->setImages(normal, skinPath(QStringLiteral("but_03.bmp")), skinPath(QStringLiteral("but_02.bmp")), normal, QString());
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &CRePwdDlg::OnOK);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    cancel->hide();  // Escape and the frame's close button cancel
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 28, 10);
    buttons->addStretch();
    buttons->addWidget(ok_);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addStretch();
    outer->addLayout(buttons);
    resize(320, 20 + 4 + 200);
}

CRePwdDlg::~CRePwdDlg()
{
    closing_ = true;
    finishWorker();
}

bool CRePwdDlg::changeRunning() const
{
    return worker_ && !worker_->isFinished();
}

void CRePwdDlg::OnOK()
{
    ok_->setEnabled(false);
    const QString user = user_->text();
    const QString oldPassword = old_->text();
    const QString newPassword = new_->text();
    const QString problem = CheckPasswordChange(user, oldPassword, newPassword, again_->text());
    if (!problem.isEmpty()) {
        platform::messageBox(problem, platform::kAppCaption, platform::MB_OK, port_.handle());
        ok_->setEnabled(true);
        return;
    }
    // the call runs aside so that the dialog stays responsive
    finishWorker();
    client_ = std::make_shared<CSocketWebservice>();
    std::shared_ptr<CSocketWebservice> client = client_;
    const ServiceEndpoint endpoint = login::endpointOf(session::state());
    const platform::WindowHandle owner = port_.handle();
    worker_ = QThread::create([=, this] {
        QString error;
        const PasswordChange outcome = ChangePassword(*client, endpoint, user, oldPassword, newPassword, error);
        outcome_ = outcome;
        error_ = error;
        platform::postMessage(owner, WM_PASSWORD_CHANGED);
    });
    worker_->start();
}

platform::LRESULT CRePwdDlg::onMessage(unsigned msg, platform::WPARAM, platform::LPARAM)
{
    if (msg != WM_PASSWORD_CHANGED)
        return 0;
    if (closing_)
        return 1;
    if (worker_)
        worker_->wait();
    platform::messageBox(PasswordChangeMessage(outcome_, error_), platform::kAppCaption, platform::MB_OK,
                         port_.handle());
    if (outcome_ == PasswordChange::Changed) {
        accept();
        return 1;
    }
    ok_->setEnabled(true);
    return 1;
}

void CRePwdDlg::done(int result)
{
    closing_ = true;
    finishWorker();
    closing_ = false;
    SkinnedDialog::done(result);
}

void CRePwdDlg::finishWorker()
{
    std::shared_ptr<CSocketWebservice> client = client_;
    abandonWorker(worker_, [client] { client->CloseConnect(); });
    client_.reset();
}
