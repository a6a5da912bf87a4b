/*
 * Checks the platform process helpers by copying /bin/sleep under a chosen file name and running
 * it, so that countProcessesNamed, runningProcesses and terminateProcess can be seen to find and
 * end exactly that process. A data table checks isExecutableNamed on sample paths, with rows that
 * differ between Windows and other systems. executableDirectory and startDetached get their own
 * checks.
 */
#include "platform/processes.h"
#include "platform/shell.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {
// Starts a copy of sleep under that path.
bool startSleeper(const QString& path, QProcess& child)
{
    // QFile::copy fails when the target already exists, so each test uses a fresh temporary
    // directory. The copy gives the child an executable path and file name that no other running
    // process shares.
    if (!QFile::copy("/bin/sleep", path))
        return false;
    // Thirty seconds outlives each test, which ends the child itself.
    child.start(path, {"30"});
    return child.waitForStarted();
}
}  // namespace

class TestProcesses : public QObject {
    Q_OBJECT
private slots:
    void findsAndTerminatesByExecutablePath()
    {
        QTemporaryDir dir;
        const QString copy = dir.filePath("ProbeSleeper");
        QProcess child;
        QVERIFY(startSleeper(copy, child));
        // Only the exact file name with its case matches: the lowercase name and the shorter
        // prefix both count zero.
        QCOMPARE(countProcessesNamed("ProbeSleeper"), 1);
        QCOMPARE(countProcessesNamed("probesleeper"), 0);  // case-sensitive
        QCOMPARE(countProcessesNamed("ProbeSleep"), 0);    // the whole file name

        // If no process reports the copy's path, found stays 0 and the comparison with the child's
        // pid fails.
        qint64 found = 0;
        for (const ProcessInfo& p : runningProcesses())
            if (p.executablePath == copy)
                found = p.pid;
        QCOMPARE(found, child.processId());
        QVERIFY(terminateProcess(found));
        QVERIFY(child.waitForFinished(5000));
        QCOMPARE(countProcessesNamed("ProbeSleeper"), 0);
        // Pid 0 must be refused rather than signalled.
        QVERIFY(!terminateProcess(0));
    }

    // A folder named like the program, holding other programs, does not count.
    void otherProgramsInAFolderOfTheNameDoNotCount()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("ProbeSleeper"));
        QProcess child;
        // The name appears only as a folder in the path, while the program's own file name is
        // ProbeUpdate.
        QVERIFY(startSleeper(dir.filePath("ProbeSleeper/ProbeUpdate"), child));
        QCOMPARE(countProcessesNamed("ProbeSleeper"), 0);
        QCOMPARE(countProcessesNamed("ProbeUpdate"), 1);
        // The child is killed here, so its sleep does not hold up the next test.
        child.kill();
        QVERIFY(child.waitForFinished(5000));
    }

    void executableFileNameComparedExactly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("named");
        // Only the final path component is compared. It must equal the name in full, so a longer
        // name or one that merely contains it does not match.
        QTest::newRow("the program") << "/opt/lumaqi/Pondmere" << "Pondmere" << true;
        QTest::newRow("its folder's name") << "/opt/Pondmere/update" << "Pondmere" << false;
        QTest::newRow("a longer name") << "/opt/lumaqi/pondmere-service" << "pondmere" << false;
        QTest::newRow("a name inside") << "/opt/lumaqi/PondmereHelper" << "Pondmere" << false;
        QTest::newRow("no path") << "" << "Pondmere" << false;
#if defined(Q_OS_WIN)
        // On Windows the comparison ignores case.
        QTest::newRow("windows case") << "C:\\Program Files\\Lumaqi\\PONDMERE.EXE" << "Pondmere.exe" << true;
        QTest::newRow("windows folder") << "C:\\Pondmere.exe\\update.exe" << "Pondmere.exe" << false;
#else
        QTest::newRow("case counts") << "/opt/lumaqi/pondmere" << "Pondmere" << false;
        // The " (deleted)" suffix that Linux adds to the link of an executable replaced on disk
        // still counts as the same name.
        QTest::newRow("replaced while running") << "/opt/lumaqi/Pondmere (deleted)" << "Pondmere" << true;
#endif
    }
    void executableFileNameComparedExactly()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(bool, named);
        QCOMPARE(isExecutableNamed(path, name), named);
    }

    void executableDirectoryEndsWithSeparator()
    {
        const QString dir = executableDirectory();
        QVERIFY(dir.endsWith(QDir::separator()));
        // Either the directory joined with the application name exists, or the application's own
        // file path does.
        QVERIFY(QFile::exists(dir + QCoreApplication::applicationName()) || QFile::exists(QCoreApplication::applicationFilePath()));
    }

    void startDetachedRunsProgram()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath("marker.sh");
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script touches "ran" beside itself, so that file appearing is the proof that it ran.
        f.write(QString("#!/bin/sh\ntouch '%1'\n").arg(dir.filePath("ran")).toUtf8());
        f.close();
        // Without owner execute permission the script could not be started as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(startDetached(script));
        // The detached process runs on its own schedule, so this polls until the file appears.
        QTRY_VERIFY(QFile::exists(dir.filePath("ran")));
        // A path with no file behind it must make startDetached return false.
        QVERIFY(!startDetached(dir.filePath("missing")));
    }
};

QTEST_GUILESS_MAIN(TestProcesses)
#include "test_processes.moc"
