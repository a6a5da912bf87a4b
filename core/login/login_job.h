#pragma once
// One login attempt: the call of "NewMasterLogin" and its reply, run on a worker thread that
// reports to the login window with WM_LOGIN_RESULT.
#include "session/session_data.h"
#include "http/socket_webservice.h"
#include "platform/messages.h"

#include <QString>
#include <atomic>

inline constexpr unsigned WM_LOGIN_RESULT = platform::WM_USER + 101;  // wParam 1 success, -1 failure

struct LoginJob {
    platform::WindowHandle owner = 0;
    QString user;
    QString password;
    QString lastUpdateTime;
};

// Shared by the window and its worker: the window may abandon the attempt (it was closed),
// which cuts the connection; an abandoned attempt shows nothing and reports nothing.
class LoginAttempt {
public:
    explicit LoginAttempt(LoginJob job) : job_(std::move(job)) {}

    const LoginJob& job() const { return job_; }
    CSocketWebservice& client() { return client_; }
    void abandon()
    {
        abandoned_ = true;
        client_.CloseConnect();
    }
    bool abandoned() const { return abandoned_; }

private:
    LoginJob job_;
    CSocketWebservice client_;
    std::atomic<bool> abandoned_{false};
};

// Signs in and stores the reply; on false failureText is what the user is shown
// ("登录失败!!\r\n" and the reason).
bool SignIn(CSocketWebservice& client, const LoginJob& job, QString& failureText, session::SessionData& state = session::state());

// The worker's body: on failure a message box and WM_LOGIN_RESULT -1 sent to the owner, on
// success WM_LOGIN_RESULT 1 posted.
void LoginThread(LoginAttempt& attempt);
