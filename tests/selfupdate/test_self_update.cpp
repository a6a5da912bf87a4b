// The client's update run: the worker downloads from a real update host on loopback, the window's
// handler turns its messages into texts, unpacks the package and records it in main.ini.
#include "http/http_get.h"
#include "package_fixture.h"
#include "package_server.h"
#include "platform/message_port.h"
#include "selfupdate/package_builder.h"
#include "selfupdate/package_signature.h"
#include "selfupdate/self_update.h"
#include "selfupdate/update_folder.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace selfupdate;

Q_DECLARE_METATYPE(selfupdate::DownloadEvent)

namespace {

const QString kLocal = QStringLiteral("1.0.0.0");
const QString kServer = QStringLiteral("1.0.0.7");
const QByteArray kIni("[Login]\r\nversion=1.0.0.0\r\nauto_get_msg=1\r\n");

// The main window's part: hands every WM_UPDATE_DOWNLOAD to the engine and keeps the outcomes.
struct Window {
    SelfUpdate& update;
    bool dialogOpen;
    QList<DownloadOutcome> outcomes;
    platform::MessagePort port{[this](unsigned msg, platform::WPARAM w, platform::LPARAM l) -> platform::LRESULT {
        if (msg == platform::WM_UPDATE_DOWNLOAD)
            outcomes << update.handleDownloadMessage(w, l, dialogOpen);
        return 0;
    }};
    bool ended() const
    {
        return !outcomes.isEmpty() && outcomes.last().event != DownloadEvent::Starting
            && outcomes.last().event != DownloadEvent::Progress;
    }
};

QString programDir(const QTemporaryDir& dir)
{
    return dir.path() + QLatin1Char('/');
}

}  // namespace

class TestSelfUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { signing_ = generateSigningKey(); }

    // Every way a download can end, with what the dialog (or the message box) shows.
    void downloadRun_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("dialogOpen");
        QTest::addColumn<DownloadEvent>("event");
        QTest::addColumn<QString>("text");
        QTest::newRow("minor, silent") << "package" << "" << false << DownloadEvent::Unpacked << "";
        QTest::newRow("major, signed") << "package" << "good" << true << DownloadEvent::Unpacked << texts::kReady;
        QTest::newRow("minor, signed") << "package" << "good" << false << DownloadEvent::Unpacked << "";
        QTest::newRow("404, major") << "" << "" << true << DownloadEvent::NotFound << texts::kNotFound;
        QTest::newRow("404, minor") << "" << "" << false << DownloadEvent::NotFound << "";
        QTest::newRow("damaged") << "garbage" << "" << true << DownloadEvent::UnpackFailed << texts::kUnpackFailed;
        QTest::newRow("damaged, minor") << "garbage" << "" << false << DownloadEvent::UnpackFailed << "";
        QTest::newRow("traversal") << "traversal" << "" << true << DownloadEvent::UnpackFailed << texts::kUnpackFailed;
        QTest::newRow("oversized") << "oversized" << "" << true << DownloadEvent::UnpackFailed << texts::kUnpackFailed;
        QTest::newRow("signed by another key") << "package" << "other" << true << DownloadEvent::UnpackFailed
                                               << texts::kUnpackFailed;
        QTest::newRow("signature missing") << "package" << "none" << true << DownloadEvent::UnpackFailed
                                           << texts::kUnpackFailed;
        QTest::newRow("signature of another package") << "package" << "stale" << true << DownloadEvent::UnpackFailed
                                                      << texts::kUnpackFailed;
        QTest::newRow("no server") << "down" << "" << true << DownloadEvent::DownloadFailed << texts::kDownloadFailed;
    }
    void downloadRun()
    {
        QFETCH(QString, served);
        QFETCH(QString, signature);
        QFETCH(bool, dialogOpen);
        QFETCH(DownloadEvent, event);
        QFETCH(QString, text);

        PackageServer host;
        const QString remote = QStringLiteral("Master/%1/%2-%1.zip").arg(kServer, kLocal);
        const QString remoteFile = host.file(remote);
        QDir().mkpath(QFileInfo(remoteFile).absolutePath());
        QTemporaryDir source;
        writeFile(source.filePath("skin/new/a.png"), "new picture");
        writeFile(source.filePath("Pondmere"), QByteArray(300000, 'p'));
        const QString folder = packageFolderName(kLocal, kServer);
        if (served == "package")
            QVERIFY(buildPackage(source.path(), folder, remoteFile));
        else if (served == "garbage")
            writeFile(remoteFile, "this is no database");
        else if (served == "traversal")
            writePackage(remoteFile, {fileRow("\\" + folder + "\\ok.txt", "ok"), fileRow("\\..\\..\\escaped.txt", "x")});
        else if (served == "oversized")
            writePackage(remoteFile, {{"\\" + folder + "\\big.bin", qint64(1) << 30, zlibBytes("small")}});
        if (signature == "good")
            QVERIFY(signPackageFile(remoteFile, signing_.privateKeyHex));
        else if (signature == "other")
            QVERIFY(signPackageFile(remoteFile, generateSigningKey().privateKeyHex));
        else if (signature == "stale") {
            writeFile(host.file("old.zip"), "an older package");
            QVERIFY(signPackageFile(host.file("old.zip"), signing_.privateKeyHex));
            QVERIFY(QFile::rename(host.file("old.zip.sig"), remoteFile + kSignatureSuffix));
        }

        QTemporaryDir installed;
        writeFile(installed.filePath("main.ini"), kIni);
        writeFile(installed.filePath("Pondmere"), "installed client");
        UpdateSettings settings;
        settings.programDirectory = programDir(installed);
        settings.updateHost = served == "down" ? QStringLiteral("127.0.0.1:1") : host.host();
        if (!signature.isEmpty())
            settings.updateKey = signing_.publicKeyHex;
        SelfUpdate update(settings, SelfUpdate::readInstalledVersion(settings.programDirectory), kServer);
        QCOMPARE(update.check(), UpdateKind::Minor);

        Window window{update, dialogOpen, {}};
        QVERIFY(update.startDownload(window.port.handle()));
        QTRY_VERIFY_WITH_TIMEOUT(window.ended(), 30000);

        QCOMPARE(window.outcomes.first().event, DownloadEvent::Starting);
        QCOMPARE(window.outcomes.first().statusText, dialogOpen ? texts::kConnecting : QString());
        const DownloadOutcome last = window.outcomes.last();
        QCOMPARE(last.event, event);
        QCOMPARE(last.statusText, text);
        QCOMPARE(last.handOver, event == DownloadEvent::Unpacked && dialogOpen);
        const bool box = event == DownloadEvent::NotFound && !dialogOpen;
        QCOMPARE(last.messageBoxText, box ? texts::kNotFoundBox : QString());
        QCOMPARE(last.messageBoxCaption, box ? texts::kNotFoundCaption : QString());
        for (const DownloadOutcome& o : window.outcomes.mid(1, window.outcomes.size() - 2)) {
            QCOMPARE(o.event, DownloadEvent::Progress);
            if (dialogOpen)
                QVERIFY2(QRegularExpression("^进度\\d+%,速度\\d+ kb/s$").match(o.statusText).hasMatch(),
                         qPrintable(o.statusText));
        }

        const QString update_ = installed.filePath(updateFolderName());
        QCOMPARE(readFile(installed.filePath("Pondmere")), QByteArray("installed client"));
        QCOMPARE(filesBelow(installed.path()).filter(QRegularExpression("^(?!" + QRegularExpression::escape(updateFolderName()) + "/)")),
                 (QStringList{"Pondmere", "main.ini"}));
        if (event == DownloadEvent::Unpacked) {
            QVERIFY(window.outcomes.size() > 2);  // progress was reported
            QCOMPARE(readFile(update_ + "/" + folder + "/skin/new/a.png"), QByteArray("new picture"));
            QCOMPARE(readFile(update_ + "/" + folder + "/Pondmere"), QByteArray(300000, 'p'));
            QVERIFY(QFile::exists(update.packageFile()));  // left for the updater to remove
            QVERIFY(readFile(installed.filePath("main.ini")).contains("server_version=1.0.0.7"));
            QVERIFY(readFile(installed.filePath("main.ini")).contains("can_update=1"));
        } else {
            QCOMPARE(readFile(installed.filePath("main.ini")), kIni);
            QVERIFY(!QFile::exists(update.packageFile()));
            QVERIFY(!QFile::exists(update.packageFile() + kSignatureSuffix));
        }
    }

    // What the handler makes of each message, before any unpacking.
    void messages_data()
    {
        QTest::addColumn<int>("wParam");
        QTest::addColumn<int>("result");
        QTest::addColumn<DownloadEvent>("event");
        QTest::addColumn<QString>("text");
        QTest::newRow("starting") << 3 << 0 << DownloadEvent::Starting << texts::kConnecting;
        QTest::newRow("progress") << 1 << 0 << DownloadEvent::Progress << QStringLiteral("进度42%,速度17 kb/s");
        QTest::newRow("failed") << 2 << int(HTTPGET_FAILED) << DownloadEvent::DownloadFailed << texts::kDownloadFailed;
        QTest::newRow("paused") << 2 << int(HTTPGET_PAUSED) << DownloadEvent::Paused << texts::kPaused;
        QTest::newRow("try again") << 2 << int(HTTPGET_TRY_AGAIN) << DownloadEvent::Ignored << "";
        QTest::newRow("unknown result") << 2 << 9 << DownloadEvent::Ignored << "";
        QTest::newRow("unknown message") << 7 << 0 << DownloadEvent::Ignored << "";
    }
    void messages()
    {
        QFETCH(int, wParam);
        QFETCH(int, result);
        QFETCH(DownloadEvent, event);
        QFETCH(QString, text);
        QTemporaryDir installed;
        writeFile(installed.filePath("main.ini"), kIni);
        UpdateSettings settings;
        settings.programDirectory = programDir(installed);
        SelfUpdate update(settings, kLocal, kServer);
        GET_THREAD_INFO job;
        job.percent = 42;
        job.speed = 17;
        job.result = result;
        for (bool open : {true, false}) {
            const DownloadOutcome o = update.handleDownloadMessage(platform::WPARAM(wParam), platform::LPARAM(&job), open);
            QCOMPARE(o.event, event);
            QCOMPARE(o.statusText, open ? text : QString());
            QVERIFY(o.messageBoxText.isEmpty());
            QVERIFY(!o.handOver);
        }
        QCOMPARE(readFile(installed.filePath("main.ini")), kIni);
    }

private:
    SigningKey signing_;
};

QTEST_GUILESS_MAIN(TestSelfUpdate)
#include "test_self_update.moc"
