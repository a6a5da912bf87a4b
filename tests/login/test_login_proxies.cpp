// Sign-in through real proxy servers on loopback (tinyproxy, squid, microsocks): the proxy
// dialog's test call for every kind, and the real program logging in through each kind.
#include "config_reader.h"
#include "core/login/proxy_test.h"
#include "db/db_connection.h"
#include "db/schema.h"
#include "demo_service.h"
#include "program_dir.h"
#include "proxy_server.h"

#include <QTest>

namespace {

// The built-in account the proxy test signs in with.
const QString kTestUser = QStringLiteral("岚舟");
const QString kTestPassword = QStringLiteral("428");

}  // namespace

class TestLoginProxies : public QObject {
    Q_OBJECT

    DemoService service_;
    ProxyServers proxies_;

    // Returns the server that proxies_ keeps for this program and password setting. Both the job's
    // port and the program directory's Login row take their port from it.
    ProxyServer& proxy(int program, bool auth) { return proxies_.at(program, auth); }

    // Builds ten data rows: each of the five program and kind pairs appears once without a
    // password and once with one. As the row names show, kind 1 is the tunnelling HTTP mode, 2 the
    // forwarding HTTP mode and 3 SOCKS5.
    void addCases()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("auth");
        for (bool auth : {false, true}) {
            const char* suffix = auth ? ", with password" : "";
            QTest::addRow("tinyproxy tunnel%s", suffix) << int(ProxyServer::Tinyproxy) << 1 << auth;
            QTest::addRow("tinyproxy forward%s", suffix) << int(ProxyServer::Tinyproxy) << 2 << auth;
            QTest::addRow("squid tunnel%s", suffix) << int(ProxyServer::Squid) << 1 << auth;
            QTest::addRow("squid forward%s", suffix) << int(ProxyServer::Squid) << 2 << auth;
            QTest::addRow("microsocks socks5%s", suffix) << int(ProxyServer::Microsocks) << 3 << auth;
        }
    }

    // Builds a proxy test job aimed at the loopback server for this pair. User and password are
    // filled only when auth is true, so the rows without a password send empty credentials.
    ProxyTestJob job(int program, int kind, bool auth)
    {
        ProxyTestJob j;
        j.kind = kind;
        j.address = QStringLiteral("127.0.0.1");
        j.port = QString::number(proxy(program, auth).port());
        if (auth) {
            j.user = ProxyServer::userFor(program);
            j.password = ProxyServer::passwordFor(program);
        }
        return j;
    }

    // A program directory whose Login row holds the proxy values (the password too: these
    // runs have no credential store, so the row's value is the one used).
    void prepare(ProgramDir& dir, int kind, quint16 port, const QString& user, const QString& password)
    {
        // Runs in order: install the program, write the service's server.ini into the directory,
        // then create the config database whose Login row is updated below. A failing QVERIFY here
        // only returns from prepare: the test is already marked failed, but the caller keeps
        // going.
        QVERIFY(dir.installProgram(QStringLiteral("Pondmere")));
        QVERIFY(service_.writeServerIni(dir.path()));
        QVERIFY(CreateDatabase(dir.path()));
        CDbConnection db;
        db.open(dir.file(QStringLiteral("config")));
        // The update has no WHERE clause, so every Login row gets the same kind, loopback address,
        // port and credentials. The values are bound as parameters, not pasted into the SQL.
        db.runStatement(QStringLiteral("update Login set UseProxy=?, ProxyAdd=?, ProxyPort=?, ProxyUser=?, ProxyPassword=?"),
                        {kind, QStringLiteral("127.0.0.1"), QString::number(port), user, password});
        db.close();
    }

    int signIn(ProgramDir& dir)
    {
        // Signs in as the sample principal before starting the program and returns the program's
        // exit code. The tests expect 0 even when the login fails.
        SignInAsSamplePrincipal();
        return dir.run(QStringLiteral("Pondmere"));
    }

private slots:
    void initTestCase()
    {
        // The demo service starts with the --sample argument before the proxies. If either start
        // fails, the test case stops with that component's error text.
        QVERIFY2(service_.start({}, {QStringLiteral("--sample")}), qPrintable(service_.error()));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QVERIFY2(proxies_.start(), qPrintable(proxies_.error()));
    }
    void cleanupTestCase() { proxies_.stop(); }

    void proxyTestPassesThroughEachKind_data() { addCases(); }
    void proxyTestPassesThroughEachKind()
    {
        QFETCH(int, program);
        QFETCH(int, kind);
        QFETCH(bool, auth);
        const QString serviceUrl = service_.url(QStringLiteral("/MasterService.asmx"));
        // The servers are shared across rows, so the log length is taken before the call. The
        // later check then counts only the requests this row made.
        const qsizetype logged = proxy(program, auth).requestLog().size();
        QVERIFY(TestProxy(job(program, kind, auth), serviceUrl, kTestUser, kTestPassword));
        // The SOCKS5 server's log is not checked. For the HTTP proxies, QTRY_VERIFY2 retries until
        // the log grows or its timeout passes, because the log need not be written by the time
        // TestProxy returns.
        if (program != ProxyServer::Microsocks)
            QTRY_VERIFY2(proxy(program, auth).requestLog().size() > logged, "the proxy saw no request");

        // With a password required, the same job with one extra character on the password must
        // fail. This shows the proxy really checks the credentials the job sends.
        if (auth) {
            ProxyTestJob wrong = job(program, kind, auth);
            wrong.password += QLatin1Char('x');
            QVERIFY(!TestProxy(wrong, serviceUrl, kTestUser, kTestPassword));
        }
    }

    void proxyTestFailsWithoutAProxy()
    {
        // Kind 1 aimed at a free port with nothing listening, so TestProxy has no proxy to reach
        // and must report failure.
        ProxyTestJob j;
        j.kind = 1;
        j.address = QStringLiteral("127.0.0.1");
        j.port = QString::number(ProxyServer::freePort());
        QVERIFY(!TestProxy(j, service_.url(QStringLiteral("/MasterService.asmx")), kTestUser, kTestPassword));
    }

    void programSignsInThroughEachKind_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("kind");
        QTest::newRow("http(CONNET) through tinyproxy") << int(ProxyServer::Tinyproxy) << 1;
        QTest::newRow("http(GET) through squid") << int(ProxyServer::Squid) << 2;
        QTest::newRow("socks5 through microsocks") << int(ProxyServer::Microsocks) << 3;
    }
    void programSignsInThroughEachKind()
    {
        QFETCH(int, program);
        QFETCH(int, kind);
        // Always uses the password-protected server, so a successful login also proves that the
        // credentials stored in the Login row are sent.
        ProxyServer& server = proxy(program, true);
        ProgramDir dir;
        prepare(dir, kind, server.port(), ProxyServer::userFor(program), ProxyServer::passwordFor(program));
        const qsizetype logged = server.requestLog().size();
        // Success is judged by what the login stored: no message shown, one UserInfo row for the
        // sample account, and 200 as the BabyInfo count.
        QCOMPARE(signIn(dir), 0);
        QCOMPARE(dir.messages(), QStringList());
        QCOMPARE(configRows(dir.path(), "select user as r from UserInfo"), QStringList{"qinghe"});
        QCOMPARE(configRows(dir.path(), "select count(*) as r from BabyInfo"), QStringList{"200"});
        if (program != ProxyServer::Microsocks)
            QTRY_VERIFY2(server.requestLog().size() > logged, "the login did not go through the proxy");
    }

    void refusedProxyShowsTheFailure()
    {
        ProxyServer& server = proxy(ProxyServer::Squid, true);
        ProgramDir dir;
        // Kind 2 through the squid server with the right user but a wrong password, so the proxy
        // refuses the request.
        prepare(dir, 2, server.port(), ProxyServer::userFor(ProxyServer::Squid), QStringLiteral("wrong"));
        // The program still exits with 0; the failure appears only as the single message shown.
        QCOMPARE(signIn(dir), 0);
        const QStringList shown = dir.messages();
        QCOMPARE(shown.size(), 1);
        // The message must start with the caption and the login-failure text, which contains a
        // literal backslash-r backslash-n rather than a line break. It must also carry more text
        // after that prefix.
        QVERIFY2(shown[0].startsWith(QStringLiteral("Lumaqi-园长端\t登录失败!!\\r\\n")) &&
                     shown[0].size() > QStringLiteral("Lumaqi-园长端\t登录失败!!\\r\\n").size(),
                 qPrintable(shown[0]));
        QCOMPARE(configRows(dir.path(), "select count(*) as r from UserInfo"), QStringList{"0"});
    }
};

QTEST_GUILESS_MAIN(TestLoginProxies)
#include "test_login_proxies.moc"
