#pragma once
// One login attempt: the call of "NewMasterLogin" and its reply. It runs on a worker thread,
// reads only the snapshot it was given and returns what it read; the login window commits that
// into the session on the user-interface thread.
#include "session/session.h"
#include "http/socket_webservice.h"

#include <QString>

struct LoginJob {
    QString user;
    QString password;
    QString lastUpdateTime;
};

// What a sign-in read: the account, the garden with its classes and children, the teachers, the
// file host and the announced version; or, on failure, the text the user is shown
// ("登录失败!!\r\n" and the reason).
struct LoginOutcome {
    bool ok = false;
    QString failureText;
    UserInfo user;
    GardenInfo garden;
    QList<ClassInfo> classes;
    QList<TeacherInfo> teachers;
    QString fileHost;
    QString serverVersion;
};

// Calls the service and stores the reply in the local database; reads nothing shared.
LoginOutcome SignIn(CSocketWebservice& client, const LoginJob& job, const session::SessionData& snapshot);

// Puts a successful outcome into the session's values (the caller's thread owns them).
void CommitLogin(const LoginOutcome& outcome, session::SessionData& state);

// Both steps on the calling thread, for callers that own state alone (the companion, tests).
bool SignIn(CSocketWebservice& client, const LoginJob& job, QString& failureText, session::SessionData& state);

// The login window's attempt, shared with the task that runs it: the window may abandon it
// (it was closed), which cuts the connection; an abandoned attempt's outcome is dropped.
class LoginAttempt {
public:
    LoginAttempt(LoginJob job, session::Snapshot snapshot) : job_(std::move(job)), snapshot_(std::move(snapshot)) {}

    // The worker's body.
    LoginOutcome run() { return SignIn(client_, job_, *snapshot_); }
    // Any thread; again until the task has ended, as a cut before the call began is lost.
    void abandon() { client_.CloseConnect(); }

private:
    LoginJob job_;
    session::Snapshot snapshot_;
    CSocketWebservice client_;
};
