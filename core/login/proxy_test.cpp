#include "core/login/proxy_test.h"

#include "net/web_method.h"
#include "platform/message_port.h"

QString ProxyTestPort(const QString& port)
{
    return port.left(7);
}

bool TestProxy(const ProxyTestJob& job, const QString& serviceUrl, const QString& testUser, const QString& testPassword)
{
    CSocketWebservice client;
    const ServiceEndpoint endpoint{serviceUrl, job.kind, job.address, ProxyTestPort(job.port), job.user, job.password};
    QString reply;
    QString error;
    return CallWebMethod(client, endpoint, WebMethods::StudentLogin, {testUser, testPassword}, reply, error);
}

void ProxyTestThread(const ProxyTestJob& job, const QString& serviceUrl, const QString& testUser,
                     const QString& testPassword)
{
    const bool usable = TestProxy(job, serviceUrl, testUser, testPassword);
    platform::postMessage(job.owner, WM_PROXY_TEST_RESULT, usable ? 1 : 0);
}
