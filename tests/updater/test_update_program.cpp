// The real updater in a program directory: it stops the client, installs the unpacked files,
// records the version and starts the client again; and the whole road from the client's download.
#include "package_fixture.h"
#include "package_server.h"
#include "selfupdate/download_worker.h"
#include "program_dir.h"
#include "selfupdate/package_builder.h"
#include "selfupdate/package_signature.h"
#include "selfupdate/self_update.h"
#include "selfupdate/update_folder.h"

#include <QProcess>
#include <QTest>
#include <memory>

namespace {

const QString kUpdate = selfupdate::updateFolderName();

// A client that only leaves a mark that it was started, and where.
const QByteArray kRestartedClient = "#!/bin/sh\necho started >> \"$(dirname \"$0\")/restarted.txt\"\n";

// Returns the trimmed text after key= on the first matching line of main.ini, or "<missing>" when
// no line matches. The '=' keeps "version" from matching a longer key that begins the same way.
QString iniValue(const ProgramDir& dir, const QString& key)
{
    const QString ini = QString::fromUtf8(dir.readFile("main.ini"));
    for (const QString& line : ini.split('\n')) {
        if (line.trimmed().startsWith(key + '='))
            return line.trimmed().mid(key.size() + 1);
    }
    return QStringLiteral("<missing>");
}

// A copy of a long sleeper standing in for a running client.
std::unique_ptr<QProcess> startStandIn(const QString& path)
{
    // The copy of /bin/sleep is made only once per path, so two calls with the same path start the
    // same file. It runs for 600 seconds unless something stops it.
    if (!QFile::exists(path))
        QFile::copy("/bin/sleep", path);
    auto process = std::make_unique<QProcess>();
    process->start(path, {"600"});
    process->waitForStarted();
    return process;
}

void placeUnpacked(ProgramDir& dir, const QString& name, const QByteArray& bytes)
{
    // The folder name is the installed version, a dash, then the server version, matching main.ini
    // in installsAndRestarts.
    writeFile(dir.file(kUpdate + "/1.0.0.0-1.0.1.0/" + name), bytes);
}

}  // namespace

class TestUpdateProgram : public QObject {
    Q_OBJECT
private slots:
    void installsAndRestarts()
    {
        ProgramDir dir;
        QVERIFY(dir.installProgram("update"));
        // server_version gives the version being installed. auto_get_msg is checked afterwards to
        // show that other keys survive the rewrite of main.ini.
        QVERIFY(dir.writeFile("main.ini", "[Login]\r\nversion=1.0.0.0\r\nserver_version=1.0.1.0\r\ncan_update=1\r\nauto_get_msg=1\r\n"));
        writeFile(dir.file("skin/bk.png"), "old background");
        writeFile(dir.file("kept.txt"), "not in the update");

        // unpacked as the client leaves it: without execute permission
        placeUnpacked(dir, "Pondmere", kRestartedClient);
        placeUnpacked(dir, "skin/bk.png", "new background");
        placeUnpacked(dir, "skin/new/a.png", "new picture");
        placeUnpacked(dir, ".env", "a file with a dot is copied");
        // The expected result is that a dotted file is copied, a dotted folder is skipped, and
        // everything else in the update folder, including the zip and leftover, is removed with
        // it.
        placeUnpacked(dir, ".cache/x", "a folder with a dot is not");
        writeFile(dir.file(kUpdate + "/1.0.0.0-1.0.1.0.zip"), "the package");
        writeFile(dir.file(kUpdate + "/leftover/y"), "anything else in update");

        // links lead outside the source folder; none is copied or followed
        ProgramDir outside;
        writeFile(outside.file("secret.txt"), "outside");
        writeFile(outside.file("folder/inner.txt"), "outside folder");
        QVERIFY(QFile::link(outside.file("secret.txt"), dir.file(kUpdate + "/1.0.0.0-1.0.1.0/linked.txt")));
        QVERIFY(QFile::link(outside.file("folder"), dir.file(kUpdate + "/1.0.0.0-1.0.1.0/linkedfolder")));

        // Two running copies of this installation's client and one of another installation's
        // client: the updater must stop the first two and leave the third running.
        auto first = startStandIn(dir.file("Pondmere"));
        auto second = startStandIn(dir.file("Pondmere"));
        auto elsewhere = startStandIn(outside.file("Pondmere"));  // another installation's client

        QCOMPARE(dir.run("update", 30000), 0);

        QVERIFY(first->waitForFinished(5000));
        QVERIFY(second->waitForFinished(5000));
        // CrashExit means these processes were killed rather than ending by themselves.
        QCOMPARE(first->exitStatus(), QProcess::CrashExit);
        QCOMPARE(second->exitStatus(), QProcess::CrashExit);
        QCOMPARE(elsewhere->state(), QProcess::Running);
        elsewhere->kill();
        elsewhere->waitForFinished();

        QCOMPARE(dir.readFile("skin/bk.png"), QByteArray("new background"));
        QCOMPARE(dir.readFile("skin/new/a.png"), QByteArray("new picture"));
        QCOMPARE(dir.readFile(".env"), QByteArray("a file with a dot is copied"));
        QCOMPARE(dir.readFile("kept.txt"), QByteArray("not in the update"));
        QVERIFY(!QFile::exists(dir.file(".cache")));
        QVERIFY(!QFile::exists(dir.file("linked.txt")));
        QVERIFY(!QFile::exists(dir.file("linkedfolder")));
        QVERIFY(!QFile::exists(dir.file(kUpdate)));
        QCOMPARE(outside.readFile("secret.txt"), QByteArray("outside"));
        QCOMPARE(outside.readFile("folder/inner.txt"), QByteArray("outside folder"));

        // The version moves to server_version, can_update is cleared, and other keys are kept.
        QCOMPARE(iniValue(dir, "version"), QStringLiteral("1.0.1.0"));
        QCOMPARE(iniValue(dir, "can_update"), QStringLiteral("0"));
        QCOMPARE(iniValue(dir, "auto_get_msg"), QStringLiteral("1"));
        // the replaced client kept the installed one's permissions, so it could be started
        QTRY_COMPARE_WITH_TIMEOUT(dir.readFile("restarted.txt"), QByteArray("started\n"), 10000);
    }

    void withoutVersions_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("version");
        QTest::newRow("no main.ini") << QByteArray() << QString();
        // Folder names built from these versions would lead out of the update folder, so nothing
        // is copied; main.ini's version is still expected to become server_version.
        QTest::newRow("versions leave update") << QByteArray("[Login]\nversion=..\nserver_version=/../../x\ncan_update=1\n")
                                               << QStringLiteral("/../../x");
    }
    // Nothing is copied, but the update folder goes, the flag is cleared and the client starts.
    void withoutVersions()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, version);
        ProgramDir dir;
        QVERIFY(dir.installProgram("update"));
        if (!ini.isEmpty())
            QVERIFY(dir.writeFile("main.ini", ini));
        QVERIFY(dir.writeFile("Pondmere", kRestartedClient));
        // No new client is unpacked here, so the installed one must already be executable to be
        // restarted.
        QFile::setPermissions(dir.file("Pondmere"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(dir.file(kUpdate + "/1.0-1.1/a.txt"), "not for these versions");
        writeFile(dir.file("x/a.txt"), "must stay");

        QCOMPARE(dir.run("update", 30000), 0);
        QVERIFY(!QFile::exists(dir.file(kUpdate)));
        QVERIFY(!QFile::exists(dir.file("a.txt")));
        QCOMPARE(dir.readFile("x/a.txt"), QByteArray("must stay"));
        // For the row without main.ini, an empty QString passes only if main.ini afterwards holds
        // a version= line with no value, because an absent key reads as "<missing>".
        QCOMPARE(iniValue(dir, "version"), version);
        QCOMPARE(iniValue(dir, "can_update"), QStringLiteral("0"));
        QTRY_COMPARE_WITH_TIMEOUT(dir.readFile("restarted.txt"), QByteArray("started\n"), 10000);
    }

    // Versions longer than eleven characters name the same folder the client unpacked into.
    void longVersions()
    {
        ProgramDir dir;
        QVERIFY(dir.installProgram("update"));
        // 10.20.300.4000 has fourteen characters, more than eleven.
        QVERIFY(dir.writeFile("main.ini", "[Login]\nversion=10.20.300.4000\nserver_version=10.20.300.4001\ncan_update=1\n"));
        writeFile(dir.file(kUpdate + "/10.20.300.4000-10.20.300.4001/a.txt"), "new");
        QCOMPARE(dir.run("update", 30000), 0);
        QCOMPARE(dir.readFile("a.txt"), QByteArray("new"));
        QCOMPARE(iniValue(dir, "version"), QStringLiteral("10.20.300.4001"));
    }

    // The client downloads a minor update silently; its next start hands over to the updater,
    // which replaces the client and starts the new one.
    void fromDownloadToRestart()
    {
        const QString local = "1.0.0.0", server = "1.0.0.3";
        PackageServer host;
        const QString remoteFile = host.file(QStringLiteral("Master/%1/%2-%1.zip").arg(server, local));
        QDir().mkpath(QFileInfo(remoteFile).absolutePath());
        QTemporaryDir release;
        writeFile(release.filePath("Pondmere"), kRestartedClient);
        writeFile(release.filePath("skin/new/a.png"), "new picture");
        // The package is built from release under the folder name for local to server, then signed
        // with a fresh key whose public half goes into the settings below.
        QVERIFY(selfupdate::buildPackage(release.path(), selfupdate::packageFolderName(local, server), remoteFile));
        const selfupdate::SigningKey key = selfupdate::generateSigningKey();
        QVERIFY(selfupdate::signPackageFile(remoteFile, key.privateKeyHex));

        ProgramDir dir;
        QVERIFY(dir.installProgram("update"));
        QVERIFY(dir.installProgram("Pondmere"));
        QVERIFY(dir.writeFile("main.ini", "[Login]\r\nversion=1.0.0.0\r\n"));

        selfupdate::UpdateSettings settings;
        settings.programDirectory = dir.path();
        settings.updateHost = host.host();
        settings.updateKey = key.publicKeyHex;
        selfupdate::SelfUpdate update(settings, selfupdate::SelfUpdate::readInstalledVersion(dir.path()), server);
        QCOMPARE(update.check(), selfupdate::UpdateKind::Minor);
        bool ended = false;
        selfupdate::DownloadWorker download;
        // A wrong outcome only produces a warning here; the main.ini checks after the wait decide
        // whether the test passes.
        connect(&download, &selfupdate::DownloadWorker::finished, this, [&](int result) {
            const selfupdate::DownloadOutcome outcome = update.finished(result, false);
            ended = true;
            if (outcome.event != selfupdate::DownloadEvent::Unpacked || !outcome.messageBoxText.isEmpty()
                || outcome.handOver)
                qWarning("unexpected outcome %d", int(outcome.event));
        });
        download.start(update.downloadRequest());
        QTRY_VERIFY_WITH_TIMEOUT(ended, 30000);
        // After the download, main.ini holds the new server_version with can_update set, and the
        // next client start acts on it.
        QCOMPARE(iniValue(dir, "can_update"), QStringLiteral("1"));
        QCOMPARE(iniValue(dir, "server_version"), server);

        dir.run("Pondmere", 60000);  // may be stopped by the updater it started
        // The new client is the script from the release, so restarted.txt shows that the updater
        // replaced the client and started it.
        QTRY_COMPARE_WITH_TIMEOUT(dir.readFile("restarted.txt"), QByteArray("started\n"), 30000);
        QCOMPARE(dir.readFile("skin/new/a.png"), QByteArray("new picture"));
        QCOMPARE(dir.readFile("Pondmere"), kRestartedClient);
        QCOMPARE(iniValue(dir, "version"), server);
        QCOMPARE(iniValue(dir, "can_update"), QStringLiteral("0"));
        QVERIFY(!QFile::exists(dir.file(kUpdate)));
    }
};

QTEST_GUILESS_MAIN(TestUpdateProgram)
#include "test_update_program.moc"
