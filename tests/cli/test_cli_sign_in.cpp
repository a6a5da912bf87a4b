// How the companion takes the password (standard input, never visible in the process list; the
// --password option with its warning) and the web-service namespace server.ini names.
#include "cli_runner.h"
#include "demo_service.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The second demo service uses this namespace instead of the default one.
const QString kNamespace = QStringLiteral("http://pondmere.example/service/");
const QByteArray kPassword = "qh123456";

// Writes server.ini with CRLF lines under a [Server] header. If the file cannot be opened, no
// server.ini is written. The directory is removed with the object.
struct Installation {
    QTemporaryDir dir;
    explicit Installation(const QByteArray& serverIni)
    {
        QFile ini(dir.filePath("server.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Server]\r\n" + serverIni);
    }
};

QByteArray commandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    // Linux keeps a process's arguments NUL-separated in /proc. They are joined with spaces here,
    // and the result is empty once the process or the file is gone.
    return file.open(QIODevice::ReadOnly) ? file.readAll().replace('\0', ' ') : QByteArray();
}

}  // namespace

class CliSignInTest : public QObject {
    Q_OBJECT

    DemoService service_;
    // Signing in against this service only works with a namespace setting that matches it.
    DemoService otherNamespace_;

    // One CRLF server.ini line pointing at the given service.
    QByteArray hostLine(const DemoService& service) const { return "service_host=" + service.host().toUtf8() + "\r\n"; }

private slots:
    void initTestCase()
    {
        // Small sample data: one class, one child and no messages.
        const QStringList sample{"--sample", "--sample-classes", "1", "--sample-children", "1", "--sample-messages", "0"};
        QVERIFY2(service_.start({}, sample), qPrintable(service_.error()));
        QVERIFY2(otherNamespace_.start({}, sample + QStringList{"--service-namespace", kNamespace}),
                 qPrintable(otherNamespace_.error()));
    }

    void passwordFromStandardInputIsNotInTheProcessList()
    {
        Installation install(hostLine(service_));
        QProcess cli;
        cli.start(qEnvironmentVariable("PONDMERE_BIN") + "/pondmere-cli",
                  {"login", "--user", "qinghe", "--password-stdin", "--forget", "--dir", install.dir.path()});
        QVERIFY(cli.waitForStarted());
        // the companion waits for its password now: what every user of the machine can see
        QTRY_VERIFY(commandLineOf(cli.processId()).contains("--password-stdin"));
        QProcess ps;
        // "args=" prints the full command line with no header line.
        ps.start("ps", {"-o", "args=", "-p", QString::number(cli.processId())});
        QVERIFY(ps.waitForFinished());
        const QByteArray listed = ps.readAllStandardOutput();
        QVERIFY2(listed.contains("pondmere-cli"), listed.constData());
        QVERIFY(!listed.contains(kPassword));
        QVERIFY(!commandLineOf(cli.processId()).contains(kPassword));

        // The password is written only after the process list has been checked, then the channel
        // is closed so the companion sees end of input.
        cli.write(kPassword + "\n");
        cli.closeWriteChannel();
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        QVERIFY(cli.readAllStandardOutput().contains("登录成功"));
    }

    void passwordOnTheCommandLineWarns()
    {
        Installation install(hostLine(service_));
        // Signing in still succeeds, but standard error must warn about the process list and point
        // to --password-stdin.
        const CliRun run = runCli(install.dir.path(), {"login", "--user", "qinghe", "--password", kPassword, "--forget"});
        QCOMPARE(run.exit, 0);
        QVERIFY2(run.err.contains("进程列表") && run.err.contains("--password-stdin"), qPrintable(run.err));
    }

    void passwordOptionsExcludeEachOther()
    {
        Installation install(hostLine(service_));
        const CliRun run = runCli(install.dir.path(),
                                  {"login", "--user", "qinghe", "--password", "x", "--password-stdin", "--forget"});
        // Giving both options is a usage error, exit 2, before any sign-in.
        QCOMPARE(run.exit, 2);
    }

    void noPasswordAndNoTerminal()
    {
        Installation install(hostLine(service_));
        // QProcess gives the companion no terminal to prompt on, so with no password option it
        // stops with exit 2 and names --password-stdin.
        const CliRun run = runCli(install.dir.path(), {"login", "--user", "qinghe", "--forget"});
        QCOMPARE(run.exit, 2);
        QVERIFY2(run.err.contains("--password-stdin"), qPrintable(run.err));
    }

    void serviceNamespace_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<int>("exit");
        // The matching namespace signs in (exit 0). Leaving the default namespace against this
        // service fails with exit 1.
        QTest::newRow("the service's namespace") << "service_namespace=" + kNamespace.toUtf8() + "\r\n" << 0;
        QTest::newRow("default namespace") << QByteArray() << 1;
    }
    void serviceNamespace()
    {
        QFETCH(QByteArray, setting);
        QFETCH(int, exit);
        Installation install(hostLine(otherNamespace_) + setting);
        const CliRun run = runCli(install.dir.path(), {"login", "--user", "qinghe", "--password-stdin", "--forget"},
                                  60000, kPassword + "\n");
        QVERIFY2(run.exit == exit, qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(CliSignInTest)
#include "test_cli_sign_in.moc"
