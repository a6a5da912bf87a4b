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
    if (!QFile::copy("/bin/sleep", path))
        return false;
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
        QCOMPARE(countProcessesNamed("ProbeSleeper"), 1);
        QCOMPARE(countProcessesNamed("probesleeper"), 0);  // case-sensitive

        qint64 found = 0;
        for (const ProcessInfo& p : runningProcesses())
            if (p.executablePath == copy)
                found = p.pid;
        QCOMPARE(found, child.processId());
        QVERIFY(terminateProcess(found));
        QVERIFY(child.waitForFinished(5000));
        QCOMPARE(countProcessesNamed("ProbeSleeper"), 0);
        QVERIFY(!terminateProcess(0));
    }

    void aFolderOfTheNameIsNoProgramOfIt()
    {
        // the installed folder is named like the client: its other programs are not the client
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("ProbeSleeper"));
        QProcess child;
        QVERIFY(startSleeper(dir.filePath("ProbeSleeper/other"), child));
        QCOMPARE(countProcessesNamed("ProbeSleeper"), 0);
        QCOMPARE(countProcessesNamed("other"), 1);
        child.kill();
        child.waitForFinished();
    }

    void executableDirectoryEndsWithSeparator()
    {
        const QString dir = executableDirectory();
        QVERIFY(dir.endsWith(QDir::separator()));
        QVERIFY(QFile::exists(dir + QCoreApplication::applicationName()) || QFile::exists(QCoreApplication::applicationFilePath()));
    }

    void startDetachedRunsProgram()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath("marker.sh");
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QString("#!/bin/sh\ntouch '%1'\n").arg(dir.filePath("ran")).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(startDetached(script));
        QTRY_VERIFY(QFile::exists(dir.filePath("ran")));
        QVERIFY(!startDetached(dir.filePath("missing")));
    }
};

QTEST_GUILESS_MAIN(TestProcesses)
#include "test_processes.moc"
