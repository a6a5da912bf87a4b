// Storing fetched replies: receiver pairing, the already-stored rule, hostile and broken fields,
// rollback; and the fetch window.
#include "session/main_ini.h"
#include "core/messaging/fetch_window.h"
#include "core/messaging/message_fetch.h"
#include "core/messaging/message_store.h"
#include "core/messaging/receiver_pairs.h"
#include "core/messaging/streamed_reply_store.h"
#include "http/soap_envelope.h"
#include "session/locks.h"
#include "messaging_fixture.h"
#include "net/xml/xml_document.h"

#include <QFile>
#include <QTest>

#include <mutex>

using namespace messaging;

// The type must be registered before QList<ReceiverPair> can serve as a QTest data column.
Q_DECLARE_METATYPE(QList<ReceiverPair>)

namespace {
// The day of InTime is id % 9 + 1, so id 1 falls on 2024-05-02 and id 9 on 2024-05-01. Sender
// fields are not set here; the stored rows below show them as 900 and 王老师.
ReplyRow row(int id, const QString& rvIds = QStringLiteral("1,2"), const QString& rvNames = QStringLiteral("甲;乙"))
{
    ReplyRow r;
    r.MsgId = QString::number(id);
    r.InTime = QStringLiteral("2024-05-0%1 08:30:00").arg(id % 9 + 1);
    r.MsgInfo = QStringLiteral("消息%1").arg(id);
    r.RvId = rvIds;
    r.RvName = rvNames;
    return r;
}
// This method name fixes the Response and Result element names that envelope() builds and that
// both readers expect.
const QString kMethod = QStringLiteral("GetAllMessageListXml2");

QByteArray envelope(const QString& result)
{
    // The result text goes in exactly as given, so callers pass escaped text for a document
    // carried as a string, or raw markup for a document carried inline.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                           "<GetAllMessageListXml2Response xmlns=\"http://tempuri.org/\"><GetAllMessageListXml2Result>")
            + result + QStringLiteral("</GetAllMessageListXml2Result></GetAllMessageListXml2Response></soap:Body>"
                                      "</soap:Envelope>"))
        .toUtf8();
}

// The reply read whole, parsed, then stored; a reply that is no SOAP reply stores nothing.
StoreResult storeWhole(const QString& directory, const QByteArray& body)
{
    // Anything that fails to read as a SOAP reply returns a default StoreResult, which the
    // streamed path also returns on failure, so the two can be compared.
    const http_detail::SoapReply reply = http_detail::readSoapReply(body, kMethod, true);
    if (!reply.ok)
        return StoreResult{};
    CXmlDocument doc(reply.result);
    // The store lock is held for the whole StoreMessageReply call into garden 7.
    std::lock_guard lock(session::MessageStoreLock());
    return StoreMessageReply(directory, 7, doc);
}

// The reply stored while it arrives in pieces of the given size.
StoreResult storeStreamed(const QString& directory, const QByteArray& body, qsizetype size)
{
    StreamedReplyStore store(directory, 7);
    // The reader passes what it parses to the store as pieces arrive.
    http_detail::SoapReplyReader reader(kMethod, true, store, 1 << 20);
    // The body is split into pieces of at most size bytes, with a shorter last piece. A 10-byte
    // body with size 7 gives pieces of 7 and 3 bytes.
    for (qsizetype at = 0; at < body.size(); at += size)
        reader.feed(QByteArrayView(body).sliced(at, qMin(size, body.size() - at)));
    // A failed reply is abandoned, so nothing from it stays in the database, matching storeWhole
    // storing nothing.
    if (!reader.finish().ok) {
        store.abandon();
        return StoreResult{};
    }
    return store.finish();
}

// Every stored column, NULL and empty told apart, in storage order.
QStringList tables(const QString& directory)
{
    // quote() writes NULL as NULL and text inside quotes, so an empty string and a missing value
    // differ. Ordering by rowid keeps the insertion order in the comparison.
    return QueryColumn(directory, "select quote(MsgId)||quote(GardenId)||quote(msginfo)||quote(intime)||quote(issms)||quote(att)"
                      "||quote(stype)||quote(HttpHost)||quote(new)||quote(del) as v from MsgInfo order by rowid")
         + QueryColumn(directory, "select quote(MsgId)||quote(sendid)||quote(SendName)||quote(RvId)||quote(RvName) as v "
                      "from MsgRelation order by rowid");
}

// A program directory whose config is a copy of another's: quicker than creating one.
struct CopiedDir {
    QTemporaryDir dir;
    explicit CopiedDir(const MessagingDir& from)
    {
        // Only the config file is copied, so the new directory starts with whatever data that file
        // holds.
        QFile::copy(from.path() + QStringLiteral("config"), path() + QStringLiteral("config"));
    }
    QString path() const { return dir.path() + QLatin1Char('/'); }
};

}  // namespace

class MessageStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Ids are split on ',' and names on ';', then paired by position. With ids 1,2,3 and names
    // A;B, id 2 is dropped and 3 takes B. With names A;B; the last id takes the rest, "B;". With
    // no names only the last id remains, paired with an empty name.
    void receiversArePairedByPosition_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QList<ReceiverPair>>("pairs");
        QTest::newRow("three ids, three names") << "1,2,3" << "A;B;C" << QList<ReceiverPair>{{"1", "A"}, {"2", "B"}, {"3", "C"}};
        QTest::newRow("three ids, two names") << "1,2,3" << "A;B" << QList<ReceiverPair>{{"1", "A"}, {"3", "B"}};
        QTest::newRow("one receiver") << "5" << "张三" << QList<ReceiverPair>{{"5", "张三"}};
        QTest::newRow("names end in a separator") << "1,2" << "A;B;" << QList<ReceiverPair>{{"1", "A"}, {"2", "B;"}};
        QTest::newRow("no names") << "1,2" << "" << QList<ReceiverPair>{{"2", ""}};
        QTest::newRow("nothing") << "" << "" << QList<ReceiverPair>{{"", ""}};
    }
    void receiversArePairedByPosition()
    {
        QFETCH(QString, ids);
        QFETCH(QString, names);
        QFETCH(QList<ReceiverPair>, pairs);
        QCOMPARE(PairReceivers(ids, names), pairs);
    }

    // Each pair becomes one MsgRelation row in pair order, carrying the sender fields. Message 2,
    // with two names, gets only the rows for ids 1 and 3.
    void pairsBecomeRelationRows()
    {
        MessagingDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(dir.store({row(1, "1,2,3", "A;B;C"), row(2, "1,2,3", "A;B")}));
        QCOMPARE(dir.column("select MsgId || ':' || sendid || ':' || SendName || ':' || Rvid || ':' || RvName as v "
                            "from MsgRelation order by rowid"),
                 (QStringList{"1:900:王老师:1:A", "1:900:王老师:2:B", "1:900:王老师:3:C", "2:900:王老师:1:A",
                              "2:900:王老师:3:B"}));
        // The stored defaults are issms 0, stype 3, new 1, del 0, an empty att and E1, and
        // files.example as HttpHost. The time is stored with 'T'.
        QCOMPARE(dir.value("select MsgId || '|' || GardenId || '|' || msginfo || '|' || intime || '|' || issms || '|' || "
                           "att || '|' || stype || '|' || HttpHost || '|' || new || '|' || del || '|' || E1 as v "
                           "from MsgInfo where MsgId=1"),
                 QStringLiteral("1|7|消息1|2024-05-02T08:30:00|0||3|files.example|1|0|"));
    }

    void manyReceiversKeepTheirOrderAndRepeats()
    {
        // more receivers than one statement takes, one of them twice
        QStringList ids, names;
        // There are 19 receivers, and the one at position 12 repeats id 5 and name R5 from
        // position 5. Both copies stay, in their original order.
        for (int i = 1; i <= 19; ++i) {
            ids << QString::number(i == 12 ? 5 : i);
            names << (i == 12 ? QStringLiteral("R5") : QStringLiteral("R%1").arg(i));
        }
        QStringList expected;
        for (int i = 0; i < ids.size(); ++i)
            expected << QStringLiteral("1:%1:%2").arg(ids[i], names[i]);
        MessagingDir dir;
        QVERIFY(dir.store({row(1, ids.join(u','), names.join(u';'))}));
        const QString relations = "select MsgId || ':' || Rvid || ':' || RvName as v from MsgRelation order by rowid";
        QCOMPARE(dir.column(relations), expected);

        // fetched again with one receiver more, given twice: it is stored once
        QVERIFY(dir.store({row(1, ids.join(u',') + ",30,30", names.join(u';') + ";R30;R30")}));
        // Receiver 30 is new to message 1 and is added once, even though it is given twice. The
        // existing 19 rows are unchanged.
        QCOMPARE(dir.column(relations), expected << "1:30:R30");
    }

    void aSecondFetchAddsNothing()
    {
        MessagingDir dir;
        QVERIFY(dir.store({row(1), row(2)}));
        // Marks set on a stored message must survive a later fetch of the same message.
        dir.run("update MsgInfo set new=0, del=1 where MsgId=1");
        const QStringList relations = dir.column("select MsgId || Rvid || RvName as v from MsgRelation order by rowid");

        // the same messages again, one of them twice, and one new
        QVERIFY(dir.store({row(1), row(2), row(2), row(3)}));
        QCOMPARE(dir.value("select count(*) as v from MsgInfo"), QStringLiteral("3"));
        // Message 1 keeps new 0 and del 1, so a second fetch does not overwrite its marks.
        QCOMPARE(dir.value("select new || del as v from MsgInfo where MsgId=1"), QStringLiteral("01"));
        // Only message 3's relations are appended: MsgId 3 with receivers 1 甲 and 2 乙. Message 2,
        // given twice, adds nothing.
        QCOMPARE(dir.column("select MsgId || Rvid || RvName as v from MsgRelation order by rowid"),
                 relations + QStringList({"31甲", "32乙"}));

        // a receiver the message did not have before is added
        QVERIFY(dir.store({row(1, "1,2,4", "甲;乙;丁")}));
        // Message 1 already had receivers 1 and 2, so only receiver 4 is added, giving 3 rows.
        QCOMPARE(dir.value("select count(*) as v from MsgRelation where MsgId=1"), QStringLiteral("3"));
    }

    void hostileTextIsStoredIntact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote") << "it's a 'quoted' text";
        QTest::newRow("statement") << "x'); drop table MsgInfo; --";
        QTest::newRow("markup and entities") << "<b>&amp;</b> \"\" \\ %d %s";
        QTest::newRow("control and wide characters") << QString::fromUtf16(u"\t\r\n\u0001 𠮷 \u202e");
    }
    void hostileTextIsStoredIntact()
    {
        QFETCH(QString, text);
        MessagingDir dir;
        ReplyRow r = row(5, "1", text);
        r.MsgInfo = text;
        r.Att = text;
        r.SendName = text;
        r.HttpHost = text;
        r.InTime = text;
        QVERIFY(dir.store({r}));
        // Every field is stored exactly as given, except intime, where each space becomes 'T'.
        QString blankless = text;
        blankless.replace(QLatin1Char(' '), QLatin1Char('T'));
        QCOMPARE(dir.column("select msginfo as v from MsgInfo union all select att from MsgInfo union all "
                            "select HttpHost from MsgInfo union all select intime from MsgInfo union all "
                            "select SendName from MsgRelation union all select RvName from MsgRelation"),
                 (QStringList{text, text, text, blankless, text, text}));
    }

    void numbersThatAreNotNumbers()
    {
        MessagingDir dir;
        ReplyRow noId = row(1);
        // This row's id is not a number, so the row is skipped and counted in rowsSkipped.
        noId.MsgId = "1 or 1=1";
        // RvId "3,x;4" splits on ',' into "3" and "x;4". The second is not a number and is stored
        // as -1, as the non-numeric SendId is.
        ReplyRow odd = row(2, "3,x;4", "甲;乙");
        odd.IsSms = "1)";
        odd.sType = "";
        odd.SendId = "9; delete from MsgInfo";
        ReplyRow spaced = row(3);
        // Spaces around an id are tolerated, and " 3 " is stored as 3.
        spaced.MsgId = " 3 ";
        CXmlDocument doc(MessageReply({noId, odd, spaced}));
        const StoreResult result = StoreMessageReply(dir.path(), 7, doc);
        QVERIFY(result.ok);
        QCOMPARE(result.rowsSkipped, 1);
        QCOMPARE(result.messagesAdded, 2);
        // A non-numeric IsSms becomes 0, and an empty sType becomes 3, the same as the defaults.
        QCOMPARE(dir.column("select MsgId || ':' || issms || ':' || stype as v from MsgInfo order by MsgId"),
                 (QStringList{"2:0:3", "3:0:3"}));
        QCOMPARE(dir.column("select sendid || ':' || Rvid as v from MsgRelation where MsgId=2 order by rowid"),
                 (QStringList{"-1:3", "-1:-1"}));
    }

    void repliesWithoutMessages_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("empty region") << "<REGION></REGION>";
        QTest::newRow("no region") << "<T><row><MsgId>1</MsgId></row></T>";
        QTest::newRow("empty text") << "";
        QTest::newRow("cut short") << "<REGION><row><MsgId>1</MsgId><MsgInfo>half";
        // a large reply is stored whole or not at all
        QList<ReplyRow> rows;
        for (int id = 1; id <= 2000; ++id)
            rows << row(id);
        const QString large = MessageReply(rows);
        QString malformed = large;
        // The search from the middle finds the first <row> after it, and the +5 puts the
        // mismatched fragment just inside that row.
        malformed.insert(malformed.indexOf(QStringLiteral("<row>"), large.size() / 2) + 5,
                         QStringLiteral("<MsgId>1</MsgInfo>"));
        QTest::newRow("2,000 rows, one malformed in the middle") << malformed;
        QTest::newRow("2,000 rows, cut half-way") << large.left(large.size() / 2);
    }
    void repliesWithoutMessages()
    {
        QFETCH(QString, reply);
        MessagingDir dir;
        CXmlDocument doc(reply);
        // Each of these replies still reports ok, yet adds no message.
        QVERIFY(StoreMessageReply(dir.path(), 7, doc).ok);
        QCOMPARE(dir.value("select count(*) as v from MsgInfo"), QStringLiteral("0"));
    }

    // Stored while it arrives, in any pieces, a reply gives the same rows, order, fields and
    // counts as read whole, parsed, then stored; a broken one stores nothing either way.
    void storingWhileArrivingEqualsStoringTheWhole_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Message 1 appears twice with different receivers, message 2 has two ids but one name,
        // and message 3 has no receivers and an Att of one space. The escaped form carries the
        // document as text; the inline form carries it as markup.
        QList<ReplyRow> rows{row(1, "1,2,3", "A;B;C"), row(2, "1,2", "甲"), row(1, "1,2,4", "A;B;D"), row(3, "", "")};
        rows[1].MsgInfo = QStringLiteral("<b>&amp; \"引号\"</b>\r\n   ");
        rows[1].IsSms = QStringLiteral("x");
        rows[3].Att = QStringLiteral(" ");
        const QString reply = MessageReply(rows);
        QTest::newRow("rows, one fetched twice") << envelope(reply.toHtmlEscaped());
        QTest::newRow("the same inline") << envelope(reply);
        QString malformed = reply;
        // Searching from position 10 skips the opening of the document, and the fragment lands
        // inside the first row.
        malformed.insert(malformed.indexOf(QStringLiteral("<row>"), 10) + 5, QStringLiteral("<MsgId>1</MsgInfo>"));
        QTest::newRow("a malformed row in the middle") << envelope(malformed.toHtmlEscaped());
        QTest::newRow("document cut half-way") << envelope(reply.left(reply.size() / 2).toHtmlEscaped());
        // Here the SOAP envelope itself is cut after 400 bytes, not only the document inside it.
        QTest::newRow("reply cut half-way") << envelope(reply.toHtmlEscaped()).left(400);
        QTest::newRow("no region") << envelope(QStringLiteral("&lt;T&gt;&lt;row&gt;&lt;MsgId&gt;1&lt;/MsgId&gt;&lt;/row&gt;&lt;/T&gt;"));
        QTest::newRow("two roots") << envelope((reply + QStringLiteral("<REGION/>")).toHtmlEscaped());
        QTest::newRow("empty") << envelope(QString());
        const QString odd = QStringLiteral(
            "<?xml version=\"1.0\"?><!DOCTYPE REGION><REGION>text<row/><x><row><MsgId>8</MsgId></row></x>"
            "<row><RvId>5,6</RvId><MsgId> 9 </MsgId><MsgId>10</MsgId><InTime>2024-01-02 03:04:05</InTime>"
            "<RvName>甲;乙</RvName><MsgInfo>a<!-- c -->b<![CDATA[<x>&amp;]]>&amp;c</MsgInfo><Att/><SendName></SendName>"
            "<HttpHost><b>h</b></HttpHost><SendId>x</SendId></row><row><MsgInfo>no id</MsgInfo></row>"
            "<row><MsgId>11</MsgId><sType>2</sType><sType>4</sType><IsSms>1</IsSms><sType>5</sType></row></REGION>");
        QTest::newRow("odd rows") << envelope(odd.toHtmlEscaped());
        QTest::newRow("odd rows inline") << envelope(odd.mid(odd.indexOf(QStringLiteral("<REGION>"))));
        // text that reads as a document until markup follows: the markup is the document
        QTest::newRow("escaped text, then markup")
            << envelope(QStringLiteral("&lt;REGION&gt;&lt;row&gt;&lt;MsgId&gt;99&lt;/MsgId&gt;&lt;/row&gt;&lt;/REGION&gt;")
                        + reply);
        QTest::newRow("a fault") << QByteArray(
            "<soap:Envelope xmlns:soap=\"x\"><soap:Body><soap:Fault><faultstring>no</faultstring></soap:Fault>"
            "</soap:Body></soap:Envelope>");
    }
    void storingWhileArrivingEqualsStoringTheWhole()
    {
        QFETCH(QByteArray, body);
        // The static directory and message 2 are prepared once for all data rows. Every comparison
        // starts from a fresh copy of it, so both paths see one already-stored message.
        static MessagingDir before;
        static const bool stored = before.store({row(2, "1,2", "甲;乙")});  // one message stored before
        QVERIFY(stored);
        CopiedDir whole(before);
        const StoreResult expected = storeWhole(whole.path(), body);
        // Piece sizes of 1 byte split inside every tag and character, while 1 << 20 bytes most
        // likely delivers the body in one piece.
        for (const qsizetype size : {1, 7, 100, 1 << 20}) {
            CopiedDir streamed(before);
            const StoreResult result = storeStreamed(streamed.path(), body, size);
            QCOMPARE(result.ok, expected.ok);
            QCOMPARE(result.messagesAdded, expected.messagesAdded);
            QCOMPARE(result.relationsAdded, expected.relationsAdded);
            QCOMPARE(result.rowsSkipped, expected.rowsSkipped);
            QCOMPARE(tables(streamed.path()), tables(whole.path()));
        }
    }

    void aDatabaseErrorKeepsWhatWasStored()
    {
        MessagingDir dir;
        QVERIFY(dir.store({row(1)}));
        // relation rows can no longer be written: the messages of this reply must not stay alone
        dir.run("drop table MsgRelation");
        // The check rejects the name 坏, so writing row 3's relation fails partway through this
        // reply.
        dir.run("create table MsgRelation (MsgId integer, sendid integer, SendName varchar, RvId integer, "
                "RvName varchar check (RvName <> '坏'))");
        QVERIFY(!dir.store({row(2), row(3, "1", "坏")}));
        // The failure rolls back the whole reply: messages 2 and 3 are gone, and no relation row
        // from it is left.
        QCOMPARE(dir.column("select MsgId as v from MsgInfo"), QStringList{"1"});
        QCOMPARE(dir.value("select count(*) as v from MsgRelation"), QStringLiteral("0"));
    }

    void fetchWindow_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("start");
        // With now at 2024-05-06 09:05:03, an empty inbox starts 150 days earlier and an empty
        // outbox starts 30 days earlier.
        QTest::newRow("inbox, nothing stored") << int(MailBox::Inbox) << "" << "2023-12-08T09:05:03";
        QTest::newRow("outbox, nothing stored") << int(MailBox::Outbox) << "" << "2024-04-06T09:05:03";
        QTest::newRow("inbox, latest stored") << int(MailBox::Inbox) << "2024-05-01 07:00:00" << "2024-05-01T07:00:00";
        // With messages stored, the window starts at the latest stored time in garden 7, even when
        // that time is older than the default. Garden 8's 2030 message is ignored.
        QTest::newRow("outbox, latest stored") << int(MailBox::Outbox) << "2023-01-01 00:00:00" << "2023-01-01T00:00:00";
    }
    void fetchWindow()
    {
        QFETCH(int, box);
        QFETCH(QString, stored);
        QFETCH(QString, start);
        MessagingDir dir;
        if (!stored.isEmpty()) {
            ReplyRow early = row(1);
            early.InTime = "2020-01-01 00:00:00";
            ReplyRow late = row(2);
            late.InTime = stored;
            ReplyRow otherGarden = row(3);
            otherGarden.InTime = "2030-01-01 00:00:00";
            QVERIFY(dir.store({early, late}));
            QVERIFY(dir.store({otherGarden}, 8));
        }
        const QDateTime now(QDate(2024, 5, 6), QTime(9, 5, 3));
        const FetchWindow window = ComputeFetchWindow(dir.path(), 7, MailBox(box), now);
        QCOMPARE(window.start, start);
        // The end is always the midnight after today, whatever the box or the stored data.
        QCOMPARE(window.end, QStringLiteral("2024-05-07T00:00:00"));
    }

    void automaticFetchOnlyForExactlyOne_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("enabled");
        // Only the exact value 1 enables fetching. A missing key, 0, 11 or true leaves it off.
        QTest::newRow("missing") << QString() << false;
        QTest::newRow("one") << "1" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("eleven") << "11" << false;
        QTest::newRow("true") << "true" << false;
    }
    void automaticFetchOnlyForExactlyOne()
    {
        QFETCH(QString, value);
        QFETCH(bool, enabled);
        MessagingDir dir;
        if (!value.isNull())
            QVERIFY(session::writeLoginValue(dir.path(), QStringLiteral("auto_get_msg"), value));
        QCOMPARE(AutoFetchEnabled(dir.path()), enabled);
    }

    void fetchWindowEndsAtTheMidnightAfterToday()
    {
        // One second before the new year, the end rolls over into the next year's first midnight.
        QCOMPARE(DefaultFetchWindow(MailBox::Inbox, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))).end,
                 QStringLiteral("2025-01-01T00:00:00"));
        // 30 days before 2024-03-01 00:00:01 is 2024-01-31 00:00:01, because February 2024 has 29
        // days. The time of day is kept.
        QCOMPARE(DefaultFetchWindow(MailBox::Outbox, QDateTime(QDate(2024, 3, 1), QTime(0, 0, 1))).start,
                 QStringLiteral("2024-01-31T00:00:01"));
    }
};

QTEST_GUILESS_MAIN(MessageStoreTest)
#include "test_message_store.moc"
