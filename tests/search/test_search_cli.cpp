// pondmere-cli search against the demo service: sign in, sync, search (the index built on first
// use and caught up by later syncs), usage errors, and a sync killed (SIGKILL) while it stores or
// while it catches the index up: the next search never shows a message config lacks and finds
// exactly what a plain scan of config finds.
#include "cli_runner.h"
#include "db/search/search_index.h"
#include "demo_service.h"
#include "file_watch.h"
#include "search_data.h"
#include "search_oracle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs "search … --json" and parses stdout as a JSON object. Output that does not parse gives an
// empty object. The whole run is copied out when run is given.
QJsonObject searchJson(const QString& dir, const QStringList& args, CliRun* run = nullptr)
{
    const CliRun r = runCli(dir, QStringList{"search"} + args + QStringList{"--json"});
    if (run)
        *run = r;
    return QJsonDocument::fromJson(r.out.toUtf8()).object();
}

// The ids of every page of a search through the companion.
QList<qlonglong> searchIds(const QString& dir, const QString& text)
{
    QList<qlonglong> ids;
    // Asks for pages 1, 2, … in turn. If the output lacks pageCount, that value reads as 0 and the
    // loop ends after page 1.
    for (int page = 1;; ++page) {
        const QJsonObject found = searchJson(dir, {text, "--page", QString::number(page)});
        for (const QJsonValue& row : found["rows"].toArray())
            ids << row["msgId"].toInteger();
        if (page >= found["pageCount"].toInt())
            return ids;
    }
}

// Copies only the top-level files. Each test then works on its own copy, and the signed-in
// directory stays as login left it.
void copyDir(const QString& from, const QString& to)
{
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

}  // namespace

// One demo service and one signed-in directory are shared by all tests. Tests that search or sync
// work on copies of that directory.
class SearchCliTest : public QObject {
    Q_OBJECT

    DemoService service_;
    QTemporaryDir signedIn_;
    int userId_ = 0;
    int gardenId_ = 0;

    search::SearchRequest request(const QString& text) const { return {text, search::Scope::All, gardenId_, userId_}; }

private slots:
    void initTestCase()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QVERIFY2(service_.start({}, {"--sample", "--sample-classes", "3", "--sample-children", "6", "--sample-messages",
                                     "4000"}),
                 qPrintable(service_.error()));
        QVERIFY(service_.writeServerIni(signedIn_.path()));
        const CliRun login = runCli(signedIn_.path(), {"login", "--user", "qinghe", "--password", "qh123456"});
        QVERIFY2(login.exit == 0, qPrintable(login.out + login.err));
        const QString dir = signedIn_.path() + QLatin1Char('/');
        // The user and garden are read from config after login, not assumed, and they feed the
        // ScanConfig requests.
        userId_ = QueryColumn(dir, QStringLiteral("select LastLoginUserId as v from Login")).value(0).toInt();
        gardenId_ = QueryColumn(dir, QStringLiteral("select GardenId as v from UserInfo where userid=?"), {userId_})
                        .value(0)
                        .toInt();
        QVERIFY(userId_ > 0 && gardenId_ > 0);
    }

    void usage()
    {
        // A missing text, a blank text or an unknown --box value each exit with 2. A directory
        // with no one signed in exits with 3.
        QCOMPARE(runCli(signedIn_.path(), {"search"}).exit, 2);
        QCOMPARE(runCli(signedIn_.path(), {"search", "  "}).exit, 2);
        QCOMPARE(runCli(signedIn_.path(), {"search", "x", "--box", "sideways"}).exit, 2);
        QTemporaryDir nobody;
        QCOMPARE(runCli(nobody.path(), {"search", "家长"}).exit, 3);
    }

    void syncThenSearch()
    {
        QTemporaryDir work;
        copyDir(signedIn_.path(), work.path());
        const QString dir = work.path() + QLatin1Char('/');
        // the index is built on the first search, before anything is fetched
        CliRun first;
        // The copy has nothing fetched yet. So the first search finds nothing, but it must still
        // create the index file and say so on stderr.
        QCOMPARE(searchJson(work.path(), {"家长"}, &first)["count"].toInt(), 0);
        QCOMPARE(first.exit, 0);
        QVERIFY(first.err.contains("search index built"));
        QVERIFY(QFile::exists(search::SearchIndexPath(dir)));

        // the sync's store catches the index up: the next search builds nothing
        QCOMPARE(runCli(work.path(), {"sync"}, 240000).exit, 0);
        QCOMPARE(runCli(work.path(), {"sync", "--outbox"}, 240000).exit, 0);
        const QStringList texts = QueryColumn(dir, QStringLiteral("select msginfo as v from MsgInfo limit 3"));
        QVERIFY(!texts.isEmpty());
        // Taking the first four characters of a stored text makes sure at least one hit exists.
        const QString word = texts.first().left(4);
        CliRun run;
        const QJsonObject found = searchJson(work.path(), {word}, &run);
        QCOMPARE(run.exit, 0);
        // If stderr has no "search index" message, the syncs had already brought the index up to
        // date.
        QVERIFY2(!run.err.contains("search index"), qPrintable(run.err));
        QVERIFY(found["count"].toInt() > 0);
        QCOMPARE(found["words"].toArray().first().toString(), word);
        // The ids of all pages, in order, must equal the scan.
        QCOMPARE(searchIds(work.path(), word), ScanConfig(dir, request(word)));

        const QJsonObject inbox = searchJson(work.path(), {word, "--box", "inbox"});
        for (const QJsonValue& row : inbox["rows"].toArray())
            QCOMPARE(row["box"].toString(), QStringLiteral("inbox"));
        // FTS5 syntax and LIKE wildcards are plain text
        for (const QString& text : {QStringLiteral("\"NEAR(a b)\" AND *"), QStringLiteral("%"), QStringLiteral("_")}) {
            // Each of these texts must exit cleanly, and its ids must equal the scan, which treats
            // them as plain substrings.
            const CliRun plain = runCli(work.path(), {"search", text});
            QCOMPARE(plain.exit, 0);
            QCOMPARE(searchIds(work.path(), text), ScanConfig(dir, request(text)));
        }
        // tab-separated rows: id, box, unread, attachments, name, time, text
        const CliRun tabs = runCli(work.path(), {"search", word});
        // Without --json, each hit is one line of seven tab-separated fields. Only the first line
        // is checked.
        QCOMPARE(tabs.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).first().split(QLatin1Char('\t')).size(), 7);
    }

    void killedSyncLeavesNothingConfigLacks_data()
    {
        QTest::addColumn<QString>("during");  // the file whose life marks the moment of the kill
        QTest::newRow("storing") << QStringLiteral("config-journal");
        QTest::newRow("catching the index up") << QStringLiteral("search-index-journal");
    }
    void killedSyncLeavesNothingConfigLacks()
    {
        QFETCH(QString, during);
        QTemporaryDir work;
        copyDir(signedIn_.path(), work.path());
        const QString dir = work.path() + QLatin1Char('/');
        // This search creates the index, so the sync that follows has an index to catch up.
        QCOMPARE(runCli(work.path(), {"search", "家长"}).exit, 0);  // the index exists before the sync

        QProcess sync;
        sync.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The sync is started directly rather than through runCli so that it can be killed
        // partway. PONDMERE_BIN must name the directory that holds the binary.
        sync.start(qEnvironmentVariable("PONDMERE_BIN") + QStringLiteral("/pondmere-cli"),
                   {"sync", "--dir", work.path()});
        // The kill happens while the chosen journal file exists, that is, partway through writing
        // config or catching up the index.
        QVERIFY2(waitWhileFileHeld(sync, dir + during, 5), "the sync ended before the kill");
        sync.kill();
        QVERIFY(sync.waitForFinished(10000));

        // These ids are read from config after the kill. Any search hit outside this list would be
        // a message the index holds but config does not.
        const QStringList stored = QueryColumn(dir, QStringLiteral("select MsgId as v from MsgInfo"));
        const QStringList texts = QueryColumn(dir, QStringLiteral("select msginfo as v from MsgInfo limit 1"));
        for (const QString& word : QStringList{QStringLiteral("家长"), QStringLiteral("老师"),
                                               texts.value(0, QStringLiteral("家长")).left(5)}) {
            const QList<qlonglong> found = searchIds(work.path(), word);
            for (qlonglong id : found)
                QVERIFY2(stored.contains(QString::number(id)), qPrintable(QString::number(id)));
            QCOMPARE(found, ScanConfig(dir, request(word)));
        }
    }
};

QTEST_GUILESS_MAIN(SearchCliTest)
#include "test_search_cli.moc"
