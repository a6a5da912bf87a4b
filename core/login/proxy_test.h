#pragma once
// The proxy dialog's test: one real call of the student service through the proxy entered,
// signed in with the installation's test account.
#include "http/socket_webservice.h"

#include <QString>
#include <atomic>

struct ProxyTestJob {
    int kind = 0;
    QString port;  // as the test takes it: at most 7 characters
    QString address;
    QString user;
    QString password;
};

// The port as the test passes it on: its first 7 characters.
QString ProxyTestPort(const QString& port);

// One test, run on a worker thread and abandoned from any other.
class ProxyTest {
public:
    ProxyTest(ProxyTestJob job, QString serviceUrl, QString testUser, QString testPassword);

    // True when "StudentLogin" answered through the proxy; false too when cancelled.
    bool run();
    // Any thread: ends a running call at once; a call not yet started does not start.
    void cancel();

private:
    CSocketWebservice client_;
    std::atomic<bool> cancelled_{false};
    ProxyTestJob job_;
    QString serviceUrl_;
    QString testUser_;
    QString testPassword_;
};

// A whole test on the calling thread. serviceUrl is the master service's address; the test
// goes to the student service on the same host.
bool TestProxy(const ProxyTestJob& job, const QString& serviceUrl, const QString& testUser, const QString& testPassword);
