// pondmere-cli sync, list and send against the demo service, in a fresh program directory.
#include "cli_runner.h"
#include "demo_service.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// Runs pondmere-cli as a separate process for each step, always in the same temporary program
// directory against one demo service. QtTest runs these slots in declaration order, so a later
// slot finds the login and the synced messages that an earlier slot left in dir_.
class MessagingCliTest : public QObject {
    Q_OBJECT

    DemoService service_;
    // The program directory for every cli() call. It holds the server ini written in initTestCase
    // and whatever login, sync and send leave behind.
    QTemporaryDir dir_;

    CliRun cli(const QStringList& args) { return runCli(dir_.path(), args); }

    // Appends --json to the given list arguments and parses stdout. A failing run is only warned
    // about. Output that is not JSON parses to an empty object, so later field lookups give 0 or
    // empty and the caller's comparisons fail.
    QJsonObject listJson(const QStringList& args)
    {
        const CliRun r = cli(QStringList{"list"} + args + QStringList{"--json"});
        if (r.exit != 0)
            qWarning() << r.err;
        return QJsonDocument::fromJson(r.out.toUtf8()).object();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(service_.start({}, {"--sample", "--sample-classes", "2", "--sample-children", "3", "--sample-messages",
                                     "40"}),
                 qPrintable(service_.error()));
        QVERIFY(dir_.isValid());
        // Writes where the service listens into the directory, which is how each CLI run finds it.
        QVERIFY(service_.writeServerIni(dir_.path()));
    }

    // Must run before any login in this directory: sync is expected to exit with 3 and point at
    // the login command. An unknown box name or sort value is a usage error with exit 2.
    void beforeSigningIn()
    {
        const CliRun r = cli({"sync"});
        QCOMPARE(r.exit, 3);
        QVERIFY(r.err.contains("pondmere-cli login"));
        QCOMPARE(cli({"list", "sideways"}).exit, 2);
        QCOMPARE(cli({"list", "inbox", "--sort", "nonsense"}).exit, 2);
    }

    void syncThenList()
    {
        const CliRun login = cli({"login", "--user", "qinghe", "--password", "qh123456", "--forget"});
        QVERIFY2(login.exit == 0, qPrintable(login.err));

        const CliRun sync = cli({"sync"});
        QVERIFY2(sync.exit == 0, qPrintable(sync.err));
        // Progress texts are expected on stderr and the summary on stdout.
        QVERIFY(sync.err.contains("分析信息完毕..."));
        QVERIFY(sync.out.contains("新增"));
        // A second sync over the same window must report that no messages were added.
        const CliRun again = cli({"sync"});
        QVERIFY(again.out.contains("新增 0 条消息"));

        const QJsonObject inbox = listJson({"inbox"});
        const int count = inbox["count"].toInt();
        QVERIFY(count > 0);
        QCOMPARE(inbox["page"].toInt(), 1);
        // Pages hold 25 rows, so the page count is (count - 1) / 25 + 1. For example 40 messages
        // give 39 / 25 + 1 = 2, "第1页/总2页"; 25 give exactly 1.
        QCOMPARE(inbox["pageText"].toString(), QStringLiteral("第1页/总%1页").arg((count - 1) / 25 + 1));
        const QJsonArray rows = inbox["rows"].toArray();
        QCOMPARE(rows.size(), qMin(count, 25));

        // the same page as tab-separated lines, newest first
        const CliRun tsv = cli({"list", "inbox"});
        QCOMPARE(tsv.exit, 0);
        // The plain output of the same page has one line per JSON row, with six tab-separated
        // fields.
        const QStringList lines = tsv.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), rows.size());
        const QStringList first = lines[0].split('\t');
        QCOMPARE(first.size(), 6);
        QCOMPARE(first[0].toLongLong(), rows[0].toObject()["msgId"].toInteger());
        QCOMPARE(first[4], rows[0].toObject()["time"].toString());
        // Times are compared as strings, so newest-first ordering shows as the first row's time
        // being no smaller than the last row's.
        QVERIFY(first[4] >= lines.last().split('\t')[4]);

        // a search nobody matches, and a page far beyond the last one
        QCOMPARE(listJson({"inbox", "--search", "'没有这个人'"})["count"].toInt(), 0);
        // A page number past the end is expected to come back as the last page, not as an empty
        // page.
        QCOMPARE(listJson({"inbox", "--page", "999"})["page"].toInt(), inbox["pageCount"].toInt());
    }

    void sendWithAttachmentThenListOutbox()
    {
        QTemporaryDir files;
        QFile note(files.filePath("通知.txt"));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("hello");
        note.close();
        QVERIFY(cli({"login", "--user", "qinghe", "--password", "qh123456", "--forget"}).exit == 0);
        const QJsonObject before = listJson({"outbox"});

        // refused before anything goes out
        const CliRun tooLong = cli({"send", "--text", QString(120, QChar(u'园')), "--sms", "--teacher", "nobody"});
        QCOMPARE(tooLong.exit, 2);
        QVERIFY(tooLong.err.contains("找不到老师"));

        const QJsonArray rows = before["rows"].toArray();
        // Two children and one attachment, with a quote in the text to check that it passes
        // through unchanged.
        const CliRun sent = cli({"send", "--text", "明天春游 'bring water'", "--attach", note.fileName(), "--child",
                                 "100001", "--child", "100002"});
        QVERIFY2(sent.exit == 0, qPrintable(sent.err + sent.out));
        QVERIFY(sent.err.contains("发送学生消息成功"));
        // No teacher is addressed, so no teacher status text may appear.
        QVERIFY(!sent.err.contains("老师"));

        // The sent message reaches the local store only through an outbox sync, so this must run
        // before the outbox is listed.
        QCOMPARE(cli({"sync", "--outbox"}).exit, 0);
        const QJsonObject after = listJson({"outbox", "--sort", "time"});
        QCOMPARE(after["count"].toInt(), before["count"].toInt() + 1);
        const QJsonObject newest = after["rows"].toArray()[0].toObject();
        QCOMPARE(newest["text"].toString(), QStringLiteral("明天春游 'bring water'"));
        // rvNames ends each receiver name with ';', so two children give two semicolons.
        QCOMPARE(newest["rvNames"].toString().count(';'), 2);
        QVERIFY(newest["att"].toString().startsWith(QStringLiteral("通知.txt|")));
        // Takes the text after the first '|' and drops its last character. That leaves the name
        // the service stored the upload under, which must exist in its Attachments folder.
        const QString stored = newest["att"].toString().section('|', 1).chopped(1);
        QVERIFY(QFile::exists(service_.dataDir() + "/Attachments/" + stored));
    }
};

// Uses a core application without widgets, which is enough because the test only runs processes.
QTEST_GUILESS_MAIN(MessagingCliTest)
#include "test_messaging_cli.moc"
