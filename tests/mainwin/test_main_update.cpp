// The main window's update check against the demo service's update host: a minor update
// downloads silently, a major one shows the update window with its progress and hands over;
// every way a download can end, with its texts.
#include "main_window_fixture.h"
#include "main_window_parts.h"
#include "demo_service.h"
#include "package_fixture.h"
#include "selfupdate/package_builder.h"
#include "selfupdate/self_update.h"
#include "selfupdate/update_folder.h"
#include "ui/main/pondmere_dlg.h"
#include "update_window_watcher.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace texts = selfupdate::texts;

namespace {

// The checks join this folder name with "<local>-<server>" to find the unpacked package and its
// zip.
const QString kUpdate = selfupdate::updateFolderName();

// Publishes the package for local → server on the service's update host.
void publish(const DemoService& service, const QString& local, const QString& server, const QString& kind)
{
    const QString remote = service.dataDir() + QStringLiteral("/Master/%1/%2-%1.zip").arg(server, local);
    QDir().mkpath(QFileInfo(remote).absolutePath());
    QFile::remove(remote);
    if (kind.isEmpty())
        return;
    if (kind == "garbage") {
        writeFile(remote, "this is no database");
        return;
    }
    QTemporaryDir source;
    writeFile(source.filePath("skin/bk.png"), "new background");
    QByteArray bulk(600000, '\0');
    // Seed 7 makes the bulk the same in every run. The random bytes fill all 600000 bytes as
    // 150000 quint32 values and keep the package from compressing to a few bytes.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bulk.data()), bulk.size() / 4);
    writeFile(source.filePath("bulk.bin"), bulk);
    // The package's folder name lets the unpacked files land under <update>/<local>-<server>/,
    // where the checks read skin/bk.png.
    QVERIFY(selfupdate::buildPackage(source.path(), selfupdate::packageFolderName(local, server), remote));
}

}  // namespace

// Every slot builds its own fixture and main dialog against one demo service started in
// initTestCase. UpdateWindowWatcher reports how often the update window showed and the texts it
// displayed.
class TestMainUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(service_.start(), qPrintable(service_.error())); }

    void majorUpdate_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("lastText");
        QTest::newRow("downloaded and handed over") << "package" << texts::kReady;
        QTest::newRow("not on the server") << "" << texts::kNotFound;
        QTest::newRow("damaged package") << "garbage" << texts::kUnpackFailed;
        QTest::newRow("no update host") << "down" << texts::kDownloadFailed;
    }
    void majorUpdate()
    {
        QFETCH(QString, served);
        QFETCH(QString, lastText);
        MainWindowFixture fixture(QStringLiteral("1.9.9.9"));
        fixture.data.ServerVersion = QStringLiteral("2.0.0.0");
        fixture.data.UpdateHost = served == "down" ? QStringLiteral("127.0.0.1:1") : service_.host();
        publish(service_, "1.9.9.9", "2.0.0.0", served);
        // the connecting text stays long enough to be seen
        QVERIFY(service_.setFault("download", "none", 300, 1));
        const bool handsOver = served == "package";
        UpdateWindowWatcher watcher(handsOver ? QString() : lastText);

        CPondmereDlg dlg(fixture.session());
        QCOMPARE(dlg.OnInitDialog(), CPondmereDlg::InitResult::EndProcess);
        QVERIFY(service_.clearFaults());

        QCOMPARE(watcher.shown, 1);
        QVERIFY(!main_window_parts::updateWindow(dlg));
        QVERIFY(!watcher.texts.isEmpty());
        QCOMPARE(watcher.texts.first(), texts::kConnecting);
        QCOMPARE(watcher.texts.last(), lastText);
        // in the painted frame, in the middle of the screen
        QVERIFY(watcher.skinned);
        QVERIFY2(watcher.offCentre.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(watcher.offCentre.x()).arg(watcher.offCentre.y())));
        if (!handsOver)
            QVERIFY(!watcher.busyAtEnd);
        // Every text between the first and the last must be a progress line. A handed-over package
        // must include one at 100%.
        const QStringList between = watcher.texts.mid(1, watcher.texts.size() - 2);
        for (const QString& text : between)
            QVERIFY2(QRegularExpression("^进度\\d+%,速度\\d+ kb/s$").match(text).hasMatch(), qPrintable(text));
        if (handsOver) {
            QVERIFY(!between.filter(QRegularExpression("^进度100%,")).isEmpty());
            // Handing over writes can_update=1 and server_version to main.ini and unpacks the
            // package. Every other outcome leaves both keys missing and no zip behind.
            QCOMPARE(fixture.iniValue("can_update"), QStringLiteral("1"));
            QCOMPARE(fixture.iniValue("server_version"), QStringLiteral("2.0.0.0"));
            QCOMPARE(fixture.dir.readFile(kUpdate + "/1.9.9.9-2.0.0.0/skin/bk.png"), QByteArray("new background"));
        } else {
            QCOMPARE(fixture.iniValue("can_update"), QStringLiteral("<missing>"));
            QCOMPARE(fixture.iniValue("server_version"), QStringLiteral("<missing>"));
            QVERIFY(!QFile::exists(fixture.dir.file(kUpdate + "/1.9.9.9-2.0.0.0.zip")));
        }
        QVERIFY(fixture.boxes.isEmpty());  // neither the exit question nor any other box
        // the window was never built on: no pages, no status line
        QVERIFY(!main_window_parts::page(dlg, CPondmereDlg::StatisticsPage));
        QVERIFY(!main_window_parts::statusLine(dlg));
    }

    void minorUpdate_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("served");
        QTest::newRow("last field") << "1.2.3.4" << "1.2.3.5" << "package";
        QTest::newRow("fields compared pairwise") << "1.1.0.0" << "1.0.5.0" << "package";
        QTest::newRow("not on the server") << "1.0.0.0" << "1.0.1.0" << "";
    }
    // A minor update leaves OnInitDialog at Continue, and the window is built and shown. The
    // download runs without the update window. Success changes can_update and server_version while
    // version keeps the local value; a missing package shows one box instead.
    void minorUpdate()
    {
        QFETCH(QString, local);
        QFETCH(QString, server);
        QFETCH(QString, served);
        MainWindowFixture fixture(local);
        fixture.data.ServerVersion = server;
        fixture.data.UpdateHost = service_.host();
        publish(service_, local, server, served);
        UpdateWindowWatcher watcher;

        CPondmereDlg dlg(fixture.session());
        QCOMPARE(dlg.OnInitDialog(), CPondmereDlg::InitResult::Continue);
        dlg.show();
        QVERIFY(main_window_parts::page(dlg, CPondmereDlg::StatisticsPage));
        if (served.isEmpty()) {
            // The download finishes after the window is up, so the check retries for up to 20
            // seconds.
            QTRY_COMPARE_WITH_TIMEOUT(fixture.boxes, QStringList{texts::kNotFoundCaption + '|' + texts::kNotFoundBox}, 20000);
            QCOMPARE(fixture.iniValue("can_update"), QStringLiteral("<missing>"));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(fixture.iniValue("can_update"), QStringLiteral("1"), 20000);
            QCOMPARE(fixture.iniValue("server_version"), server);
            QCOMPARE(fixture.iniValue("version"), local);
            QCOMPARE(fixture.dir.readFile(kUpdate + "/" + local + "-" + server + "/skin/bk.png"),
                     QByteArray("new background"));
            QVERIFY(fixture.boxes.isEmpty());
        }
        QCOMPARE(watcher.shown, 0);
        QVERIFY(dlg.isVisible());
    }

    // The update window closed while the package is on its way, again and again: each close ends
    // the run at once, and the download stops with the window, leaving nothing installed.
    void closingTheUpdateWindowMidDownload()
    {
        // Each round builds a fresh fixture and dialog. The 3-second delay keeps the download
        // pending when the dialog's scope ends, so destroying the dialog must end it. Afterwards
        // neither can_update, the unpacked folder nor the zip may exist.
        for (int round = 0; round < 5; ++round) {
            MainWindowFixture fixture(QStringLiteral("1.9.9.9"));
            fixture.data.ServerVersion = QStringLiteral("2.0.0.0");
            fixture.data.UpdateHost = service_.host();
            publish(service_, "1.9.9.9", "2.0.0.0", "package");
            // the host holds its answer back for longer than the window stays
            QVERIFY(service_.setFault("download", "delay", 3000, 1));
            UpdateWindowWatcher watcher(texts::kConnecting);
            {
                CPondmereDlg dlg(fixture.session());
                QCOMPARE(dlg.OnInitDialog(), CPondmereDlg::InitResult::EndProcess);
                QCOMPARE(watcher.shown, 1);
                QVERIFY(dlg.downloadRunning());
            }
            QVERIFY(service_.clearFaults());
            QCOMPARE(fixture.iniValue("can_update"), QStringLiteral("<missing>"));
            QVERIFY(!QFile::exists(fixture.dir.file(kUpdate + "/1.9.9.9-2.0.0.0")));
            QVERIFY(!QFile::exists(fixture.dir.file(kUpdate + "/1.9.9.9-2.0.0.0.zip")));
        }
    }

    void noUpdate_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("server");
        QTest::newRow("same version") << "1.2.3.4" << "1.2.3.4";
        QTest::newRow("server behind") << "1.2.3.4" << "1.2.3.3";
        QTest::newRow("server unknown") << "1.2.3.4" << "";
    }
    // A package is published for each pair, yet with the same version, an older server or an empty
    // server version nothing happens. OnInitDialog continues, no update window shows within 300
    // ms, no update folder is made, and can_update stays missing.
    void noUpdate()
    {
        QFETCH(QString, local);
        QFETCH(QString, server);
        MainWindowFixture fixture(local);
        fixture.data.ServerVersion = server;
        fixture.data.UpdateHost = service_.host();
        publish(service_, local, server, "package");
        UpdateWindowWatcher watcher;
        CPondmereDlg dlg(fixture.session());
        QCOMPARE(dlg.OnInitDialog(), CPondmereDlg::InitResult::Continue);
        QTest::qWait(300);
        QCOMPARE(watcher.shown, 0);
        QVERIFY(!QFile::exists(fixture.dir.file(kUpdate)));
        QCOMPARE(fixture.iniValue("can_update"), QStringLiteral("<missing>"));
    }

private:
    // Started once in initTestCase and shared by every slot; faults set within a slot are cleared
    // before it ends.
    DemoService service_;
};

QTEST_MAIN(TestMainUpdate)
#include "test_main_update.moc"
