// "EditMsPass2" changes a principal's password; "StudentLogin" checks a family account, for the
// client's proxy test.
#include "service/methods/master_methods.h"
#include "service/store/password_hash.h"

namespace service {
namespace {

// Answers "1" only when the old password matches the stored hash for the login and the new
// password is not empty; it then stores the new hash. Any other case answers "0" and changes
// nothing.
MethodResult changePassword(ServiceContext& context, const MethodCall& call)
{
    const QString newPassword = call.value(QStringLiteral("newspass"));
    ServiceStore::Session session = context.store.session();
    const CDbQuery account = session->runQuery(QStringLiteral("SELECT id, password_hash FROM account WHERE login = ?"),
                                               {call.value(QStringLiteral("uname"))});
    // An empty new password is refused without checking the hash, though the account lookup has
    // already run.
    if (newPassword.isEmpty() || account.atEnd() ||
        !passwordMatches(call.value(QStringLiteral("spass")), account.textColumn(QStringLiteral("password_hash"))))
        return MethodResult::Value(QStringLiteral("0"));
    session->runStatement(QStringLiteral("UPDATE account SET password_hash = ? WHERE id = ?"),
                          {hashPassword(newPassword), account.intColumn(QStringLiteral("id"))});
    return MethodResult::Value(QStringLiteral("1"));
}

// Looks the login up in the child table, not in account. An unknown login and a wrong password
// both give the same "0".
MethodResult studentLogin(ServiceContext& context, const MethodCall& call)
{
    ServiceStore::Session session = context.store.session();
    const CDbQuery child = session->runQuery(QStringLiteral("SELECT password_hash FROM child WHERE login = ?"),
                                             {call.value(QStringLiteral("uname"))});
    const bool ok = !child.atEnd() &&
                    passwordMatches(call.value(QStringLiteral("pass")), child.textColumn(QStringLiteral("password_hash")));
    return MethodResult::Value(ok ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace

void addAccountMethods(SoapFrontEnd& soap, ServiceContext& context)
{
    // Each list names the request elements read through call.value. The two methods are registered
    // on different service paths.
    addContextMethod(soap, context, kMasterServicePath, QStringLiteral("EditMsPass2"),
                     {QStringLiteral("uname"), QStringLiteral("spass"), QStringLiteral("newspass")}, changePassword);
    addContextMethod(soap, context, kStudentServicePath, QStringLiteral("StudentLogin"),
                     {QStringLiteral("uname"), QStringLiteral("pass")}, studentLogin);
}

}  // namespace service
