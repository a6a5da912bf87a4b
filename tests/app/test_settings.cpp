#include "app/main_ini.h"
#include "app/server_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void hostAddresses_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain host gets port 80") << "service.example" << "http://service.example:80/MasterService.asmx";
        QTest::newRow("explicit port kept") << "127.0.0.1:8123" << "http://127.0.0.1:8123/MasterService.asmx";
        QTest::newRow("ipv6 literal") << "[::1]" << "http://[::1]:80/MasterService.asmx";
        QTest::newRow("ipv6 with port") << "[::1]:81" << "http://[::1]:81/MasterService.asmx";
    }
    void hostAddresses()
    {
        QFETCH(QString, host);
        QFETCH(QString, url);
        QCOMPARE(app::hostUrl(host, "/MasterService.asmx"), url);
    }

    void serverIniWithFallbacks()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        app::ServerSettings none = app::readServerSettings(d);
        QCOMPARE(none.serviceHost, QString("127.0.0.1"));
        QCOMPARE(none.proxyTestUser, QStringLiteral("岚舟"));
        QFile f(d + "server.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Server]\nservice_host=a.example:8080\nupdate_host=u.example\nupdate_key=abcd\n");
        f.close();
        app::ServerSettings s = app::readServerSettings(d);
        QCOMPARE(s.serviceHost, QString("a.example:8080"));
        QCOMPARE(s.fileHost, QString("a.example:8080"));  // missing keys follow the service host
        QCOMPARE(s.updateHost, QString("u.example"));
        QCOMPARE(s.updateKey, QString("abcd"));
    }

    void canUpdateReadsAsInteger()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        QCOMPARE(app::ReadCanUpdate(d), 0);
        QVERIFY(app::writeLoginValue(d, "can_update", "1"));
        QCOMPARE(app::ReadCanUpdate(d), 1);
        QVERIFY(app::writeLoginValue(d, "can_update", "garbage"));
        QCOMPARE(app::ReadCanUpdate(d), 0);
        QVERIFY(app::writeLoginValue(d, "server_version", "1.2.3.4567890"));
        QCOMPARE(app::readLoginValue(d, "server_version", app::kUpdaterIniBuffer), QString("1.2.3.45678"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
