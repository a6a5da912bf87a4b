#include "core/login/login_job.h"

#include "core/login/login_reply.h"
#include "core/login/service_endpoint.h"
#include "platform/message_box.h"
#include "platform/message_port.h"

bool SignIn(CSocketWebservice& client, const LoginJob& job, QString& failureText, session::SessionData& state)
{
    const QString prefix = QStringLiteral("登录失败!!\r\n");
    QString reply;
    QString error;
    if (!CallWebMethod(client, login::endpointOf(state), WebMethods::NewMasterLogin,
                       {job.user, job.password, job.lastUpdateTime}, reply, error)) {
        failureText = prefix + error;
        return false;
    }
    QString errorText;
    if (!ProcessLoginReply(reply, errorText, state)) {
        failureText = prefix + errorText;
        return false;
    }
    return true;
}

void LoginThread(LoginAttempt& attempt)
{
    const LoginJob& job = attempt.job();
    QString failureText;
    const bool ok = SignIn(attempt.client(), job, failureText);
    if (attempt.abandoned())
        return;
    if (ok) {
        platform::postMessage(job.owner, WM_LOGIN_RESULT, 1);
        return;
    }
    platform::messageBox(failureText, platform::kAppCaption, platform::MB_OK, job.owner);
    platform::sendMessage(job.owner, WM_LOGIN_RESULT, platform::WPARAM(-1));
}
