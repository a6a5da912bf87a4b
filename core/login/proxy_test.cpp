/*
 * Tests a proxy by making one real "StudentLogin" call through it. The entered proxy values, with
 * the port cut to 7 characters, are combined with the service address and the test account. cancel
 * may come from another thread: it sets an atomic flag and closes the connection, and run checks
 * that flag both before and after the call.
 */
#include "core/login/proxy_test.h"

#include "net/web_method.h"

QString ProxyTestPort(const QString& port)
{
    // The port "8080123456" is passed on as "8080123"; shorter ports are passed unchanged.
    return port.left(7);
}

ProxyTest::ProxyTest(ProxyTestJob job, QString serviceUrl, QString testUser, QString testPassword)
    : job_(std::move(job)), serviceUrl_(std::move(serviceUrl)), testUser_(std::move(testUser)),
      testPassword_(std::move(testPassword))
{
}

bool ProxyTest::run()
{
    if (cancelled_)
        return false;
    const ServiceEndpoint endpoint{serviceUrl_, job_.kind, job_.address, ProxyTestPort(job_.port), job_.user,
                                   job_.password};
    QString reply;
    QString error;
    // The flag is checked again after the call, so a cancel that comes while a call succeeds still
    // reports false.
    return CallWebMethod(client_, endpoint, WebMethods::StudentLogin, {testUser_, testPassword_}, reply, error) &&
           !cancelled_;
}

void ProxyTest::cancel()
{
    // The flag is set before the connection is closed, so a run woken by the close finds it set.
    cancelled_ = true;
    client_.CloseConnect();
}

bool TestProxy(const ProxyTestJob& job, const QString& serviceUrl, const QString& testUser, const QString& testPassword)
{
    return ProxyTest(job, serviceUrl, testUser, testPassword).run();
}
