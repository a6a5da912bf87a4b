// The companion's sync or the client's messaging page killed (SIGKILL) while it stores a large
// fetch: the database stays whole and holds all of the fetch or none of it; the next sync then
// completes it, nothing lost or doubled.
#include "cli_runner.h"
#include "db/db_connection.h"
#include "db/db_transaction.h"
#include "demo_service.h"
#include "file_watch.h"
#include "program_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// A fetch large enough that a quarter of it is well inside the inbox's reply.
constexpr int kMessages = 9000;

struct Counts {
    QString messages;
    QString relations;
    bool operator==(const Counts&) const = default;
};

QString describe(const Counts& c)
{
    return QStringLiteral("%1 messages, %2 receivers").arg(c.messages, c.relations);
}

Counts countsIn(const QString& dir)
{
    CDbConnection db;
    db.open(dir + QStringLiteral("/config"));
    auto count = [&db](const char* table) {
        return db.runQuery(QStringLiteral("select count(*) as n from %1").arg(QLatin1String(table)))
            .textColumn(QStringLiteral("n"));
    };
    return {count("MsgInfo"), count("MsgRelation")};
}

QString integrityOf(const QString& dir)
{
    CDbConnection db;
    db.open(dir + QStringLiteral("/config"));
    QStringList rows;
    for (CDbQuery q = db.runQuery(QStringLiteral("PRAGMA integrity_check")); !q.atEnd(); q.advance())
        rows << q.textColumn(QStringLiteral("integrity_check"));
    return rows.join(QLatin1Char('\n'));
}

QString cliPath()
{
    return qEnvironmentVariable("PONDMERE_BIN") + QStringLiteral("/pondmere-cli");
}

constexpr int kCliTimeoutMs = 240000;

// How a sync's store shows on disk: the rollback journal lives exactly as long as the write.
class StoreWatch {
public:
    explicit StoreWatch(const QString& dir)
        : config_(dir + QStringLiteral("/config")), journal_(dir + QStringLiteral("/config-journal"))
    {
    }

    // Polls the running program until its journal has been held for heldMs; false when the
    // program ended first.
    bool waitUntilHeld(QProcess& process, qint64 heldMs) { return waitWhileFileHeld(process, journal_, heldMs); }
    // A store holds the config's write lock from its start, before it writes its first page.
    bool storing() const
    {
        if (QFileInfo::exists(journal_))
            return true;
        CDbConnection probe(0);
        probe.open(config_);
        try {
            CDbTransaction transaction(probe, CDbTransaction::Lock::Immediate);
        } catch (const CDbException& e) {
            return e.errorCode() == SQLITE_BUSY;
        }
        return false;
    }

private:
    QString config_;
    QString journal_;
};

void copyDir(const QString& from, const QString& to)
{
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

}  // namespace

class FetchCrashTest : public QObject {
    Q_OBJECT

    DemoService service_;
    QTemporaryDir signedIn_;  // signed in, nothing fetched yet
    Counts before_;
    Counts full_;

private slots:
    void initTestCase()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");  // no credential store in these runs
        QVERIFY2(service_.start({}, {"--sample", "--sample-classes", "4", "--sample-children", "10",
                                     "--sample-messages", QString::number(kMessages)}),
                 qPrintable(service_.error()));
        QVERIFY(service_.writeServerIni(signedIn_.path()));
        const CliRun login = runCli(signedIn_.path(), {"login", "--user", "qinghe", "--password", "qh123456"});
        QVERIFY2(login.exit == 0, qPrintable(login.out + login.err));
        before_ = countsIn(signedIn_.path());

        // one undisturbed sync: the complete fetch
        QTemporaryDir reference;
        copyDir(signedIn_.path(), reference.path());
        QProcess sync;
        sync.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sync.start(cliPath(), {"sync", "--dir", reference.path()});
        StoreWatch watch(reference.path());
        QVERIFY2(watch.waitUntilHeld(sync, 0), "the sync stored nothing");
        QVERIFY(sync.waitForFinished(240000));
        QCOMPARE(sync.exitCode(), 0);
        full_ = countsIn(reference.path());
        QVERIFY2(full_.messages.toInt() > kMessages / 2 && full_.relations.toInt() > full_.messages.toInt(),
                 qPrintable(describe(full_)));
    }

    void killedWhileStoringKeepsAllOrNothing_data()
    {
        QTest::addColumn<bool>("client");  // the client's messaging page, else the companion's sync
        QTest::addColumn<double>("into");  // how far into the store the kill comes
        QTest::newRow("companion, as the store begins") << false << 0.0;
        QTest::newRow("companion, a quarter in") << false << 0.25;
        QTest::newRow("companion, halfway") << false << 0.5;
        QTest::newRow("client, a quarter in") << true << 0.25;
    }
    void killedWhileStoringKeepsAllOrNothing()
    {
        QFETCH(bool, client);
        QFETCH(double, into);
        ProgramDir dir;
        copyDir(signedIn_.path(), dir.path());

        QProcess sync;
        sync.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // the store stops at that row, counted over the replies the program stores, until it is
        // killed (the companion stores its inbox and outbox, the client its inbox)
        const int fetched = full_.messages.toInt() - before_.messages.toInt();
        const QByteArray pauseAt = QByteArray::number(std::max(1, int(into * fetched)));
        if (client) {
            // signs itself in, opens the messaging page and fetches the inbox
            QVERIFY(dir.installProgram("Pondmere"));
            dir.installSkin();
            // an installation without a version would take the announced one for an update
            QVERIFY(dir.writeFile("main.ini", "[Login]\r\nversion=1.0.0.0\r\n"));
            SignInAsSamplePrincipal();
            qputenv("PONDMERE_TEST_MESSAGES", "report");
        }
        QProcessEnvironment environment = client ? dir.environment() : QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PONDMERE_TEST_STORE_PAUSE"), QString::fromLatin1(pauseAt));
        sync.setProcessEnvironment(environment);
        if (client)
            sync.start(dir.file("Pondmere"));
        else
            sync.start(cliPath(), {"sync", "--dir", dir.path()});
        StoreWatch watch(dir.path());
        const bool held = waitWhileFileHeld(sync, dir.file("store-paused"), 0);
        QVERIFY2(held,
                 qPrintable(QStringLiteral("the sync ended (%1) before the kill; message boxes: %2")
                                .arg(sync.exitCode())
                                .arg(dir.messages().join(QStringLiteral(" | ")))));
        const bool storing = watch.storing();
        sync.kill();
        QVERIFY(sync.waitForFinished(10000));
        QVERIFY2(storing, "the kill came after the store");

        QCOMPARE(integrityOf(dir.path()), QStringLiteral("ok"));
        const Counts after = countsIn(dir.path());
        QVERIFY2(after == before_ || after == full_, qPrintable(describe(after)));

        const CliRun finish = runCli(dir.path(), {"sync"}, kCliTimeoutMs);
        QVERIFY2(finish.exit == 0, qPrintable(finish.out + finish.err));
        QCOMPARE(integrityOf(dir.path()), QStringLiteral("ok"));
        QCOMPARE(describe(countsIn(dir.path())), describe(full_));
    }
};

QTEST_GUILESS_MAIN(FetchCrashTest)
#include "test_fetch_crash.moc"
