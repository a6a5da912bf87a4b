/*
 * A modal skinned dialog that changes a user's password at the service endpoint given at
 * construction. OnOK checks the four fields with CheckPasswordChange, then starts ChangePassword
 * aside through change_, along with a second callable that closes the client's connection.
 * onChanged shows the outcome and closes the dialog only on success. The OK button stays disabled
 * from the press until the check fails or a result other than success arrives, and every way of
 * closing passes through done, which abandons a running change first.
 */
#include "ui/manage/re_pwd_dlg.h"

#include "core/login/service_endpoint.h"
#include "ui/skinned/message_box.h"
#include "ui/controls/skin_button.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>

namespace {

// Each field's object name is its numeric id as text; secret fields hide what is typed.
QLineEdit* edit(QWidget* parent, int id, bool secret)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::number(id));
    if (secret)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

}  // namespace

CRePwdDlg::CRePwdDlg(const QString& programDirectory, ServiceEndpoint endpoint, QWidget* parent)
    : SkinnedDialog(parent, Look{20, 100, 60, 220, 0}, programDirectory), endpoint_(std::move(endpoint))
{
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
    const QString normal = skinPicture(QStringLiteral("but_01.bmp"));
    ok_->setImages(normal, skinPicture(QStringLiteral("but_03.bmp")), skinPicture(QStringLiteral("but_02.bmp")), normal, QString());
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

CRePwdDlg::~CRePwdDlg() = default;

bool CRePwdDlg::changeRunning() const
{
    return change_.running();
}

void CRePwdDlg::OnOK()
{
    // Disabled first, so a second press cannot start another change while this one is being
    // checked or is running.
    ok_->setEnabled(false);
    const QString user = user_->text();
    const QString oldPassword = old_->text();
    const QString newPassword = new_->text();
    // again_ is read only for the check; the new password that is sent is new_'s text.
    const QString problem = CheckPasswordChange(user, oldPassword, newPassword, again_->text());
    if (!problem.isEmpty()) {
        platform::messageBox(problem, platform::kAppCaption, platform::MB_OK);
        ok_->setEnabled(true);
        return;
    }
    // the call runs aside so that the dialog stays responsive
    auto client = std::make_shared<CSocketWebservice>();
    change_.start(
        [client, endpoint = endpoint_, user, oldPassword, newPassword] {
            QString error;
            const PasswordChange outcome = ChangePassword(*client, endpoint, user, oldPassword, newPassword, error);
            return Changed{outcome, error};
        },
        [client] { client->CloseConnect(); },
        [this](Changed changed) { onChanged(changed.first, changed.second); });
}

void CRePwdDlg::onChanged(PasswordChange outcome, const QString& error)
{
    platform::messageBox(PasswordChangeMessage(outcome, error), platform::kAppCaption, platform::MB_OK);
    // Only a successful change closes the dialog; any other outcome re-enables OK after the
    // message, so the user can correct the fields and try again.
    if (outcome == PasswordChange::Changed) {
        accept();
        return;
    }
    ok_->setEnabled(true);
}

// accept, reject, Escape and the frame's close button all end here, which makes this the one place
// that lets go of a running change.
void CRePwdDlg::done(int result)
{
    change_.abandon();  // a result arriving now belongs to a call the user walked away from
    SkinnedDialog::done(result);
}
