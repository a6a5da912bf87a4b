// The real client, signed in by its test hook against the demo service: the update road through
// the updater and back into the main window, the update window's texts and its closing, the
// missing package, and the exit question.
#include "demo_service.h"
#include "package_fixture.h"
#include "program_dir.h"
#include "selfupdate/package_builder.h"
#include "selfupdate/self_update.h"
#include "selfupdate/update_folder.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

namespace texts = selfupdate::texts;

namespace {

// Name of the folder the client downloads packages into, taken from the self-update library; the
// tests read the unpacked package below it and check that it is gone once the install is done.
const QString kUpdate = selfupdate::updateFolderName();

// Returns the text after the first "key=" in main.ini, or "<missing>" so a QCOMPARE can tell a
// missing key from an empty value. Sections are not looked at, so a key of that name in any
// section matches.
QString iniValue(const ProgramDir& dir, const QString& key)
{
    for (const QString& line : QString::fromUtf8(dir.readFile("main.ini")).split('\n')) {
        // Matching on key plus '=' keeps "version" from matching a line such as "versionX=…";
        // "server_version=" does not start with "version" either.
        if (line.trimmed().startsWith(key + '='))
            return line.trimmed().mid(key.size() + 1);
    }
    return QStringLiteral("<missing>");
}

// Processes whose program lies in the directory: the restarted client and the updater run
// detached from the test.
int runningFrom(const ProgramDir& dir)
{
    // Reads /proc, so it only counts processes on Linux; entries whose exe link cannot be read
    // give an empty target and are skipped.
    int count = 0;
    // Exe links point to resolved paths, so the directory is made canonical as well. The trailing
    // '/' keeps a sibling folder with the same name prefix from being counted.
    const QString root = QDir(dir.path()).canonicalPath() + '/';
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString exe = QFileInfo("/proc/" + pid + "/exe").symLinkTarget();
        if (!exe.isEmpty() && exe.startsWith(root))
            ++count;
    }
    return count;
}

// Collects every value for the key in the order written, so a report that several runs append to
// yields one entry per run. A key with no matching line gives an empty list. Unlike iniValue,
// lines are not trimmed.
QStringList reportValues(const ProgramDir& dir, const QString& key)
{
    QStringList values;
    for (const QString& line : QString::fromUtf8(dir.readFile("main-report")).split('\n')) {
        if (line.startsWith(key + '='))
            values << line.mid(key.size() + 1);
    }
    return values;
}

}  // namespace

// Each test function builds its own demo service through prepare; assigning service_ there
// destroys the previous one.
class TestMainWindowE2E : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoService> service_;

    // A service that announces the server version, and an installation of the given version.
    void prepare(ProgramDir& dir, const QString& installed, const QString& announced)
    {
        service_ = std::make_unique<DemoService>();
        // The demo service starts with its sample data and announces the given version as the
        // server's.
        QVERIFY2(service_->start({}, {"--sample", "--server-version", announced}), qPrintable(service_->error()));
        // Both programs are installed because the client starts the updater from the same
        // directory.
        QVERIFY(dir.installProgram("Pondmere"));
        QVERIFY(dir.installProgram("update"));
        dir.installSkin();
        QVERIFY(service_->writeServerIni(dir.path()));
        // The ini sets only the installed version and auto_get_msg. can_update is absent until the
        // client writes it, which is why tests without a finished download expect "<missing>".
        QVERIFY(dir.writeFile("main.ini", "[Login]\r\nversion=" + installed.toUtf8() + "\r\nauto_get_msg=1\r\n"));
        QVERIFY(dir.writeFile("readme.txt", "installed readme"));
        // Set in this process's environment so the client and updater started later by dir.run
        // inherit the report paths.
        qputenv("PONDMERE_TEST_MAIN_REPORT", dir.file("main-report").toUtf8());
        qputenv("PONDMERE_TEST_UPDATE_REPORT", dir.file("update-report").toUtf8());
    }

    void publish(const QString& installed, const QString& announced)
    {
        // The source folder is removed when publish returns, after buildPackage has written the
        // zip.
        QTemporaryDir source;
        writeFile(source.filePath("readme.txt"), "readme of " + announced.toUtf8());
        writeFile(source.filePath("notes/new.txt"), "a new file");
        const QString remote = service_->dataDir() + QStringLiteral("/Master/%1/%2-%1.zip").arg(announced, installed);
        // The version folder has to exist before the zip can be written into it.
        QDir().mkpath(QFileInfo(remote).absolutePath());
        QVERIFY(selfupdate::buildPackage(source.path(), selfupdate::packageFolderName(installed, announced), remote));
    }

    // The updater and the client it restarts have run to their end.
    void waitForRestart(const ProgramDir& dir, const QString& version)
    {
        // Up to 90 s for the restarted client to report the new version, then up to 30 s until
        // nothing runs from the directory. Only after that can the files be checked without racing
        // the updater.
        QTRY_VERIFY_WITH_TIMEOUT(reportValues(dir, "version").contains(version), 90000);
        QTRY_COMPARE_WITH_TIMEOUT(runningFrom(dir), 0, 30000);
    }

    // After an install, the package files are in place, the ini carries the new version with
    // can_update reset to 0, and the update folder is removed.
    void checkInstalled(const ProgramDir& dir, const QString& version)
    {
        QCOMPARE(dir.readFile("readme.txt"), "readme of " + version.toUtf8());
        QCOMPARE(dir.readFile("notes/new.txt"), QByteArray("a new file"));
        QCOMPARE(iniValue(dir, "version"), version);
        QCOMPARE(iniValue(dir, "can_update"), QStringLiteral("0"));
        QVERIFY(!QFile::exists(dir.file(kUpdate)));
    }

private slots:
    void initTestCase()
    {
        // Signs in once for the whole run through the client's test hook.
        SignInAsSamplePrincipal();
    }

    void init()
    {
        // Clears the switches a previous test function may have set. The report paths need no
        // reset because prepare sets them again.
        for (const char* name : {"PONDMERE_TEST_MAIN", "PONDMERE_TEST_MAIN_SHOT", "PONDMERE_TEST_UPDATE_CLOSE_AFTER_MS",
                                 "PONDMERE_MESSAGE_ANSWER"})
            qunsetenv(name);
    }

    void minorUpdateIsInstalledAtTheNextStart()
    {
        ProgramDir dir;
        prepare(dir, "1.0.0.0", "1.0.0.1");
        publish("1.0.0.0", "1.0.0.1");
        qputenv("PONDMERE_TEST_MAIN_SHOT", dir.file("main.png").toUtf8());

        // first run: the main window opens while the package comes in silently
        QCOMPARE(dir.run("Pondmere"), 0);
        QCOMPARE(reportValues(dir, "version"), QStringList{"1.0.0.0"});
        QCOMPARE(reportValues(dir, "garden"), QStringList{"青禾实验幼儿园"});
        QCOMPARE(reportValues(dir, "page"), QStringList{"statistics"});
        QCOMPARE(reportValues(dir, "buttons"), QStringList{"1007,1008,1009"});
        // The updater did not run on the first start, so its report stays empty.
        QCOMPARE(dir.readFile("update-report"), QByteArray());
        QCOMPARE(QImage(dir.file("main.png")).size(), QSize(800, 530));
        // The client records that an update is ready and which version the server announced.
        QCOMPARE(iniValue(dir, "can_update"), QStringLiteral("1"));
        QCOMPARE(iniValue(dir, "server_version"), QStringLiteral("1.0.0.1"));
        // The package is already unpacked into the update folder, while the installed readme is
        // left unchanged until the next start.
        QCOMPARE(dir.readFile(kUpdate + "/1.0.0.0-1.0.0.1/readme.txt"), QByteArray("readme of 1.0.0.1"));
        QCOMPARE(dir.readFile("readme.txt"), QByteArray("installed readme"));

        // second run: start-up hands over to the updater, which restarts the client; the updater
        // may stop this run before it has ended by itself, so its exit code says nothing
        dir.run("Pondmere");
        waitForRestart(dir, "1.0.0.1");
        checkInstalled(dir, "1.0.0.1");
        // The report keeps both runs: the first client's line, then the line from the client the
        // updater restarted.
        QCOMPARE(reportValues(dir, "version"), (QStringList{"1.0.0.0", "1.0.0.1"}));
        QVERIFY(dir.messages().isEmpty());
    }

    void majorUpdateShowsProgressAndRestarts()
    {
        ProgramDir dir;
        prepare(dir, "1.0.0.0", "2.0.0.0");
        publish("1.0.0.0", "2.0.0.0");
        QCOMPARE(dir.run("Pondmere"), 0);
        // the main window of the first run never opened
        QVERIFY(reportValues(dir, "version").isEmpty());
        // Empty lines are skipped, so the last entry is the final text the update window showed.
        const QStringList shown = QString::fromUtf8(dir.readFile("update-report")).split('\n', Qt::SkipEmptyParts);
        // At least three texts: connecting, one or more progress lines, and ready.
        QVERIFY2(shown.size() >= 3, qPrintable(shown.join(" | ")));
        QCOMPARE(shown.first(), texts::kConnecting);
        QCOMPARE(shown.last(), texts::kReady);
        // Every text between the first and the last must be a progress line with a percentage and
        // a kb/s rate.
        for (const QString& text : shown.mid(1, shown.size() - 2))
            QVERIFY2(QRegularExpression("^进度\\d+%,速度\\d+ kb/s$").match(text).hasMatch(), qPrintable(text));

        waitForRestart(dir, "2.0.0.0");
        checkInstalled(dir, "2.0.0.0");
        // Only the new version appears, because the first run never reached the main window.
        QCOMPARE(reportValues(dir, "version"), QStringList{"2.0.0.0"});
        QVERIFY(dir.messages().isEmpty());
    }

    void closingTheUpdateWindowEndsTheProgram()
    {
        ProgramDir dir;
        prepare(dir, "1.0.0.0", "2.0.0.0");
        publish("1.0.0.0", "2.0.0.0");
        // The 30 s download delay keeps the update window on its connecting text when it is
        // closed.
        QVERIFY(service_->setFault("download", "delay", 30000));
        qputenv("PONDMERE_TEST_UPDATE_CLOSE_AFTER_MS", "500");
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(dir.run("Pondmere"), 0);
        // Finishing well under the 30 s delay shows that closing the window ended the program
        // instead of waiting for the download.
        QVERIFY(clock.elapsed() < 25000);
        QVERIFY(dir.messages().isEmpty());  // no exit question
        QVERIFY(reportValues(dir, "version").isEmpty());
        // Only the connecting text was ever shown. Nothing was installed and can_update was never
        // written.
        QCOMPARE(dir.readFile("update-report"), texts::kConnecting.toUtf8() + '\n');
        QCOMPARE(iniValue(dir, "can_update"), QStringLiteral("<missing>"));
        QCOMPARE(dir.readFile("readme.txt"), QByteArray("installed readme"));
    }

    void missingPackage_data()
    {
        QTest::addColumn<QString>("announced");
        // No package is published in either row, so the client finds none for the announced
        // version.
        QTest::newRow("minor: a message box") << "1.0.1.0";
        QTest::newRow("major: the update window's text") << "1.1.0.0";
    }
    void missingPackage()
    {
        QFETCH(QString, announced);
        const bool major = announced == "1.1.0.0";
        ProgramDir dir;
        prepare(dir, "1.0.0.0", announced);
        QCOMPARE(dir.run("Pondmere"), 0);
        if (major) {
            QVERIFY(dir.messages().isEmpty());
            QVERIFY(dir.readFile("update-report").endsWith(texts::kNotFound.toUtf8() + '\n'));
            QVERIFY(reportValues(dir, "version").isEmpty());
        } else {
            // Recorded boxes are "title\ttext". The doubled backslashes match a text that holds
            // backslash-r backslash-n as plain characters.
            QCOMPARE(dir.messages(), QStringList{"升级程序\t更新文件不存在...可能当前版本过低，请下载安装最新版本!!\\r\\n"});
            // After the box, the minor case still opens the main window at the installed version.
            QCOMPARE(reportValues(dir, "version"), QStringList{"1.0.0.0"});
        }
        QCOMPARE(iniValue(dir, "can_update"), QStringLiteral("<missing>"));
        // No file is left in the update folder. A folder that does not exist also lists as empty.
        QCOMPARE(QDir(dir.file(kUpdate)).entryList(QDir::Files), QStringList());
    }

    void closeButtonAsksBeforeTheEnd_data()
    {
        QTest::addColumn<QString>("announced");
        // With the announced version equal to the installed one there is no update, even though a
        // package is still published.
        QTest::newRow("no update") << "1.0.0.0";
        QTest::newRow("minor download still running") << "1.0.0.1";
    }
    void closeButtonAsksBeforeTheEnd()
    {
        QFETCH(QString, announced);
        ProgramDir dir;
        prepare(dir, "1.0.0.0", announced);
        publish("1.0.0.0", announced);
        // The delay keeps the minor download running when the main window is closed.
        QVERIFY(service_->setFault("download", "delay", 30000));
        QElapsedTimer clock;
        clock.start();
        qputenv("PONDMERE_TEST_MAIN", "close");
        // The client's message box answers yes by itself, so the exit question ends the run.
        qputenv("PONDMERE_MESSAGE_ANSWER", "yes");
        QCOMPARE(dir.run("Pondmere"), 0);
        QVERIFY(clock.elapsed() < 25000);
        // The exit question was asked exactly once, whether or not a download was still running.
        QCOMPARE(dir.messages(), QStringList{"Lumaqi-园长端\t真的要退出吗？"});
        QCOMPARE(reportValues(dir, "title"), QStringList{"Lumaqi-园长端"});
        QCOMPARE(iniValue(dir, "can_update"), QStringLiteral("<missing>"));
        // The temp folder that start-up prepares is still there after the exit.
        QVERIFY(QFileInfo(dir.file("temp")).isDir());
    }
};

QTEST_MAIN(TestMainWindowE2E)
#include "test_main_window_e2e.moc"
