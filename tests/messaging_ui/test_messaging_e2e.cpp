// The real client (and its companion) against the demo service, through the messaging page:
// pages of 25, a second fetch that stores nothing twice, receivers paired by position, hostile
// reply fields kept as plain text, a search with a quote, the date range, one send to children
// and teachers listed once in the outbox, the compose window's refusals and uploads, and the
// new-message popup.
#include "demo_service.h"
#include "messaging_fixture.h"
#include "program_dir.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QTest>

namespace {

constexpr int kPrincipal = 5001;  // the sample's principal
const QString kVersion = QStringLiteral("1.0.0.0");
const QString kHostile = QStringLiteral("'); DROP TABLE MsgInfo; -- <script>alert(1)</script> &amp; %s");

struct ListReport {
    QString pages;
    QList<QStringList> rows;
    QMap<QString, QString> values;  // the other "key=value" lines
};

// The "[inbox]"/"[outbox]" blocks of a report, in order.
QList<ListReport> parseReport(const QByteArray& text)
{
    QList<ListReport> lists;
    for (const QString& line : QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'['))
            lists.append(ListReport{});
        else if (!lists.isEmpty() && line.startsWith(u"pages="))
            lists.last().pages = line.mid(6);
        else if (!lists.isEmpty() && line.startsWith(u"row="))
            lists.last().rows.append(line.mid(4).split(u'\t'));
        else if (!lists.isEmpty())
            lists.last().values.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return lists;
}

// Messages to the principal, a minute apart, the newest last.
QList<ReplyRow> inboxReply(int count)
{
    QList<ReplyRow> rows;
    const QDateTime first = QDateTime::currentDateTime().addDays(-2);
    for (int i = 0; i < count; ++i) {
        ReplyRow r;
        r.MsgId = QString::number(9001 + i);
        r.InTime = first.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        r.MsgInfo = QStringLiteral("第%1条家长留言").arg(i + 1);
        r.sType = QStringLiteral("3");
        r.SendId = QString::number(100001 + i);
        r.SendName = QStringLiteral("家长%1").arg(i + 1);
        r.RvId = QString::number(kPrincipal);
        r.RvName = QStringLiteral("林园长");
        rows << r;
    }
    // three ids with three names, and three ids with two names
    rows[0].RvId = QStringLiteral("%1,30001,30002").arg(kPrincipal);
    rows[0].RvName = QStringLiteral("林园长;甲老师;乙老师");
    rows[1].RvId = QStringLiteral("30003,30004,%1").arg(kPrincipal);
    rows[1].RvName = QStringLiteral("丙老师;丁老师");
    rows[2].MsgInfo = kHostile;
    rows[2].SendName = QStringLiteral("O'Brien");
    // the first instant of the day before yesterday, and the last second of yesterday
    const QDate today = QDate::currentDate();
    rows[3].InTime = today.addDays(-2).toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
    rows[3].MsgInfo = QStringLiteral("午夜整的留言");
    rows[4].InTime = today.addDays(-1).toString(Qt::ISODate) + QStringLiteral(" 23:59:59");
    rows[4].MsgInfo = QStringLiteral("昨晚最后一秒的留言");
    return rows;
}

QStringList pairsOf(const ProgramDir& dir, int msgId)
{
    return QueryColumn(dir.path(), QStringLiteral("select RvId || '|' || RvName as v from MsgRelation where MsgId = ? "
                                                  "order by rowid"),
                       {msgId});
}

int rowsContaining(const ListReport& list, const QString& text)
{
    int found = 0;
    for (const QStringList& row : list.rows)
        found += row.join(u'\t').contains(text);
    return found;
}

}  // namespace

class TestMessagingE2E : public QObject {
    Q_OBJECT

    DemoService service_;

    void prepare(ProgramDir& dir)
    {
        QVERIFY(dir.installProgram("Pondmere"));
        QVERIFY(dir.installProgram("pondmere-cli"));
        dir.installSkin();
        QVERIFY(service_.writeServerIni(dir.path()));
        QVERIFY(dir.writeFile("main.ini", "[Login]\r\nversion=" + kVersion.toUtf8() + "\r\nauto_get_msg=0\r\n"));
    }

    // Runs the client through the messaging steps; the report's lists in order.
    QList<ListReport> runClient(ProgramDir& dir, const QStringList& steps)
    {
        QFile::remove(dir.file("messages-report"));
        qputenv("PONDMERE_TEST_MESSAGES", steps.join(u'\n').toUtf8());
        qputenv("PONDMERE_TEST_MESSAGES_REPORT", dir.file("messages-report").toUtf8());
        const int code = dir.run("Pondmere", 120000);
        if (code != 0)
            qWarning() << "client ended with" << code << dir.messages();
        return parseReport(dir.readFile("messages-report"));
    }

    // Where the screenshots go: $PONDMERE_TEST_SHOT_DIR when set, else the program directory.
    static QString shot(const ProgramDir& dir, const QString& name)
    {
        const QString keep = qEnvironmentVariable("PONDMERE_TEST_SHOT_DIR");
        return QStringLiteral("shot=") + (keep.isEmpty() ? dir.file(name) : QDir(keep).filePath(name));
    }

private slots:
    void initTestCase()
    {
        SignInAsSamplePrincipal();
        QVERIFY2(service_.start({}, {"--sample", "--server-version", kVersion}), qPrintable(service_.error()));
    }

    void cleanup() { QVERIFY(service_.clearFaults()); }

    void fetchedRepliesArePagedPairedAndStoredOnce()
    {
        ProgramDir dir;
        prepare(dir);

        // 25 messages: one page
        QVERIFY(service_.setAnswer("GetAllMessageListXml2", MessageReply(inboxReply(25))));
        QList<ListReport> lists = runClient(dir, {"report"});
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists[0].pages, QStringLiteral("第1页/总1页"));
        QCOMPARE(lists[0].rows.size(), 25);
        QCOMPARE(QueryColumn(dir.path(), "select count(*) as v from MsgInfo"), QStringList{"25"});
        QCOMPARE(pairsOf(dir, 9001), (QStringList{"5001|林园长", "30001|甲老师", "30002|乙老师"}));
        QCOMPARE(pairsOf(dir, 9002), (QStringList{"30003|丙老师", "5001|丁老师"}));
        QCOMPARE(QueryColumn(dir.path(), "select msginfo as v from MsgInfo where MsgId = 9003"), QStringList{kHostile});

        // the same 25 again and one more: only the new one is stored; two pages
        QVERIFY(service_.setAnswer("GetAllMessageListXml2", MessageReply(inboxReply(26))));
        const QDate today = QDate::currentDate();
        lists = runClient(dir, {"report", "next", "report", "search=O'Brien", "report", shot(dir, "inbox.png"), "search=",
                                "begin=" + today.addDays(-2).toString(Qt::ISODate),
                                "end=" + today.addDays(-1).toString(Qt::ISODate), "report"});
        QCOMPARE(lists.size(), 4);
        QCOMPARE(lists[0].pages, QStringLiteral("第1页/总2页"));
        QCOMPARE(lists[0].rows.size(), 25);
        QCOMPARE(lists[1].pages, QStringLiteral("第2页/总2页"));
        QCOMPARE(lists[1].rows.size(), 1);
        QCOMPARE(lists[2].rows.size(), 1);
        QCOMPARE(rowsContaining(lists[2], QStringLiteral("O'Brien")), 1);
        QCOMPARE(rowsContaining(lists[2], kHostile), 1);
        // the end day is whole, the begin day's midnight is left out
        QCOMPARE(lists[3].rows.size(), 25);
        QCOMPARE(rowsContaining(lists[3], QStringLiteral("昨晚最后一秒的留言")), 1);
        QCOMPARE(rowsContaining(lists[3], QStringLiteral("午夜整的留言")), 0);
        QCOMPARE(QueryColumn(dir.path(), "select count(*) as v from MsgInfo"), QStringList{"26"});
        QCOMPARE(pairsOf(dir, 9001).size(), 3);
        QCOMPARE(QImage(shot(dir, "inbox.png").mid(5)).isNull(), false);
    }

    void sendToChildrenAndTeachersIsOneOutboxRow()
    {
        ProgramDir dir;
        prepare(dir);
        QCOMPARE(dir.run("pondmere-cli", 60000, {"login", "--user", "qinghe", "--password", "qh123456"}), 0);
        const QStringList child =
            QueryColumn(dir.path(), "select BabyId || '|' || BabyName as v from BabyInfo order by BabyId limit 1");
        const QStringList teacher =
            QueryColumn(dir.path(), "select TeacherId || '|' || Name as v from TeacherInfo order by TeacherId limit 1");
        QVERIFY(!child.isEmpty() && !teacher.isEmpty());
        const QString text = QStringLiteral("明早八点全园消防演练 %1").arg(QDateTime::currentMSecsSinceEpoch());
        QCOMPARE(dir.run("pondmere-cli", 60000,
                         {"send", "--text", text, "--child", child[0].section(u'|', 0, 0), "--teacher",
                          teacher[0].section(u'|', 0, 0)}),
                 0);

        const QList<ListReport> lists =
            runClient(dir, {shot(dir, "messaging.png"), "outbox", "report", shot(dir, "outbox.png")});
        QCOMPARE(lists.size(), 1);
        QCOMPARE(rowsContaining(lists[0], text), 1);
        const QString receivers = child[0].section(u'|', 1) + u';' + teacher[0].section(u'|', 1) + u';';
        for (const QStringList& row : lists[0].rows) {
            if (row.join(u'\t').contains(text))
                QVERIFY2(row.contains(receivers), qPrintable(row.join(u" | ")));
        }
    }

    void composeRefusesUploadsAndSendsThroughTheProgram()
    {
        ProgramDir dir;
        prepare(dir);
        QTemporaryDir files;
        const auto makeFile = [&files](const QString& name, qint64 size) {
            QFile f(files.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.resize(size);
            return f.fileName();
        };
        const QString exact = makeFile("exact.bin", 20971520);
        QStringList steps{"report", "closepopup", "fetch", "report",
                          // 120 Chinese characters are 240 bytes: too long for a text message
                          "compose", "check=child", "check=teacher", "text=" + QString(120, QChar(u'园')), "sms", "send",
                          "composereport", "attach=" + exact};
        for (int i = 0; i < 5; ++i)
            steps << "attach=" + makeFile(QStringLiteral("small%1.txt").arg(i), 100);
        const QString text = QStringLiteral("周五下午开放日，请家长准时到园 %1").arg(QDateTime::currentMSecsSinceEpoch());
        steps << "composereport" << "nosms" << "text=" + text << "send" << "closecompose" << "outbox" << "report";
        const QList<ListReport> lists = runClient(dir, steps);
        QCOMPARE(lists.size(), 5);

        // the popup comes with the unread messages of the first fetch, and not again once closed
        QCOMPARE(lists[0].values.value("popups"), QStringLiteral("1"));
        QCOMPARE(lists[1].values.value("popups"), QStringLiteral("0"));

        const QStringList boxes = dir.messages();
        QVERIFY2(boxes.contains(QStringLiteral("Lumaqi-园长端\t同时发送短信,请控制在120字以内")), qPrintable(boxes.join(u'\n')));
        QCOMPARE(lists[2].values.value("counter"), QStringLiteral("120/120(最多120字)"));
        const QString receivers = lists[2].values.value("recipients");
        QVERIFY2(receivers.count(u';') == 2, qPrintable(receivers));

        // the 20,971,520 bytes and four more are taken, with progress shown; the sixth is refused
        // before the file dialog
        QCOMPARE(lists[3].values.value("attachments"), QStringLiteral("5"));
        QCOMPARE(lists[3].values.value("picked"), QStringLiteral("5"));
        QVERIFY2(lists[3].values.value("upload").contains(QStringLiteral("进度:")), qPrintable(lists[3].values.value("upload")));
        QVERIFY(boxes.contains(QStringLiteral("Lumaqi-园长端\t一次最多只能上传5个附件")));
        QStringList stored = QDir(service_.dataDir() + "/Attachments").entryList({"*.bin"}, QDir::Files);
        bool exactStored = false;
        for (const QString& name : stored)
            exactStored |= QFileInfo(service_.dataDir() + "/Attachments/" + name).size() == 20971520;
        QVERIFY(exactStored);

        // sent to both as one message with its attachments (the tree lists teachers first, the
        // outbox children first)
        QCOMPARE(rowsContaining(lists[4], text), 1);
        const auto names = [](const QString& joined) {
            QStringList list = joined.split(u';', Qt::SkipEmptyParts);
            list.sort();
            return list;
        };
        for (const QStringList& row : lists[4].rows) {
            if (row.join(u'\t').contains(text))
                QCOMPARE(names(row.value(2)), names(receivers));
        }
        const QStringList att = QueryColumn(dir.path(), "select att as v from MsgInfo where msginfo = ?", {text});
        QCOMPARE(att.size(), 1);
        QCOMPARE(att[0].count(u':'), 5);
        QVERIFY(att[0].startsWith(QStringLiteral("exact.bin|")));
    }
};

QTEST_GUILESS_MAIN(TestMessagingE2E)
#include "test_messaging_e2e.moc"
