// Calls, downloads and uploads through real proxy servers started on loopback.
#include "demo_service.h"
#include "http/http_get.h"
#include "http/http_put.h"
#include "http/socket_webservice.h"
#include "proxy_server.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Runs the webservice client, the uploader and the downloader against a local demo service through
// proxy servers (tinyproxy, squid, microsocks) on loopback, each with and without a password.
// initTestCase starts the service and all proxies once, and each test then picks a running proxy
// by program and auth flag. Where a test checks a proxy's request log, this confirms the traffic
// really crossed that proxy. echo is the shared path for calls: it sends one Echo request and
// succeeds only when the same text comes back. The tests for unusable settings and for kind 0 use
// no running proxy and check only the error text.
class ProxyTest : public QObject {
    Q_OBJECT

    DemoService service_;
    ProxyServers proxies_;  // started once

    // Returns a reference into proxies_, so it is only usable after initTestCase has started them.
    ProxyServer& proxy(ProxyServer::Program program, bool auth) { return proxies_.at(program, auth); }

    // error is overwritten with the client's last error even when the call succeeds, so callers
    // read it right after each call.
    bool echo(int kind, quint16 port, const QString& user, const QString& password, QString& error)
    {
        CSocketWebservice client;
        client.SetURL(service_.url(QStringLiteral("/MasterService.asmx")), kind, QStringLiteral("127.0.0.1"),
                      QString::number(port), user, password);
        client.HaveSpecialSignal();
        client.SetTotalTimeOut(15000);
        QString result;
        // Parameters go as name/value pairs, hence the count of 2 for one pair. The non-ASCII
        // value checks that the text survives the trip through the proxy unchanged.
        const QString params[] = {QStringLiteral("text"), QStringLiteral("经过代理")};
        const bool ok = client.TestWebFun(result, params, 2, QStringLiteral("Echo"), false);
        error = client.GetWebServiceLastError();
        return ok && result == params[1];
    }

private slots:
    void initTestCase()
    {
        // The service starts before the proxies. A failed check in initTestCase aborts every test,
        // so later tests can assume both are running.
        QVERIFY2(service_.start(), qPrintable(service_.error()));
        QVERIFY2(proxies_.start(), qPrintable(proxies_.error()));
    }
    void cleanupTestCase()
    {
        // Teardown runs in reverse order of startup.
        proxies_.stop();
        service_.stop();
    }

    void callsGoThroughTheProxy_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("auth");
        QTest::addColumn<QString>("logged");  // how the proxy's log shows the request
        // Five rows for each auth value give ten rows. The kind column follows the program: 1 for
        // tunnelling, 2 for forwarding and 3 for microsocks.
        for (bool auth : {false, true}) {
            const QString suffix = auth ? QStringLiteral(", with password") : QString();
            QTest::addRow("tinyproxy tunnel%s", qPrintable(suffix)) << int(ProxyServer::Tinyproxy) << 1 << auth << "CONNECT";
            QTest::addRow("tinyproxy forward%s", qPrintable(suffix)) << int(ProxyServer::Tinyproxy) << 2 << auth << "POST";
            QTest::addRow("squid tunnel%s", qPrintable(suffix)) << int(ProxyServer::Squid) << 1 << auth << "CONNECT";
            QTest::addRow("squid forward%s", qPrintable(suffix)) << int(ProxyServer::Squid) << 2 << auth << "POST";
            // An empty logged value makes the test skip the log check for this row.
            QTest::addRow("microsocks%s", qPrintable(suffix)) << int(ProxyServer::Microsocks) << 3 << auth << "";
        }
    }
    void callsGoThroughTheProxy()
    {
        QFETCH(int, program);
        QFETCH(int, kind);
        QFETCH(bool, auth);
        QFETCH(QString, logged);
        ProxyServer& server = proxy(ProxyServer::Program(program), auth);
        QString error;
        // The same user name is reused for the wrong-password attempt below, so only the password
        // differs.
        const QString user = auth ? ProxyServer::userFor(program) : QString();
        QVERIFY2(echo(kind, server.port(), user, auth ? ProxyServer::passwordFor(program) : QString(), error),
                 qPrintable(error));
        if (!logged.isEmpty())
            QTRY_VERIFY2(server.requestLog().contains(logged), qPrintable(server.requestLog()));
        if (auth) {
            QVERIFY(!echo(kind, server.port(), user, QStringLiteral("wrong"), error));
            // tinyproxy answers a forwarded request with a wrong password by closing the
            // connection while the request is still going out: no status reaches the client
            if (program != ProxyServer::Tinyproxy || kind != 2)
                QVERIFY2(error.contains(QStringLiteral("用户名或密码")), qPrintable(error));
            // The error must be non-empty even for the tinyproxy forward case, which skips the
            // message check above.
            QVERIFY(!error.isEmpty());
            // The error text must not repeat the password that was supplied.
            QVERIFY(!error.contains(QStringLiteral("wrong")));
            // Sending no credentials at all must also be refused.
            QVERIFY(!echo(kind, server.port(), {}, {}, error));
        }
    }

    void kindZeroIgnoresTheProxyStrings()
    {
        QString error;
        // A free port has nothing listening on it, so success here shows that kind 0 never touches
        // the proxy address or credentials.
        QVERIFY2(echo(0, ProxyServer::freePort(), QStringLiteral("x"), QStringLiteral("y"), error), qPrintable(error));
        // the same strings with a proxy kind do reach for the (absent) proxy
        QVERIFY(!echo(2, ProxyServer::freePort(), QStringLiteral("x"), QStringLiteral("y"), error));
        QVERIFY2(error.contains(QStringLiteral("无法连接")), qPrintable(error));
    }

    void unusableProxySettingsFail_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        // Each row has exactly one flaw, and user and password are always left empty.
        QTest::newRow("no address") << 1 << "" << "8080";
        QTest::newRow("port not a number") << 2 << "127.0.0.1" << "80a";
        QTest::newRow("port zero") << 3 << "127.0.0.1" << "0";
        QTest::newRow("unknown kind") << 7 << "127.0.0.1" << "8080";
        QTest::newRow("credentials in the address") << 2 << "u:p@127.0.0.1" << "8080";
    }
    void unusableProxySettingsFail()
    {
        QFETCH(int, kind);
        QFETCH(QString, address);
        QFETCH(QString, port);
        CSocketWebservice client;
        client.SetURL(service_.url(QStringLiteral("/MasterService.asmx")), kind, address, port, {}, {});
        QString result;
        const QString params[] = {QStringLiteral("text"), QStringLiteral("x")};
        // The call must fail, and the error text must mention the proxy rather than the service.
        QVERIFY(!client.TestWebFun(result, params, 2, QStringLiteral("Echo"), false));
        QVERIFY2(client.GetWebServiceLastError().contains(QStringLiteral("代理")),
                 qPrintable(client.GetWebServiceLastError()));
    }

    void downloadAndUploadUseTheProxy()
    {
        QTemporaryDir local;
        // A 300000-byte file of 'z' is uploaded and then downloaded back to compare contents.
        const QByteArray content(300000, 'z');
        QFile source(local.filePath(QStringLiteral("a.bin")));
        QVERIFY(source.open(QIODevice::WriteOnly) && source.write(content) == content.size());
        source.close();

        // The upload goes through squid in forward mode (kind 2), the download through microsocks
        // (kind 3), both with passwords.
        ProxyServer& http = proxy(ProxyServer::Squid, true);
        CHttpPut put;
        put.SetUrl(service_.url(QStringLiteral("/LB_UpAttachment.aspx?&target=001")), source.fileName(),
                   QStringLiteral("via-proxy.bin"), 2, QStringLiteral("127.0.0.1"), QString::number(http.port()),
                   ProxyServer::userFor(ProxyServer::Squid), ProxyServer::passwordFor(ProxyServer::Squid));
        put.SetContentType("uploadModule/kvmo");
        PUT_INFO upload;
        int progress = 0;
        QCOMPARE(put.StartUploadFile(upload, progress), int(HTTPPUT_DONE));
        QTRY_VERIFY(http.requestLog().contains(QStringLiteral("LB_UpAttachment")));

        ProxyServer& socks = proxy(ProxyServer::Microsocks, true);
        CHttpGet get;
        const QString target = local.filePath(QStringLiteral("b.bin"));
        // The test expects the demo service to serve the file uploaded as via-proxy.bin under
        // /Attachments.
        get.Init(service_.url(QStringLiteral("/Attachments/via-proxy.bin")), target, 3, QStringLiteral("127.0.0.1"),
                 socks.port(), ProxyServer::userFor(ProxyServer::Microsocks), ProxyServer::passwordFor(ProxyServer::Microsocks));
        GET_THREAD_INFO job;
        QCOMPARE(get.StartHttpGet(job, progress), int(HTTPGET_DONE));
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The downloaded copy must match the source byte for byte.
        QCOMPARE(copy.readAll(), content);

        // A fresh downloader with a wrong password must fail, even though the target file already
        // exists from the first download.
        CHttpGet refused;
        refused.Init(service_.url(QStringLiteral("/Attachments/via-proxy.bin")), target, 3, QStringLiteral("127.0.0.1"),
                     socks.port(), ProxyServer::userFor(ProxyServer::Microsocks), QStringLiteral("wrong"));
        GET_THREAD_INFO failed;
        QCOMPARE(refused.StartHttpGet(failed, progress), int(HTTPGET_FAILED));
    }
};

// Runs the tests under a core application without a GUI.
QTEST_GUILESS_MAIN(ProxyTest)
#include "test_proxies.moc"
