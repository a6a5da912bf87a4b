/*
 * Runs one sign-in in two halves. SignIn calls "NewMasterLogin" at the session's endpoint, lets
 * ProcessLoginReply parse and store the reply, and packs the values it read into a LoginOutcome.
 * CommitLogin copies those six values into a session. The overload that takes a failureText chains
 * both halves on one thread and uses the caller's state as the snapshot, so that state changes
 * only after the whole sign-in has succeeded.
 */
#include "core/login/login_job.h"

#include "core/login/login_reply.h"
#include "core/login/service_endpoint.h"

LoginOutcome SignIn(CSocketWebservice& client, const LoginJob& job, const session::SessionData& snapshot)
{
    // Both failure paths put this prefix in front of the reason, so a transport error and a
    // refused reply reach the user in the same form.
    const QString prefix = QStringLiteral("登录失败!!\r\n");
    LoginOutcome outcome;
    QString reply;
    QString error;
    if (!CallWebMethod(client, login::endpointOf(snapshot), WebMethods::NewMasterLogin,
                       {job.user, job.password, job.lastUpdateTime}, reply, error)) {
        outcome.failureText = prefix + error;
        return outcome;
    }
    // the reply is read into a private copy; only its result leaves this thread
    session::SessionData read = snapshot;
    QString errorText;
    // ProcessLoginReply also writes to the local database, so a failed attempt may still have
    // saved rows from its earlier steps.
    if (!ProcessLoginReply(reply, errorText, read)) {
        outcome.failureText = prefix + errorText;
        return outcome;
    }
    outcome.ok = true;
    outcome.user = read.CurrentUser;
    outcome.garden = read.CurrentGarden;
    outcome.classes = read.ClassList;
    outcome.teachers = read.TeacherList;
    outcome.fileHost = read.FileHost;
    outcome.serverVersion = read.ServerVersion;
    return outcome;
}

void CommitLogin(const LoginOutcome& outcome, session::SessionData& state)
{
    state.CurrentUser = outcome.user;
    state.CurrentGarden = outcome.garden;
    state.ClassList = outcome.classes;
    state.TeacherList = outcome.teachers;
    state.FileHost = outcome.fileHost;
    state.ServerVersion = outcome.serverVersion;
}

bool SignIn(CSocketWebservice& client, const LoginJob& job, QString& failureText, session::SessionData& state)
{
    // The state is only read here through its copy; it is written solely by CommitLogin below, and
    // only when the outcome is ok.
    const LoginOutcome outcome = SignIn(client, job, state);
    if (!outcome.ok) {
        failureText = outcome.failureText;
        return false;
    }
    CommitLogin(outcome, state);
    return true;
}
