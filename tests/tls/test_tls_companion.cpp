// The companion over https against the demo service, with server.ini's ca_file: sign-in, send
// with an upload, sync, attachment download, statistics and a signed update; refused
// certificates and unusable settings, each with its reason, no request served and nothing stored.
#include "cli_runner.h"
#include "core/messaging/attachments.h"
#include "session/session_data.h"
#include "http/connection_settings.h"
#include "http/http_get.h"
#include "selfupdate/package_signature.h"
#include "tls_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <sqlite3.h>

namespace {

// Passed to the program's standard input together with --password-stdin.
const QByteArray kPassword = "qh123456\n";
const QStringList kSignIn{"--user", "qinghe", "--password-stdin", "--forget"};
// kInstalled goes into main.ini as the running version and kAnnounced is handed to the service as
// --server-version, so the two differ and update-check has a newer version to fetch.
const QString kInstalled = QStringLiteral("1.2.3.4");
const QString kAnnounced = QStringLiteral("1.2.3.5");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// error.log is UTF-16LE
QString errorLogOf(const QString& dir)
{
    // A missing file reads as empty. The byte count is halved into UTF-16 code units, so a stray
    // last byte is dropped.
    const QByteArray bytes = readAll(QDir(dir).filePath(QStringLiteral("error.log")));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

// One number from the program directory's local database.
int numberIn(const QString& dir, const char* sql)
{
    sqlite3* db = nullptr;
    // Returns -1 when the database named config cannot be opened, the query fails or it returns no
    // row. The checks that expect 0 therefore also need the database to exist.
    int count = -1;
    if (sqlite3_open_v2(QDir(dir).filePath(QStringLiteral("config")).toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

// Owns a temporary program directory, removed with the object, that holds main.ini, server.ini and
// an executable update script; every run of the program uses it as its directory.
struct Installation {
    QTemporaryDir dir;

    // server.ini naming host for every service, with the extra lines given.
    Installation(const QString& host, const QByteArray& extra = {})
    {
        writeTestFile(file("main.ini"), "[Login]\r\nversion=" + kInstalled.toUtf8() + "\r\n");
        // extra is appended after the service_host line, so each line in it must end with \r\n as
        // the lines here do.
        writeTestFile(file("server.ini"), "[Server]\r\nservice_host=" + host.toUtf8() + "\r\n" + extra);
        writeTestFile(file("update"), "#!/bin/sh\nexit 0\n");
        // Read, write and execute are granted to the owner only.
        QFile(file("update")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    CliRun run(const QStringList& arguments, const QByteArray& input = {}) const
    {
        return runCli(dir.path(), arguments, 60000, input);
    }
    CliRun signIn() const { return run(QStringList{"login"} + kSignIn, kPassword); }
};

QJsonArray rowsOf(const CliRun& run)
{
    // Output that is not a JSON object gives an empty array, so callers see no rows rather than an
    // error.
    return QJsonDocument::fromJson(run.out.toUtf8()).object()["rows"].toArray();
}

}  // namespace

class TlsCompanionTest : public QObject {
    Q_OBJECT

    TlsFiles tls_;
    selfupdate::SigningKey key_;

    // A relative ca_file, resolved in the program directory where trustTestAuthority copies the
    // authority's certificate as ca.pem.
    QByteArray trustLines() const { return "ca_file=ca.pem\r\n"; }

    // A program directory trusting the test authority, its ca_file given relative to it.
    void trustTestAuthority(const Installation& install) const
    {
        QVERIFY(QFile::copy(tls_.caFile(), install.file("ca.pem")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tls_.isValid());
        // The private key signs the release the service offers; the public half goes into
        // server.ini as update_key.
        key_ = selfupdate::generateSigningKey();
        QVERIFY(writeTestFile(tls_.path("signing.key"), key_.privateKeyHex.toLatin1()));
        // release/Pondmere is a 100000-byte file that the service is given through --release.
        QVERIFY(writeTestFile(tls_.path("release/Pondmere"), QByteArray(100000, 'p')));
        QVERIFY(writeTestFile(tls_.path("attachment.txt"), "通知：明天春游，请带水壶。"));
    }

    void everyFlowOverHttps()
    {
        LoggedService service;
        QVERIFY(tls_.start(service, "good",
                           {"--sample", "--sample-classes", "1", "--sample-children", "2", "--sample-messages", "5",
                            "--server-version", kAnnounced, "--release", tls_.path("release"), "--signing-key",
                            tls_.path("signing.key")}));
        const QString host = service.httpsHost();
        // Every host setting names the same https service, so sign-in, upload, attachment, web and
        // update traffic all face the same certificate check.
        Installation install(host, "file_host=" + host.toUtf8() + "\r\nweb_host=" + host.toUtf8()
                                       + "\r\nupdate_host=" + host.toUtf8() + "\r\nupdate_key="
                                       + key_.publicKeyHex.toUtf8() + "\r\n" + trustLines());
        trustTestAuthority(install);

        const CliRun login = install.signIn();
        QVERIFY2(login.exit == 0, qPrintable(login.err));
        QVERIFY(login.out.contains("登录成功"));
        QVERIFY(!login.err.contains("--password"));  // no warning without the option

        // Sync runs before send because the child id below is read from BabyInfo, which sync
        // fills.
        const CliRun sync = install.run({"sync"});
        QVERIFY2(sync.exit == 0, qPrintable(sync.err));
        QVERIFY(numberIn(install.dir.path(), "select count(*) from MsgInfo") > 0);

        const int child = numberIn(install.dir.path(), "select BabyId from BabyInfo limit 1");
        QVERIFY(child > 0);
        const CliRun send = install.run({"send", "--text", "春游通知", "--child", QString::number(child), "--attach",
                                         tls_.path("attachment.txt")});
        QVERIFY2(send.exit == 0, qPrintable(send.err + send.out));
        // The upload is checked where the service stores it, not through the program's own output.
        const QStringList uploaded = QDir(service.service.dataDir() + "/Attachments").entryList({"*.txt"});
        QVERIFY(!uploaded.isEmpty());

        // the message sent comes back with its file host; the attachment is fetched over https
        QVERIFY2(install.run({"sync", "--outbox"}).exit == 0, "outbox sync");
        const CliRun outbox = install.run({"list", "outbox", "--json"});
        QVERIFY2(outbox.exit == 0, qPrintable(outbox.err));
        QString att, httpHost;
        for (const QJsonValue& row : rowsOf(outbox)) {
            if (row["att"].toString().contains(".txt")) {
                att = row["att"].toString();
                httpHost = row["httpHost"].toString();
            }
        }
        QVERIFY2(!att.isEmpty(), qPrintable(outbox.out));
        // The links are built from the stored attachment field, its file host and the service
        // host; one .txt attachment must give exactly one https link.
        const QList<messaging::AttachmentLink> links = messaging::AttachmentLinks(att, httpHost, host);
        QCOMPARE(links.size(), 1);
        QVERIFY2(links[0].url.startsWith("https://"), qPrintable(links[0].url));
        // The download below runs inside this test process, so the test process needs the same
        // trust that the program gets from ca_file.
        http::ConnectionSettings trust;
        trust.caFile = tls_.caFile();
        http::setConnectionSettings(trust);
        CHttpGet get;
        QVERIFY(get.Init(links[0].url, install.file("temp/download.txt"), 0, {}, 0, {}, {}));
        GET_THREAD_INFO job;
        int progress = 0;
        QCOMPARE(get.StartHttpGet(job, progress), int(HTTPGET_DONE));
        QCOMPARE(readAll(install.file("temp/download.txt")), readAll(tls_.path("attachment.txt")));

        const CliRun stats = install.run({"stats", "--csv", install.file("stats.csv")});
        QVERIFY2(stats.exit == 0, qPrintable(stats.err));
        QVERIFY(!readAll(install.file("stats.csv")).isEmpty());

        // update-check signs in by itself with the same arguments and must report "unpacked" for
        // the release signed with key_.
        const CliRun update = install.run(QStringList{"update-check", "--json"} + kSignIn, kPassword);
        QVERIFY2(update.exit == 0, qPrintable(update.err));
        QCOMPARE(QJsonDocument::fromJson(update.out.toUtf8()).object()["result"].toString(), QStringLiteral("unpacked"));

        // The service's request log must show each kind of traffic answered over https: web
        // service calls, the upload, attachment downloads and the update fetch under /Master/.
        const QString requests = service.requests().join(u'\n');
        for (const char* served : {"POST /MasterService.asmx 200", "POST /LB_UpAttachment.aspx 200",
                                   "GET /Attachments/", "GET /Master/" })
            QVERIFY2(requests.contains(served), served);
        // error.log must record no refused secure connection anywhere in the run.
        QVERIFY(!errorLogOf(install.dir.path()).contains("安全连接被拒绝"));
    }

    void refusedCertificates_data()
    {
        QTest::addColumn<QString>("certificate");  // empty: the https host speaks plain http
        QTest::addColumn<QString>("reason");
        QTest::newRow("untrusted authority") << "untrusted" << "证书不受信任";
        QTest::newRow("certificate for another name") << "otherName" << "证书与服务器名称不符";
        QTest::newRow("expired") << "expired" << "证书已过期";
        QTest::newRow("https host answering plain http") << "" << "没有以 HTTPS 应答";
    }
    void refusedCertificates()
    {
        QFETCH(QString, certificate);
        QFETCH(QString, reason);
        LoggedService service;
        QVERIFY(tls_.start(service, certificate, {"--sample", "--sample-classes", "1", "--sample-messages", "0"}));
        Installation install(service.httpsHost(), trustLines());
        trustTestAuthority(install);

        const CliRun login = install.signIn();
        // A refusal ends with exit code 1 and names the same reason on stderr and in error.log.
        QCOMPARE(login.exit, 1);
        QVERIFY2(login.err.contains(reason), qPrintable(login.err));
        QVERIFY2(errorLogOf(install.dir.path()).contains(reason), qPrintable(errorLogOf(install.dir.path())));
        QTest::qWait(200);  // a request that got through would be logged by now
        // Only the plain http row may log anything, because that server reads the TLS handshake as
        // a request.
        QVERIFY2(service.requests().isEmpty() || certificate.isEmpty(), qPrintable(service.requests().join('\n')));
        for (const QString& line : service.requests())  // plain http sees only the handshake as garbage
            QVERIFY2(!line.contains("/MasterService.asmx"), qPrintable(line));
        // A refused sign-in must store no user or garden rows. A missing database reads as -1, so
        // it fails these checks too.
        QCOMPARE(numberIn(install.dir.path(), "select count(*) from UserInfo"), 0);
        QCOMPARE(numberIn(install.dir.path(), "select count(*) from GardenInfo"), 0);
    }

    void unusableSettings_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("says");
        // Three bad ca_file values, each named in the message, end with exit code 1. Two bad host
        // settings end with exit code 3.
        QTest::newRow("ca_file missing") << QByteArray("ca_file=nowhere.pem\r\n") << 1 << "nowhere.pem 不存在";
        QTest::newRow("ca_file empty") << QByteArray("ca_file=empty.pem\r\n") << 1 << "empty.pem 是空的";
        QTest::newRow("ca_file not pem") << QByteArray("ca_file=garbage.pem\r\n") << 1 << "garbage.pem 不是 PEM";
        QTest::newRow("ftp host") << QByteArray("file_host=ftp://127.0.0.1\r\n") << 3 << "file_host";
        QTest::newRow("https without host") << QByteArray("web_host=https://\r\n") << 3 << "没有主机名";
    }
    void unusableSettings()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, exit);
        QFETCH(QString, says);
        LoggedService service;
        QVERIFY(tls_.start(service, "good", {"--sample", "--sample-classes", "1", "--sample-messages", "0"}));
        Installation install(service.httpsHost(), settings);
        // Both files are written in every row, but only the row whose ca_file names one of them
        // reads it. empty.pem holds just a newline, and garbage.pem a PEM frame around text that
        // is not base64.
        QVERIFY(writeTestFile(install.file("empty.pem"), "\n"));
        QVERIFY(writeTestFile(install.file("garbage.pem"), "-----BEGIN CERTIFICATE-----\nnot base64\n"
                                                           "-----END CERTIFICATE-----\n"));
        const CliRun login = install.signIn();
        QCOMPARE(login.exit, exit);
        QVERIFY2(login.err.contains(says), qPrintable(login.err));
        QTest::qWait(200);
        // Settings are rejected before any connection is made, so the service must answer nothing
        // at all.
        QCOMPARE(service.requests(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TlsCompanionTest)
#include "test_tls_companion.moc"
