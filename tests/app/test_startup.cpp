// Starts the real client in fresh program directories.
#include "program_dir.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

// Start-up ends in the login window, which the test hook closes at once and reports.
bool loginWindowOpened(const ProgramDir& dir)
{
    // True only when the report in the program directory begins with the opened marker and a
    // newline.
    return dir.readFile(QStringLiteral("login-report")).startsWith("[opened]\n");
}

QString sqlite(const QString& db, const QString& sql)
{
    QProcess p;
    // Runs the sqlite3 command-line tool with one statement and returns its trimmed standard
    // output. If the tool is missing or the statement fails, the output is empty and the
    // comparisons fail.
    p.start(QStringLiteral("sqlite3"), {db, sql});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A stand-in updater that leaves a mark where it ran.
void installUpdateStandIn(ProgramDir& dir)
{
    // The mark's absolute path is written into the script when it is installed, so it lands in
    // this program directory whatever the working directory.
    QVERIFY(dir.writeFile(QStringLiteral("update"), QStringLiteral("#!/bin/sh\ntouch '%1'\n")
                                                        .arg(dir.file(QStringLiteral("update-ran"))).toUtf8()));
    // Owner-only execute permission is enough for the client to start the script.
    QFile::setPermissions(dir.file(QStringLiteral("update")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Set once for all tests, so every run's login window is cancelled by the test hook.
        qputenv("PONDMERE_TEST_LOGIN", "cancel");
    }
    void init()
    {
        // each test's program directory gets its own report; the hook appends to this name there
        qputenv("PONDMERE_TEST_LOGIN_REPORT", "login-report");
    }

    void firstStartCreatesDatabase()
    {
        ProgramDir dir;
        QVERIFY(dir.installProgram(QStringLiteral("Pondmere")));
        QCOMPARE(dir.run(QStringLiteral("Pondmere")), 0);
        const QString config = dir.file(QStringLiteral("config"));
        QVERIFY(QFile::exists(config));
        // A new database must be UTF-16le with 8 tables.
        QCOMPARE(sqlite(config, "PRAGMA encoding;"), QString("UTF-16le"));
        QCOMPARE(sqlite(config, "select count(*) from sqlite_master where type='table';"), QString("8"));
        // the thirteen of a new file, plus the message-id index the upgrade adds
        QCOMPARE(sqlite(config, "select count(*) from sqlite_master where type='index' and sql is not null;"), QString("14"));
        QCOMPARE(sqlite(config, "select count(*) from sqlite_master where name='MsgInfo_msgid_index';"), QString("1"));
        // The proxy and extra columns must hold empty text rather than NULL, because SQLite's ||
        // with a NULL gives NULL. Then the row reads "0,0,0," instead of an empty line.
        QCOMPARE(sqlite(config, "select UseProxy||','||Auto||','||LastLoginUserId||','||ProxyAdd||ProxyPort||ProxyUser||ProxyPassword||E1||E2 from Login;"),
                 QString("0,0,0,"));
        // "where 0" returns no rows but still fails if UserInfo is missing, which would leave
        // standard output empty.
        QCOMPARE(sqlite(config, "select count(*) from UserInfo where 0;"), QString("0"));
        QVERIFY(dir.messages().isEmpty());
        QVERIFY(loginWindowOpened(dir));
    }

    void secondCopyIsRefused()
    {
        // Another client is running: any process whose executable path names the client counts.
        ProgramDir other;
        // A copy of sleep under the client's file name runs for 60 seconds as the other client.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), other.file(QStringLiteral("Pondmere"))));
        QProcess running;
        running.start(other.file(QStringLiteral("Pondmere")), {QStringLiteral("60")});
        QVERIFY(running.waitForStarted());

        ProgramDir dir;
        QVERIFY(dir.installProgram(QStringLiteral("Pondmere")));
        const QByteArray ini("[Login]\r\nversion=1.0.0.0\r\n");
        QVERIFY(dir.writeFile(QStringLiteral("main.ini"), ini));
        const int code = dir.run(QStringLiteral("Pondmere"));
        // The process is killed before the comparisons, so a failing check does not leave it
        // running.
        running.kill();
        running.waitForFinished();

        // A refused start still exits 0. It shows one message, creates no database and leaves the
        // CRLF main.ini byte for byte.
        QCOMPARE(code, 0);
        QCOMPARE(dir.messages(), QStringList{QStringLiteral("Lumaqi-园长端\t请先关闭已打开的Lumaqi-园长端")});
        QVERIFY(!QFile::exists(dir.file(QStringLiteral("config"))));
        QCOMPARE(dir.readFile(QStringLiteral("main.ini")), ini);
    }

    // Only can_update=1 starts the updater. 0, an absent key, a non-numeric value and a missing
    // main.ini all go on to the login window.
    void pendingUpdateHandsOver_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("updates");
        QTest::newRow("can_update=1") << QByteArray("[Login]\ncan_update=1\n") << true;
        QTest::newRow("can_update=0") << QByteArray("[Login]\ncan_update=0\n") << false;
        QTest::newRow("absent") << QByteArray("[Login]\nversion=1.0\n") << false;
        QTest::newRow("non-numeric") << QByteArray("[Login]\ncan_update=yes\n") << false;
        QTest::newRow("no main.ini") << QByteArray() << false;
    }
    void pendingUpdateHandsOver()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, updates);
        ProgramDir dir;
        QVERIFY(dir.installProgram(QStringLiteral("Pondmere")));
        installUpdateStandIn(dir);
        if (!ini.isEmpty())
            QVERIFY(dir.writeFile(QStringLiteral("main.ini"), ini));
        QCOMPARE(dir.run(QStringLiteral("Pondmere")), 0);
        if (updates) {
            // Polls for up to QTRY's default timeout, because the updater can leave its mark after
            // the client has returned.
            QTRY_VERIFY(QFile::exists(dir.file(QStringLiteral("update-ran"))));
            QVERIFY(dir.messages().isEmpty());
        } else {
            // Gives a started updater time to leave its mark before its absence is checked.
            QTest::qWait(300);
            QVERIFY(!QFile::exists(dir.file(QStringLiteral("update-ran"))));
            QVERIFY(dir.messages().isEmpty());
            QVERIFY(loginWindowOpened(dir));
        }
    }

    void damagedDatabaseEndsCleanly()
    {
        ProgramDir dir;
        QVERIFY(dir.installProgram(QStringLiteral("Pondmere")));
        // 4096 bytes of 'x' are not a SQLite database.
        const QByteArray garbage(4096, 'x');
        QVERIFY(dir.writeFile(QStringLiteral("config"), garbage));
        QCOMPARE(dir.run(QStringLiteral("Pondmere")), 0);
        QCOMPARE(dir.messages().value(0), QStringLiteral("Lumaqi-园长端\t更新数据库字段失败"));
        QCOMPARE(dir.readFile(QStringLiteral("config")), garbage);  // nothing overwritten
    }

    void lockedDatabaseIsWaitedFor()
    {
        ProgramDir dir;
        QVERIFY(dir.installProgram(QStringLiteral("Pondmere")));
        // The first run creates the database that the second run will find locked.
        QCOMPARE(dir.run(QStringLiteral("Pondmere")), 0);
        // Another connection holds an exclusive lock for two seconds; start-up waits and goes on.
        QProcess holder;
        holder.start(QStringLiteral("sqlite3"), {dir.file(QStringLiteral("config"))});
        QVERIFY(holder.waitForStarted());
        // The holder takes an exclusive lock with a pending write, keeps it through a two-second
        // shell sleep, then commits and quits.
        holder.write("BEGIN EXCLUSIVE; CREATE TABLE held(x);\n.timeout 1\n.shell sleep 2\nCOMMIT;\n.quit\n");
        holder.closeWriteChannel();
        // Gives the holder time to take its lock before the client starts.
        QTest::qWait(300);
        // Removes the first run's messages, so the check below covers only the run against the
        // locked database.
        QFile::remove(dir.file(QStringLiteral("messages.log")));
        QCOMPARE(dir.run(QStringLiteral("Pondmere")), 0);
        QVERIFY(holder.waitForFinished());
        QVERIFY(dir.messages().isEmpty());
        QVERIFY(loginWindowOpened(dir));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
