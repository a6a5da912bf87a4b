#pragma once
// The proxy dialog's test: one real call of the student service through the proxy entered,
// signed in with the installation's test account.
#include "platform/messages.h"

#include <QString>

inline constexpr unsigned WM_PROXY_TEST_RESULT = platform::WM_USER + 1;  // wParam 1 usable, 0 not

struct ProxyTestJob {
    platform::WindowHandle owner = 0;
    int kind = 0;
    QString port;  // as the test takes it: at most 7 characters
    QString address;
    QString user;
    QString password;
};

// The port as the test passes it on: its first 7 characters.
QString ProxyTestPort(const QString& port);

// True when "StudentLogin" answered through the proxy. serviceUrl is the master service's
// address; the test goes to the student service on the same host.
bool TestProxy(const ProxyTestJob& job, const QString& serviceUrl, const QString& testUser, const QString& testPassword);

// The worker's body: the test, then WM_PROXY_TEST_RESULT posted to the owner.
void ProxyTestThread(const ProxyTestJob& job, const QString& serviceUrl, const QString& testUser,
                     const QString& testPassword);
