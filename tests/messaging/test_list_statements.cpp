// The list pages read exactly what the original statements, formatted with their values, read
// on the same database: counts, the unread count and every row of a page in order, for every
// sort, direction and page, and again after each kind of change to the stored messages.
#include "core/messaging/message_list.h"
#include "core/messaging/new_message_popup.h"
#include "db/db_connection.h"
#include "db/schema.h"
#include "messaging_fixture.h"

#include <QTest>

using namespace messaging;

namespace {

// This garden matches MessagingDir::store's default gardenId, so every stored message falls inside
// the filter.
constexpr int kGarden = 7;
// kPrincipal is the receiver id the inbox filters on. kSender is the sender id the outbox filters
// on, and it equals ReplyRow's default SendId.
constexpr int kPrincipal = 1;
constexpr int kSender = 900;

// Doubling quotes lets the search sit inside a '…' literal, so O'N becomes O''N.
QString quoted(QString text)
{
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// For example, 2024-06-01 gives "2024-06-01T00:00:00".
QString bound(const QDate& day)
{
    return QStringLiteral("%1-%2-%3T00:00:00")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// The statement texts with their values in place, as the original formats them.
struct Statements {
    QString where;  // garden, upper, lower, user, search after "%1".."%5"
    // The first arg fills %1 with the garden. The two-string arg then fills %2 with the day after
    // endDate, so the last day is included, and %3 with beginDate. Next come the user id chosen by
    // box and the escaped search. In '%%5%' only "%5" is replaced, leaving LIKE wildcards on both
    // sides: '%O''N%'.
    explicit Statements(const ListFilter& f, const QString& text)
    {
        where = text.arg(f.gardenId)
                    .arg(bound(f.endDate.addDays(1)), bound(f.beginDate))
                    .arg(f.box == MailBox::Inbox ? kPrincipal : kSender)
                    .arg(quoted(f.search));
    }
};

// Pages hold 25 rows. For example, offset 25 with a descending sort gives " order by <expr> desc
// limit 25,25".
QString order(const ListFilter& f, int offset)
{
    return QStringLiteral(" order by %1 %2 limit %3,%4")
        .arg(f.sort.expression, f.sort.ascending ? QStringLiteral("asc") : QStringLiteral("desc"))
        .arg(offset)
        .arg(25);
}

// One row of a page as text, every column the list keeps.
QString rowText(const MessageRow& r)
{
    // Joining every kept column with '|' lets a whole page be compared as one string list, with
    // unread written as "1" or "0".
    return QStringList{QString::number(r.msgId), QString::number(r.sendId), r.sendName, r.rvIds, r.rvNames, r.att,
                       r.httpHost, r.unread ? "1" : "0", r.text, r.intime}
        .join(QLatin1Char('|'));
}

struct Expected {
    long long count = 0;
    QString unannounced;
    QStringList rows;
};

// Runs the reference statements directly on the database to get the count, the inbox unannounced
// count and one page's rows.
Expected expected(const QString& programDirectory, const ListFilter& f, int page)
{
    CDbConnection db;
    db.open(ConfigPath(programDirectory));
    Expected e;
    const bool inbox = f.box == MailBox::Inbox;
    // The outbox counts distinct message ids, so a message joined to several relation rows counts
    // once.
    const QString count = Statements(f, inbox ? QStringLiteral(
        "select count(1) as num from msginfo m left join msgrelation r on m.msgid=r.msgid where GardenId=%1 and "
        "\t\t\t\t   del<>1 and (intime < '%2') and (intime > '%3') and r.Rvid = %4 and r.SendName like '%%5%'")
        : QStringLiteral("select count(distinct m.msgid) as num from msginfo m left join msgrelation r on "
        "m.msgid=r.msgid where GardenId=%1 and \t\t\t\t   del<>1 and (intime < '%2') and (intime > '%3') and "
        "r.sendid = %4 and r.RvName like '%%5%'")).where;
    e.count = db.runQuery(count).textColumn("num").toLongLong();
    // Only the inbox counts unannounced rows, meaning new=1 with an empty E1. For the outbox the
    // value stays a null string.
    if (inbox)
        e.unannounced = db.runQuery(Statements(f, QStringLiteral(
            "select count(1) as num from msginfo m left join msgrelation r on m.msgid=r.msgid where GardenId=%1 and "
            "\t\t\t\t\t   new=1 and m.E1='' and  del<>1 and (intime < '%2') and (intime > '%3') and r.Rvid = %4 "
            "and r.SendName like '%%5%'")).where).textColumn("num");
    // For example, 240 rows give (239/25)+1 = 10 pages. Page 99 is clamped to 10, which gives
    // offset 225. A page below 1 shows page 1, or nothing when there are no rows.
    const int pages = e.count == 0 ? 0 : int((e.count - 1) / 25 + 1);
    const int shown = page < 1 ? (pages > 0 ? 1 : 0) : std::min(page, pages);
    const int offset = shown < 1 ? 0 : (shown - 1) * 25;
    const auto common = [](const CDbQuery& q) {
        MessageRow r;
        r.msgId = q.textColumn("MsgId").toLongLong();
        r.text = q.textColumn("msginfo");
        r.intime = q.textColumn("intime");
        r.sendId = q.textColumn("sendid").toLongLong();
        r.sendName = q.textColumn("SendName");
        r.att = q.textColumn("att");
        r.httpHost = q.textColumn("HttpHost");
        r.unread = q.textColumn("new") == QLatin1String("1");
        return r;
    };
    if (inbox) {
        const QString sql = Statements(f, QStringLiteral(
            "select distinct m.msgid,msginfo,intime,sendid,att,HttpHost,sendname,rvid,rvname,new from msginfo m left "
            "join msgrelation r on m.msgid=r.msgid  where GardenId=%1 and \t\t\t\t\t   del<>1 and (intime < '%2') and "
            "(intime > '%3') and r.Rvid = %4 and r.SendName like '%%5%'")).where + order(f, offset);
        for (CDbQuery q = db.runQuery(sql); !q.atEnd(); q.advance()) {
            MessageRow r = common(q);
            r.rvIds = q.textColumn("Rvid");
            r.rvNames = q.textColumn("RvName");
            e.rows << rowText(r);
        }
        return e;
    }
    // The outbox first takes one page of distinct ids. For each id it then reads the message once
    // and gathers all its relation rows.
    const QString idsSql = Statements(f, QStringLiteral(
        "select distinct m.msgid from msginfo m left join msgrelation r on m.msgid=r.msgid  where GardenId=%1 and "
        "\t\t\t\t\t   del<>1 and (intime < '%2') and (intime > '%3') and  r.sendid = %4 and r.RvName like '%%5%'")).where +
        order(f, offset);
    QStringList ids;
    for (CDbQuery q = db.runQuery(idsSql); !q.atEnd(); q.advance())
        ids << q.textColumn("MsgId");
    for (const QString& id : ids) {
        CDbQuery message = db.runQuery(QStringLiteral(
            "select distinct m.msgid,msginfo,att,HttpHost,intime,sendid,sendname,new from msginfo m left join "
            "msgrelation r on m.msgid=r.msgid  \t\t\t\t\t\t  where GardenId=%1 and del<>1 and m.msgid=%2 order by "
            "intime desc").arg(f.gardenId).arg(id));
        // The message fields come from the first row that query returns.
        MessageRow r = common(message);
        for (CDbQuery q = db.runQuery(QStringLiteral(
                 "select m.msgid,msginfo,intime,sendid,sendname,rvid,rvname,new from msginfo m left join msgrelation "
                 "r on m.msgid=r.msgid  \t\t\t\t\t\t\t  where GardenId=%1 and del<>1 and m.msgid=%2 order by intime "
                 "desc").arg(f.gardenId).arg(id));
             !q.atEnd(); q.advance()) {
            // Each relation row's receiver id and name are appended, each followed by ';'.
            r.rvIds += q.textColumn("Rvid") + ';';
            r.rvNames += q.textColumn("RvName") + ';';
        }
        e.rows << rowText(r);
    }
    return e;
}

// 240 messages over May: a few senders (one with a quote in the name), some with attachments,
// received by the principal, sent by the principal to several receivers, or to someone else.
QList<ReplyRow> history(int firstId, int count)
{
    static const QStringList senders{"王老师", "李老师", "O'Neil", "家长甲", "家长乙"};
    QList<ReplyRow> rows;
    for (int i = 0; i < count; ++i) {
        const int id = firstId + i;
        ReplyRow r;
        r.MsgId = QString::number(id);
        // every fifth shares its minute with the one before: ties in the sort
        r.InTime = QDateTime(QDate(2024, 5, 1), QTime(0, 0)).addSecs(qint64((id - id % 5 / 4) * 613)).toString("yyyy-MM-dd hh:mm:ss");
        r.MsgInfo = QStringLiteral("内容 %1 %2").arg(id % 7).arg(id);
        // Only ids divisible by 3 carry an attachment.
        r.Att = id % 3 ? QString() : QStringLiteral("a.doc|%1.doc:").arg(id);
        // Ids divisible by 4 are sent by kSender and land in the outbox. The others are received.
        // When id%9 is 1 the only receiver is 2, leaving the principal out.
        if (id % 4 == 0) {
            r.SendId = QString::number(kSender);
            r.SendName = "园长";
            r.RvId = "11,12,31";
            r.RvName = QStringLiteral("小明%1;小红;李老师").arg(id % 3);
        } else {
            r.SendName = senders[id % senders.size()];
            r.RvId = id % 9 == 1 ? "2" : "1,2";
            r.RvName = "园长;别人";
        }
        rows << r;
    }
    return rows;
}

}  // namespace

class ListStatementsTest : public QObject {
    Q_OBJECT

    MessagingDir dir_;

    // Covers 2 boxes × 2 searches × 5 sort columns × 2 directions × 2 pages, each loaded twice:
    // 160 loads. Each load must match the reference exactly.
    void compareEveryView()
    {
        for (MailBox box : {MailBox::Inbox, MailBox::Outbox}) {
            for (const QString& search : {QString(), QStringLiteral("O'N")}) {
                for (int column = 0; column < 5; ++column) {
                    for (bool ascending : {false, true}) {
                        ListFilter f;
                        f.box = box;
                        f.gardenId = kGarden;
                        f.userId = box == MailBox::Inbox ? kPrincipal : kSender;
                        f.search = search;
                        f.beginDate = QDate(2024, 5, 1);
                        f.endDate = QDate(2024, 5, 31);
                        f.sort.expression = SortExpression(box, column);
                        f.sort.ascending = ascending;
                        // Page 2 is a middle page. Page 99 lies beyond the last page and must be
                        // clamped the same way by both sides.
                        for (int page : {2, 99}) {
                            // twice: the second load may use what the first counted
                            for (int load = 0; load < 2; ++load) {
                                // The last argument tells the list code whether this is the inbox.
                                const ListPage got = LoadListPage(dir_.path(), f, page, box == MailBox::Inbox);
                                const Expected want = expected(dir_.path(), f, page);
                                QVERIFY(got.ok);
                                QCOMPARE(got.count, want.count);
                                QCOMPARE(got.unannounced, want.unannounced);
                                QStringList rows;
                                for (const MessageRow& r : got.rows)
                                    rows << rowText(r);
                                QCOMPARE(rows, want.rows);
                            }
                        }
                    }
                }
            }
        }
    }

private slots:
    // The 240 messages are stored once and shared by every test. Each data row below changes them
    // further, so the changes build on one another in row order.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(dir_.store(history(1, 240)));
    }

    void sameAsTheStatements() { compareEveryView(); }

    void sameAfterEveryKindOfChange_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("store") << 0;
        QTest::newRow("store again, relations repeated") << 1;
        QTest::newRow("delete from the inbox") << 2;
        QTest::newRow("delete from the outbox") << 3;
        QTest::newRow("read mark") << 4;
        QTest::newRow("announced mark") << 5;
        QTest::newRow("another connection") << 6;
    }
    void sameAfterEveryKindOfChange()
    {
        QFETCH(int, change);
        switch (change) {
        // Case 0 adds ids 241–270. Case 1 stores ids 200–219 a second time.
        case 0: QVERIFY(dir_.store(history(241, 30))); break;
        case 1: QVERIFY(dir_.store(history(200, 20))); break;
        // Id 266 exists only because the "store" row ran first.
        case 2: QVERIFY(DeleteMessages(dir_.path(), MailBox::Inbox, {5, 6, 7, 266})); break;
        // Ids 8, 12 and 16 are multiples of 4, so they are outbox messages.
        case 3: QVERIFY(DeleteMessages(dir_.path(), MailBox::Outbox, {8, 12, 16})); break;
        case 4: QVERIFY(MarkMessageRead(dir_.path(), 10)); break;
        case 5: QVERIFY(MarkAllAnnounced(dir_.path())); break;
        // This change goes through a separate connection, outside the list code. It marks even ids
        // as new and unannounced again.
        case 6: dir_.run("update MsgInfo set new=1, E1='' where MsgId % 2 = 0"); break;
        }
        compareEveryView();
    }
};

QTEST_GUILESS_MAIN(ListStatementsTest)
#include "test_list_statements.moc"
