// https calls, downloads and uploads through the real proxies: a CONNECT tunnel through squid
// (proxy kinds 1 and 2) and SOCKS5 through microsocks, verified as directly; a certificate the
// trust does not hold is refused through each of them.
#include "http/connection_settings.h"
#include "http/http_get.h"
#include "http/http_put.h"
#include "http/socket_webservice.h"
#include "proxy_server.h"
#include "tls_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const QString kProxyHost = QStringLiteral("127.0.0.1");

}  // namespace

class TlsProxyTest : public QObject {
    Q_OBJECT

    TlsFiles tls_;
    LoggedService trusted_;
    LoggedService untrusted_;
    ProxyServer squid_;
    ProxyServer microsocks_;

    // Both http proxy kinds go through squid; only SOCKS5 uses microsocks.
    ProxyServer& proxy(int kind) { return kind == PROXY_SOCKS5 ? microsocks_ : squid_; }

    // Calls the service's Echo method over https through the proxy of that kind. The result is
    // true only when the call succeeds and the reply equals the text sent; error always receives
    // the client's last error.
    bool echo(const LoggedService& service, int kind, QString& error)
    {
        CSocketWebservice client;
        client.SetURL(service.httpsHost() + QStringLiteral("/MasterService.asmx"), kind, kProxyHost,
                      QString::number(proxy(kind).port()), {}, {});
        client.HaveSpecialSignal();
        client.SetTotalTimeOut(15000);
        QString result;
        // The reply must equal params[1] exactly, so the non-ASCII text has to pass through the
        // proxy unchanged.
        const QString params[] = {QStringLiteral("text"), QStringLiteral("经过代理的安全连接")};
        const bool ok = client.TestWebFun(result, params, 2, QStringLiteral("Echo"), false);
        error = client.GetWebServiceLastError();
        return ok && result == params[1];
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tls_.isValid());
        // Both services and both proxies start once and serve every row. The trusted service's
        // Attachments folder must hold at least one file for the download step.
        QVERIFY(tls_.start(trusted_, "good", {"--sample", "--sample-classes", "1", "--sample-messages", "8"}));
        QVERIFY(tls_.start(untrusted_, "untrusted"));
        QVERIFY2(squid_.start(ProxyServer::Squid), qPrintable(squid_.error()));
        QVERIFY2(microsocks_.start(ProxyServer::Microsocks), qPrintable(microsocks_.error()));
        http::ConnectionSettings settings;
        // Only the test authority is trusted, so the untrusted service's certificate must be
        // refused.
        settings.caFile = tls_.caFile();
        http::setConnectionSettings(settings);
    }

    void throughTheProxy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("squid, CONNECT tunnel") << int(PROXY_HTTP_TUNNEL);
        QTest::newRow("squid, forwarding proxy") << int(PROXY_HTTP_FORWARD);
        QTest::newRow("microsocks, SOCKS5") << int(PROXY_SOCKS5);
    }
    void throughTheProxy()
    {
        QFETCH(int, kind);
        QString error;
        QVERIFY2(echo(trusted_, kind, error), qPrintable(error));
        if (kind != PROXY_SOCKS5) {
            // https never travels as a forwarded request: the proxy sees a tunnel only
            QTRY_VERIFY2(squid_.requestLog().contains("CONNECT"), qPrintable(squid_.requestLog()));
            // A forwarded https request would appear as a POST in squid's log.
            QVERIFY(!squid_.requestLog().contains("POST"));
        }

        const QStringList stored = QDir(trusted_.service.dataDir() + "/Attachments").entryList(QDir::Files);
        QVERIFY(!stored.isEmpty());
        QTemporaryDir local;
        CHttpGet get;
        // The first stored attachment is fetched through the same proxy and compared byte for byte
        // with the file on the service's disk.
        QVERIFY(get.Init(trusted_.httpsHost() + "/Attachments/" + stored.first(), local.filePath("got"), kind,
                         kProxyHost, proxy(kind).port(), {}, {}));
        GET_THREAD_INFO job;
        int progress = 0;
        QVERIFY2(get.StartHttpGet(job, progress) == HTTPGET_DONE, qPrintable(job.error));
        QFile original(trusted_.service.dataDir() + "/Attachments/" + stored.first());
        QVERIFY(original.open(QIODevice::ReadOnly));
        QFile got(local.filePath("got"));
        QVERIFY(got.open(QIODevice::ReadOnly));
        QCOMPARE(got.readAll(), original.readAll());

        QVERIFY(writeTestFile(local.filePath("up.txt"), "上传"));
        // The kind is part of the upload's name, so each row checks a file of its own.
        const QString name = QStringLiteral("TLS-%1.txt").arg(kind);
        CHttpPut put;
        put.SetUrl(trusted_.httpsHost() + "/LB_UpAttachment.aspx?&target=001", local.filePath("up.txt"), name, kind,
                   kProxyHost, QString::number(proxy(kind).port()), {}, {});
        PUT_INFO upload;
        QVERIFY2(put.StartUploadFile(upload, progress) == HTTPPUT_DONE, qPrintable(put.GetSocketLastError()));
        QVERIFY(QFile::exists(trusted_.service.dataDir() + "/Attachments/" + name));
    }

    // Uses the same three proxy rows as throughTheProxy.
    void refusedThroughTheProxy_data() { throughTheProxy_data(); }
    void refusedThroughTheProxy()
    {
        QFETCH(int, kind);
        QString error;
        QVERIFY(!echo(untrusted_, kind, error));
        QVERIFY2(error.contains("证书不受信任"), qPrintable(error));
        QTest::qWait(200);
        // The untrusted service must log no request: the call stops at the certificate, before any
        // request travels through the proxy.
        QCOMPARE(untrusted_.requests(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TlsProxyTest)
#include "test_tls_proxies.moc"
