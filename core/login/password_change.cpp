/*
 * Holds the engine of the password change: local checks of the entries, the "EditMsPass2" call,
 * and the text each outcome is shown with. CheckPasswordChange is meant to run first, and only its
 * empty result lets ChangePassword be called. The dialog then turns the returned PasswordChange
 * and transport error into a message with PasswordChangeMessage.
 */
#include "core/login/password_change.h"

QString CheckPasswordChange(const QString& user, const QString& oldPassword, const QString& newPassword,
                            const QString& again)
{
    // The checks run in this order, and the first that fails decides the message. For example,
    // "abc" typed twice passes the match check but fails the length check.
    if (user.isEmpty())
        return QStringLiteral("用户名不能为空!!\r\n");
    if (oldPassword.isEmpty())
        return QStringLiteral("旧密码栏不能为空!!\r\n");
    if (newPassword.isEmpty())
        return QStringLiteral("新密码不能为空!!\r\n");
    if (again != newPassword)
        return QStringLiteral("输入的新密码不一致!!\r\n");
    if (newPassword.size() < 6)
        return QStringLiteral("密码要大于6位!!\r\n");
    return QString();
}

PasswordChange ChangePassword(CSocketWebservice& client, const ServiceEndpoint& endpoint, const QString& user,
                              const QString& oldPassword, const QString& newPassword, QString& error)
{
    QString reply;
    if (!CallWebMethod(client, endpoint, WebMethods::EditMsPass2, {user, oldPassword, newPassword}, reply, error))
        return PasswordChange::CallFailed;
    // Any reply other than exactly "1", including an empty one, is reported as a wrong old
    // password.
    return reply == QLatin1String("1") ? PasswordChange::Changed : PasswordChange::WrongPassword;
}

QString PasswordChangeMessage(PasswordChange outcome, const QString& error)
{
    switch (outcome) {
    case PasswordChange::Changed: return QStringLiteral("修改密码成功!!\r\n");
    case PasswordChange::WrongPassword: return QStringLiteral("修改密码失败,原密码不正确!!\r\n");
    case PasswordChange::CallFailed: break;
    }
    // CallFailed leaves the switch and reaches this line, which appends the transport's reason to
    // the general failure text.
    return QStringLiteral("修改密码失败!!!\r\n") + error;
}
