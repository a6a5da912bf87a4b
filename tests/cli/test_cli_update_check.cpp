// pondmere-cli update-check against the demo service's update host, in a fresh program directory
// with a stand-in updater that only leaves a mark: what is downloaded, unpacked, recorded in
// main.ini and refused, and when the updater is started.
#include "session/main_ini.h"
#include "cli_runner.h"
#include "demo_service.h"
#include "package_fixture.h"
#include "selfupdate/package_builder.h"
#include "selfupdate/package_signature.h"
#include "selfupdate/update_folder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The password is passed on the command line, so these runs accept the warning that comes with it.
const QStringList kSignIn{"--user", "qinghe", "--password", "qh123456", "--forget"};
const QString kUpdaterMark = QStringLiteral("updater-ran");
const QByteArray kWaitingIni("[Login]\r\nversion=1.2.3.4\r\nserver_version=1.2.3.5\r\ncan_update=1\r\n");

// A program directory: main.ini with the installed version, server.ini, and an updater that
// records that it ran.
struct Installation {
    QTemporaryDir dir;

    // An empty updateKey writes no update_key line, so the client has no public key to check
    // signatures with.
    Installation(const QString& installed, const QString& serviceHost, const QString& updateKey = {})
    {
        writeFile(file("main.ini"), "[Login]\r\nversion=" + installed.toUtf8() + "\r\n");
        QByteArray server = "[Server]\r\nservice_host=" + serviceHost.toUtf8() + "\r\n";
        if (!updateKey.isEmpty())
            server += "update_key=" + updateKey.toUtf8() + "\r\n";
        writeFile(file("server.ini"), server);
        // The script writes its mark beside itself via dirname of $0, so the mark lands in the
        // program directory.
        writeFile(file("update"), "#!/bin/sh\necho ran > \"$(dirname \"$0\")/" + kUpdaterMark.toUtf8() + "\"\n");
        QFile(file("update")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path() const { return dir.path() + QLatin1Char('/'); }
    QString file(const QString& name) const { return dir.filePath(name); }
    QString updateFolder() const { return file(selfupdate::updateFolderName()); }
    // Reads a [Login] value from this installation's main.ini.
    QString ini(const QString& key) const { return session::readLoginValue(path(), key); }

    CliRun checkAsJson(const QStringList& extra = {}) const
    {
        return runCli(dir.path(), QStringList{"update-check", "--json"} + kSignIn + extra);
    }
};

QJsonObject jsonOf(const CliRun& run)
{
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

}  // namespace

class CliUpdateCheckTest : public QObject {
    Q_OBJECT

    selfupdate::SigningKey key_;
    // A second key whose signatures must not verify against key_.
    selfupdate::SigningKey otherKey_;
    QTemporaryDir files_;
    // The release folder the service publishes when asked to.
    QString release_;

    // A service that announces `announced` and publishes the release folder (when given),
    // signing with `signingKey` (when given).
    bool startService(DemoService& service, const QString& announced, bool publish, const QString& signingKey = {})
    {
        // Small sample data plus the version the service announces.
        QStringList args{"--sample",         "--sample-classes", "1",        "--sample-children", "1",
                         "--sample-messages", "0",               "--server-version", announced};
        if (publish)
            args << "--release" << release_;
        if (!signingKey.isEmpty()) {
            // The key file is rewritten on each start with the key that start should sign with.
            const QString keyFile = files_.filePath("signing.key");
            writeFile(keyFile, signingKey.toLatin1());
            args << "--signing-key" << keyFile;
        }
        const bool started = service.start({}, args);
        if (!started)
            qWarning() << service.error();
        return started;
    }

    void verifyUpdaterNotStarted(const Installation& install)
    {
        QTest::qWait(300);  // a started updater would have left its mark by now
        QVERIFY(!QFile::exists(install.file(kUpdaterMark)));
    }

private slots:
    void initTestCase()
    {
        // Both keys are made once for all rows, and each must have a public key.
        key_ = selfupdate::generateSigningKey();
        otherKey_ = selfupdate::generateSigningKey();
        QVERIFY(!key_.publicKeyHex.isEmpty() && !otherKey_.publicKeyHex.isEmpty());
        release_ = files_.filePath("release");
        // Two files, one in a subfolder, which the unpacked rows later find under the update
        // folder.
        writeFile(release_ + "/skin/bk.png", "new background");
        writeFile(release_ + "/Pondmere", QByteArray(200000, 'p'));
    }

    void check_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<QString>("served");    // release, escaping, nothing
        QTest::addColumn<QString>("signedBy");  // key, other, nobody
        QTest::addColumn<bool>("clientKey");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");

        // Equal versions report upToDate with update kind none.
        QTest::newRow("same version") << "1.2.3.4" << "1.2.3.4" << "release" << "nobody" << false << 0 << "upToDate"
                                      << "none" << "已是最新版本";
        QTest::newRow("minor, signed") << "1.2.3.4" << "1.2.3.5" << "release" << "key" << true << 0 << "unpacked"
                                       << "minor" << "下次启动时安装";
        // A change in the first field counts as major. With no client key, the unsigned package is
        // still unpacked.
        QTest::newRow("major, no key set") << "1.9.9.9" << "2.0.0.0" << "release" << "nobody" << false << 0
                                           << "unpacked" << "major" << "下次启动时安装";
        QTest::newRow("fields compared pairwise") << "1.1.0.0" << "1.0.5.0" << "release" << "nobody" << false << 0
                                                  << "unpacked" << "minor" << "下次启动时安装";
        // Once the client has a key, a package signed by another key, or not signed at all, is
        // refused with exit 1.
        QTest::newRow("signed by another key") << "1.2.3.4" << "1.2.3.5" << "release" << "other" << true << 1
                                               << "refused" << "minor" << "signature does not verify";
        QTest::newRow("signature missing") << "1.2.3.4" << "1.2.3.5" << "release" << "nobody" << true << 1
                                           << "refused" << "minor" << "signature does not verify";
        // The package is refused for its entry path even without a client key.
        QTest::newRow("entry escaping the update folder") << "1.2.3.4" << "1.2.3.5" << "escaping" << "nobody" << false
                                                          << 1 << "refused" << "minor" << "leaves the update folder";
        // The service publishes nothing, so the package is not found and the exit is 1.
        QTest::newRow("no package for this version") << "1.0.0.0" << "1.0.1.0" << "nothing" << "nobody" << false << 1
                                                     << "notFound" << "minor" << "更新文件不存在";
    }
    void check()
    {
        QFETCH(QString, installed);
        QFETCH(QString, announced);
        QFETCH(QString, served);
        QFETCH(QString, signedBy);
        QFETCH(bool, clientKey);
        QFETCH(int, exit);
        QFETCH(QString, result);
        QFETCH(QString, kind);
        QFETCH(QString, says);

        DemoService service;
        // The row's signer picks the private key the service gets, or none.
        const QString signingKey = signedBy == "key" ? key_.privateKeyHex
                                   : signedBy == "other" ? otherKey_.privateKeyHex
                                                         : QString();
        QVERIFY(startService(service, announced, served == "release", signingKey));
        const QString folder = selfupdate::packageFolderName(installed, announced);
        if (served == "escaping") {
            // the first file is fine; the second would land beside the programs
            const QString remote = service.dataDir() + QStringLiteral("/Master/%1/%2.zip").arg(announced, folder);
            QDir().mkpath(QFileInfo(remote).absolutePath());
            writePackage(remote, {fileRow("\\" + folder + "\\ok.txt", "ok"), fileRow("\\..\\escaped.txt", "escaped")});
        }
        Installation install(installed, service.host(), clientKey ? key_.publicKeyHex : QString());

        const CliRun run = install.checkAsJson();
        // On a wrong exit, the exit code and standard error are printed.
        QVERIFY2(run.exit == exit, qPrintable(QString::number(run.exit) + '\n' + run.err));
        const QJsonObject report = jsonOf(run);
        QCOMPARE(report["installedVersion"].toString(), installed);
        QCOMPARE(report["serverVersion"].toString(), announced);
        QCOMPARE(report["update"].toString(), kind);
        QCOMPARE(report["result"].toString(), result);
        QVERIFY2(report["message"].toString().contains(says), qPrintable(report["message"].toString()));

        // A check never changes the installed version in main.ini. That happens only when the
        // update is installed.
        QCOMPARE(install.ini("version"), installed);
        // An unpacked update has both files, a native-separator updateFolder, and can_update and
        // server_version recorded. Every other result leaves the update folder empty, no escaped
        // file and neither key written.
        if (result == "unpacked") {
            QCOMPARE(readFile(install.updateFolder() + "/" + folder + "/skin/bk.png"), QByteArray("new background"));
            QCOMPARE(readFile(install.updateFolder() + "/" + folder + "/Pondmere"), QByteArray(200000, 'p'));
            QCOMPARE(report["updateFolder"].toString(), QDir::toNativeSeparators(install.updateFolder() + "/" + folder));
            QCOMPARE(install.ini("can_update"), QStringLiteral("1"));
            QCOMPARE(install.ini("server_version"), announced);
        } else {
            QCOMPARE(filesBelow(install.updateFolder()), QStringList());
            QVERIFY(!QFile::exists(install.file("escaped.txt")));
            QCOMPARE(install.ini("can_update"), QString());
            QCOMPARE(install.ini("server_version"), QString());
        }
        // Without --apply, no row starts the updater.
        verifyUpdaterNotStarted(install);
    }

    void applyHandsOver_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::newRow("after unpacking") << false;
        QTest::newRow("an unpacked update already waits") << true;
    }
    void applyHandsOver()
    {
        QFETCH(bool, waiting);
        DemoService service;
        // waiting: the updater is due before any sign-in, so no service is needed
        if (!waiting)
            QVERIFY(startService(service, "1.2.3.5", true));
        // Port 1 on loopback gives the waiting case an unusable service, so handing over must work
        // without signing in.
        Installation install("1.2.3.4", waiting ? QStringLiteral("127.0.0.1:1") : service.host());
        if (waiting)
            writeFile(install.file("main.ini"), kWaitingIni);

        const CliRun run = install.checkAsJson({"--apply"});
        QVERIFY2(run.exit == 0, qPrintable(run.err));
        const QJsonObject report = jsonOf(run);
        QCOMPARE(report["result"].toString(), QStringLiteral("handedOver"));
        QCOMPARE(report["serverVersion"].toString(), QStringLiteral("1.2.3.5"));
        QCOMPARE(report["update"].toString(), QStringLiteral("minor"));
        // Up to ten seconds for the updater's mark, because it runs on its own after the
        // hand-over.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(install.file(kUpdaterMark)), 10000);
        // can_update stays set after the hand-over.
        QCOMPARE(install.ini("can_update"), QStringLiteral("1"));
        if (!waiting)
            QVERIFY(QFile::exists(install.updateFolder() + "/1.2.3.4-1.2.3.5/skin/bk.png"));
    }

    void waitingWithoutApply()
    {
        Installation install("1.2.3.4", QStringLiteral("127.0.0.1:1"));
        writeFile(install.file("main.ini"), kWaitingIni);
        const CliRun run = runCli(install.dir.path(), {"update-check"});
        QCOMPARE(run.exit, 0);
        // With an update waiting, the text output shows the installed and pending versions with
        // the kind in parentheses and points to --apply, without signing in.
        QVERIFY2(run.out.startsWith("当前版本：1.2.3.4\n待安装版本：1.2.3.5（小版本更新）\n"), qPrintable(run.out));
        QVERIFY(run.out.contains("--apply"));
        verifyUpdaterNotStarted(install);
    }

    void refusals()
    {
        DemoService service;
        QVERIFY(startService(service, "1.2.3.5", true));
        Installation install("1.2.3.4", service.host());
        // Exit 2 is expected for the conflicting remember and forget options and for an extra
        // positional argument.
        const CliRun usage = runCli(install.dir.path(), {"update-check", "--remember", "--forget"});
        QCOMPARE(usage.exit, 2);
        QCOMPARE(runCli(install.dir.path(), {"update-check", "now"}).exit, 2);

        const CliRun wrongPassword =
            runCli(install.dir.path(), {"update-check", "--user", "qinghe", "--password", "wrong", "--forget"});
        // A failed sign-in exits 1, prints nothing to standard output, explains on standard error
        // and creates no update folder.
        QCOMPARE(wrongPassword.exit, 1);
        QVERIFY(wrongPassword.out.isEmpty());
        QVERIFY(!wrongPassword.err.isEmpty());
        QVERIFY(!QFile::exists(install.updateFolder()));

        const CliRun noDirectory = runCli(install.file("missing"), {"update-check"});
        // A program directory that does not exist gives exit 3.
        QCOMPARE(noDirectory.exit, 3);
    }

    void upToDateAsText()
    {
        DemoService service;
        QVERIFY(startService(service, "1.2.3.4", true));
        Installation install("1.2.3.4", service.host());
        const CliRun run = runCli(install.dir.path(), QStringList{"update-check"} + kSignIn);
        QCOMPARE(run.exit, 0);
        // The whole text output is compared, line breaks included.
        QCOMPARE(run.out, QStringLiteral("当前版本：1.2.3.4\n服务器版本：1.2.3.4\n已是最新版本\n"));
    }
};

QTEST_GUILESS_MAIN(CliUpdateCheckTest)
#include "test_cli_update_check.moc"
