// The client's update run: the worker downloads from a real update host on loopback, the window's
// handler turns its reports into texts, unpacks the package and records it in main.ini; a window
// closed mid-download stops the worker at once.
#include "http/http_get.h"
#include "package_fixture.h"
#include "package_server.h"
#include "selfupdate/download_worker.h"
#include "selfupdate/package_builder.h"
#include "selfupdate/package_signature.h"
#include "selfupdate/self_update.h"
#include "selfupdate/update_folder.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace selfupdate;

// Registered so that DownloadEvent can be a QTest data column.
Q_DECLARE_METATYPE(selfupdate::DownloadEvent)

namespace {

const QString kLocal = QStringLiteral("1.0.0.0");
const QString kServer = QStringLiteral("1.0.0.7");
// Names kLocal as the installed version. The failure rows compare main.ini byte for byte with this
// text to prove it was left alone.
const QByteArray kIni("[Login]\r\nversion=1.0.0.0\r\nauto_get_msg=1\r\n");

// The main window's part: runs the download worker, hands every report to the engine and keeps
// the outcomes.
struct Window {
    Window(SelfUpdate& u, bool open) : update(u), dialogOpen(open)
    {
        // The worker is the context object for every connection, so the lambdas are disconnected
        // when the worker is destroyed.
        QObject::connect(&worker, &DownloadWorker::starting, &worker, [this] { outcomes << update.starting(dialogOpen); });
        QObject::connect(&worker, &DownloadWorker::progress, &worker, [this](int percent, int speed) {
            outcomes << update.progress(percent, speed, dialogOpen);
        });
        QObject::connect(&worker, &DownloadWorker::finished, &worker,
                         [this](int result) { outcomes << update.finished(result, dialogOpen); });
    }
    SelfUpdate& update;
    bool dialogOpen;
    QList<DownloadOutcome> outcomes;
    // Declared last, so it is destroyed first, before the outcomes and the SelfUpdate that its
    // lambdas use.
    DownloadWorker worker;
    bool ended() const
    {
        // A run has ended once the last outcome is anything other than Starting or Progress. QTRY
        // polls this.
        return !outcomes.isEmpty() && outcomes.last().event != DownloadEvent::Starting
            && outcomes.last().event != DownloadEvent::Progress;
    }
};

QString programDir(const QTemporaryDir& dir)
{
    // Program directories are given with a trailing slash.
    return dir.path() + QLatin1Char('/');
}

}  // namespace

class TestSelfUpdate : public QObject {
    Q_OBJECT
private slots:
    // One key pair serves every row. Rows that need a foreign key generate a fresh one.
    void initTestCase() { signing_ = generateSigningKey(); }

    // Every way a download can end, with what the dialog (or the message box) shows.
    void downloadRun_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("dialogOpen");
        QTest::addColumn<DownloadEvent>("event");
        QTest::addColumn<QString>("text");
        // served chooses what lies at the package URL. signature chooses the .sig file and whether
        // settings carry a public key. An empty signature means an unsigned run.
        QTest::newRow("minor, silent") << "package" << "" << false << DownloadEvent::Unpacked << "";
        QTest::newRow("major, signed") << "package" << "good" << true << DownloadEvent::Unpacked << texts::kReady;
        QTest::newRow("minor, signed") << "package" << "good" << false << DownloadEvent::Unpacked << "";
        // With no file served, an open dialog shows kNotFound as status. With it closed, the
        // message box checked below is used instead.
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
        // 300000 bytes, so the Unpacked rows can expect at least one Progress report, which is
        // checked below.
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
        // Port 1 on loopback, where this test runs no host, so the connection fails.
        settings.updateHost = served == "down" ? QStringLiteral("127.0.0.1:1") : host.host();
        // With "none" a key is set but no .sig file exists, which must fail the run.
        if (!signature.isEmpty())
            settings.updateKey = signing_.publicKeyHex;
        SelfUpdate update(settings, SelfUpdate::readInstalledVersion(settings.programDirectory), kServer);
        QCOMPARE(update.check(), UpdateKind::Minor);

        Window window(update, dialogOpen);
        window.worker.start(update.downloadRequest());
        QVERIFY(window.worker.running());
        // QTRY keeps processing events while it polls, so the worker's reports reach the lambdas,
        // for up to 30 s.
        QTRY_VERIFY_WITH_TIMEOUT(window.ended(), 30000);
        QVERIFY(!window.worker.running());

        QCOMPARE(window.outcomes.first().event, DownloadEvent::Starting);
        QCOMPARE(window.outcomes.first().statusText, dialogOpen ? texts::kConnecting : QString());
        const DownloadOutcome last = window.outcomes.last();
        QCOMPARE(last.event, event);
        QCOMPARE(last.statusText, text);
        // The package is handed over only when it is unpacked and the dialog is open.
        QCOMPARE(last.handOver, event == DownloadEvent::Unpacked && dialogOpen);
        const bool box = event == DownloadEvent::NotFound && !dialogOpen;
        QCOMPARE(last.messageBoxText, box ? texts::kNotFoundBox : QString());
        QCOMPARE(last.messageBoxCaption, box ? texts::kNotFoundCaption : QString());
        // Every report between the first and the last is Progress. With the dialog open, its text
        // shows a percent and a speed.
        for (const DownloadOutcome& o : window.outcomes.mid(1, window.outcomes.size() - 2)) {
            QCOMPARE(o.event, DownloadEvent::Progress);
            if (dialogOpen)
                QVERIFY2(QRegularExpression("^进度\\d+%,速度\\d+ kb/s$").match(o.statusText).hasMatch(),
                         qPrintable(o.statusText));
        }

        const QString update_ = installed.filePath(updateFolderName());
        QCOMPARE(readFile(installed.filePath("Pondmere")), QByteArray("installed client"));
        // a refused package is noted in error.log, and nothing else outside the update folder changes
        QStringList outside{"Pondmere", "main.ini"};
        if (event == DownloadEvent::UnpackFailed)
            outside.insert(1, "error.log");
        // The negative lookahead drops every path under the update folder, leaving only what lies
        // beside it.
        QCOMPARE(filesBelow(installed.path()).filter(QRegularExpression("^(?!" + QRegularExpression::escape(updateFolderName()) + "/)")),
                 outside);
        if (event == DownloadEvent::UnpackFailed)
            QVERIFY(QFileInfo(installed.filePath("error.log")).size() > 2);
        if (event == DownloadEvent::Unpacked) {
            QVERIFY(window.outcomes.size() > 2);  // progress was reported
            QCOMPARE(readFile(update_ + "/" + folder + "/skin/new/a.png"), QByteArray("new picture"));
            QCOMPARE(readFile(update_ + "/" + folder + "/Pondmere"), QByteArray(300000, 'p'));
            QVERIFY(QFile::exists(update.packageFile()));  // left for the updater to remove
            QVERIFY(readFile(installed.filePath("main.ini")).contains("server_version=1.0.0.7"));
            QVERIFY(readFile(installed.filePath("main.ini")).contains("can_update=1"));
        } else {
            // On every outcome except Unpacked, main.ini is unchanged and the package and its
            // signature are gone.
            QCOMPARE(readFile(installed.filePath("main.ini")), kIni);
            QVERIFY(!QFile::exists(update.packageFile()));
            QVERIFY(!QFile::exists(update.packageFile() + kSignatureSuffix));
        }
    }

    // What the handler makes of each report, before any unpacking.
    void reports_data()
    {
        // The handler is called directly, with no download, for both dialog states.
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("result");
        QTest::addColumn<DownloadEvent>("event");
        QTest::addColumn<QString>("text");
        QTest::newRow("starting") << "starting" << 0 << DownloadEvent::Starting << texts::kConnecting;
        QTest::newRow("progress") << "progress" << 0 << DownloadEvent::Progress << QStringLiteral("进度42%,速度17 kb/s");
        QTest::newRow("failed") << "finished" << int(HTTPGET_FAILED) << DownloadEvent::DownloadFailed << texts::kDownloadFailed;
        QTest::newRow("paused") << "finished" << int(HTTPGET_PAUSED) << DownloadEvent::Paused << texts::kPaused;
        QTest::newRow("try again") << "finished" << int(HTTPGET_TRY_AGAIN) << DownloadEvent::Ignored << "";
        // A result code outside the known ones is Ignored, like try-again.
        QTest::newRow("unknown result") << "finished" << 9 << DownloadEvent::Ignored << "";
    }
    void reports()
    {
        QFETCH(QString, report);
        QFETCH(int, result);
        QFETCH(DownloadEvent, event);
        QFETCH(QString, text);
        QTemporaryDir installed;
        writeFile(installed.filePath("main.ini"), kIni);
        UpdateSettings settings;
        settings.programDirectory = programDir(installed);
        SelfUpdate update(settings, kLocal, kServer);
        for (bool open : {true, false}) {
            const DownloadOutcome o = report == "starting"   ? update.starting(open)
                                      : report == "progress" ? update.progress(42, 17, open)
                                                             : update.finished(result, open);
            QCOMPARE(o.event, event);
            QCOMPARE(o.statusText, open ? text : QString());
            QVERIFY(o.messageBoxText.isEmpty());
            QVERIFY(!o.handOver);
        }
        // No report by itself writes to main.ini.
        QCOMPARE(readFile(installed.filePath("main.ini")), kIni);
    }

    // The update window closed while the package comes in, again and again: the worker stops at
    // once, reports nothing more, and what came stays as a partial file for the next run.
    void closingMidDownloadStopsTheWorker()
    {
        PackageServer host;
        QTemporaryDir installed;
        DownloadRequest request;
        request.url = QStringLiteral("http://%1/slow.zip").arg(host.host());
        request.packageFile = installed.filePath("update/1.0.0.0-1.0.0.7.zip");
        // Six rounds. Even rounds stop while the worker connects, odd rounds wait for a progress
        // report first.
        for (int round = 0; round < 6; ++round) {
            int reports = 0;
            int lastPercent = -1;
            {
                // Scoped so the worker is destroyed each round before the file checks.
                DownloadWorker worker;
                QObject::connect(&worker, &DownloadWorker::progress, &worker, [&](int percent, int) {
                    ++reports;
                    lastPercent = percent;
                });
                bool ended = false;
                QObject::connect(&worker, &DownloadWorker::finished, &worker, [&ended] { ended = true; });
                worker.start(request);
                if (round % 2)
                    QTRY_VERIFY(reports > 0);  // mid-transfer; the others stop it while it connects
                worker.stop();
                QVERIFY(!worker.running());
                const int seen = reports;
                // Runs events for 20 ms to catch any report still queued after stop.
                QTest::qWait(20);
                QCOMPARE(reports, seen);
                QVERIFY(!ended);
            }
            // slow.zip sends 4 KiB every 5 ms, about 800 KiB/s, so its 256 MiB would take over
            // five minutes and never reaches 100 here.
            QVERIFY(lastPercent < 100);
            // The package name appears only for a completed download.
            QVERIFY(!QFile::exists(request.packageFile));
        }
        // After six rounds, some bytes have come in and stay in the .part file for the next run.
        QVERIFY(QFileInfo(request.packageFile + ".part").size() > 0);
    }

private:
    SigningKey signing_;
};

QTEST_GUILESS_MAIN(TestSelfUpdate)
#include "test_self_update.moc"
