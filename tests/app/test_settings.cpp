/*
 * Data-driven QtTest cases for server settings and main.ini values. They cover how hostUrl builds
 * service URLs from host strings, how a host handed out by the service takes the configured
 * scheme, which update_host values readServerSettings refuses, and the defaults and fallbacks it
 * gives. They also check how login values are read back. Each settings case writes server.ini into
 * a fresh QTemporaryDir and passes the directory path with a trailing slash.
 */
#include "session/main_ini.h"
#include "session/server_settings.h"
#include "http/host_address.h"

#include <QDir>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // hostUrl adds port 80 for a bare or http host and 443 for https, and keeps an explicit port.
    // It keeps an IPv6 literal in brackets, lowers the scheme (HTTPS becomes https) and drops a
    // trailing slash before appending the path.
    void hostAddresses_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain host gets port 80") << "service.example" << "http://service.example:80/MasterService.asmx";
        QTest::newRow("explicit port kept") << "127.0.0.1:8123" << "http://127.0.0.1:8123/MasterService.asmx";
        QTest::newRow("ipv6 literal") << "[::1]" << "http://[::1]:80/MasterService.asmx";
        QTest::newRow("ipv6 with port") << "[::1]:81" << "http://[::1]:81/MasterService.asmx";
        QTest::newRow("http scheme") << "http://service.example" << "http://service.example:80/MasterService.asmx";
        QTest::newRow("https gets port 443") << "https://service.example" << "https://service.example:443/MasterService.asmx";
        QTest::newRow("https with port") << "HTTPS://127.0.0.1:8443/" << "https://127.0.0.1:8443/MasterService.asmx";
        QTest::newRow("https ipv6") << "https://[::1]" << "https://[::1]:443/MasterService.asmx";
    }
    void hostAddresses()
    {
        QFETCH(QString, host);
        QFETCH(QString, url);
        QCOMPARE(session::hostUrl(host, "/MasterService.asmx"), url);
    }

    // A plain host stays http under a plain configuration and becomes https under an https one. An
    // explicit http is raised to https too. The last row expects no port in the URL.
    void serviceHandedHostsKeepTheConfiguredScheme_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain stays plain") << "files.example:81" << "a.example:80" << "http://files.example:81/Attachments/x";
        QTest::newRow("https configured") << "files.example:81" << "https://a.example:443" << "https://files.example:81/Attachments/x";
        QTest::newRow("no talking down") << "http://files.example" << "https://a.example" << "https://files.example/Attachments/x";
    }
    void serviceHandedHostsKeepTheConfiguredScheme()
    {
        QFETCH(QString, given);
        QFETCH(QString, configured);
        QFETCH(QString, url);
        QCOMPARE(http::hostUrl(http::inSchemeOf(given, configured), "/Attachments/x"), url);
    }

    // says is only a fragment of the expected problem text, which must also name the update_host
    // key. The bare IPv6 row expects the message to mention brackets.
    void unusableHostsAreRefused_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("says");
        QTest::newRow("other scheme") << "ftp://files.example" << "只能是 http:// 或 https://";
        QTest::newRow("https without host") << "https://" << "没有主机名";
        QTest::newRow("port only") << "https://:443" << "没有主机名";
        QTest::newRow("path") << "https://a.example/x" << "只能是主机名和端口";
        QTest::newRow("user") << "https://u@a.example" << "只能是主机名和端口";
        QTest::newRow("bad port") << "a.example:99999" << "端口无效";
        QTest::newRow("bare ipv6") << "::1" << "[ ]";
    }
    void unusableHostsAreRefused()
    {
        QFETCH(QString, host);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        QFile f(d + "server.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // service_host is valid, so any problem reported comes from update_host alone.
        f.write("[Server]\nservice_host=a.example\nupdate_host=" + host.toUtf8() + "\n");
        f.close();
        const session::ServerSettings s = session::readServerSettings(d);
        // The problem text is printed on failure, so a mismatched message can be read from the
        // log.
        QVERIFY2(s.problem.contains("update_host") && s.problem.contains(says), qPrintable(s.problem));
    }

    void trustAndNamespace()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        // With no server.ini there is no CA file, no problem text and a default namespace.
        const session::ServerSettings none = session::readServerSettings(d);
        QCOMPARE(none.caFile, QString());
        QCOMPARE(none.serviceNamespace, QStringLiteral("http://tempuri.org/"));
        QCOMPARE(none.problem, QString());
        QFile f(d + "server.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Server]\nca_file=certs/school.pem\nservice_namespace=http://school.example/ws/\n");
        f.close();
        const session::ServerSettings s = session::readServerSettings(d);
        // A relative ca_file is resolved against the program directory, while the absolute path
        // checked below is kept as written.
        QCOMPARE(s.caFile, QDir(d).absoluteFilePath("certs/school.pem"));
        QCOMPARE(s.serviceNamespace, QStringLiteral("http://school.example/ws/"));
        // Truncate makes the second content replace the first instead of overwriting only part of
        // it.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Server]\nca_file=/etc/school/ca.pem\n");
        f.close();
        QCOMPARE(session::readServerSettings(d).caFile, QStringLiteral("/etc/school/ca.pem"));
    }

    void serverIniWithFallbacks()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        session::ServerSettings none = session::readServerSettings(d);
        // With no file, the service host defaults to loopback and the proxy test user has a fixed
        // default.
        QCOMPARE(none.serviceHost, QString("127.0.0.1"));
        QCOMPARE(none.proxyTestUser, QStringLiteral("岚舟"));
        QFile f(d + "server.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Server]\nservice_host=a.example:8080\nupdate_host=u.example\nupdate_key=abcd\n");
        f.close();
        session::ServerSettings s = session::readServerSettings(d);
        QCOMPARE(s.serviceHost, QString("a.example:8080"));
        QCOMPARE(s.fileHost, QString("a.example:8080"));  // missing keys follow the service host
        QCOMPARE(s.updateHost, QString("u.example"));
        QCOMPARE(s.updateKey, QString("abcd"));
    }

    // ReadCanUpdate gives 0 when the key is missing, 1 for "1" and 0 for non-numeric text.
    void canUpdateReadsAsInteger()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        QCOMPARE(session::ReadCanUpdate(d), 0);
        QVERIFY(session::writeLoginValue(d, "can_update", "1"));
        QCOMPARE(session::ReadCanUpdate(d), 1);
        QVERIFY(session::writeLoginValue(d, "can_update", "garbage"));
        QCOMPARE(session::ReadCanUpdate(d), 0);
        QVERIFY(session::writeLoginValue(d, "server_version", "1.2.3.4567890"));
        // Reading through kUpdaterIniBuffer cuts the value: "1.2.3.4567890" comes back as its
        // first 11 characters, "1.2.3.45678".
        QCOMPARE(session::readLoginValue(d, "server_version", session::kUpdaterIniBuffer), QString("1.2.3.45678"));
    }
};

// A core-application main, so these cases run without a display.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
