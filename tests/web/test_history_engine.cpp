// The interaction history without a browser: its two queries over the local tables and the
// fragment written into the page.
#include "core/messaging/history_fragment.h"
#include "core/messaging/history_queries.h"
#include "messaging_fixture.h"
#include "net/xml/xml_document.h"

#include <QTest>

using namespace messaging;

namespace {

constexpr int kGarden = 7;
constexpr int kClass = 31;
constexpr int kPrincipal = 1;
// The range leaves out its end: in oldestFirstWithinTheRangeAndClass, a row at midnight on 1 June
// is not counted, and neither is one at 23:59:59 on 30 April.
const DateBounds kMay{QStringLiteral("2024-05-01T00:00:00"), QStringLiteral("2024-06-01T00:00:00")};

// A message from the principal to the class. An empty text is replaced by "内容" and the id, so an
// empty message can't be made through this helper.
ReplyRow toClass(int id, const QString& time, const QString& text = {})
{
    ReplyRow r;
    r.MsgId = QString::number(id);
    r.InTime = time;
    r.MsgInfo = text.isEmpty() ? QStringLiteral("内容%1").arg(id) : text;
    r.SendId = QString::number(kPrincipal);
    r.SendName = QStringLiteral("园长");
    r.RvId = QString::number(kClass);
    r.RvName = QStringLiteral("大一班");
    return r;
}

// Makes count messages to the class on 10 May, one minute apart from 08:00, with ids from 1. For
// example, i = 5 gives id 6 at 08:05:00.
QList<ReplyRow> messagesInMay(int count)
{
    QList<ReplyRow> rows;
    for (int i = 0; i < count; ++i)
        rows << toClass(i + 1, QStringLiteral("2024-05-10T08:%1:00").arg(i, 2, 10, QLatin1Char('0')));
    return rows;
}

// A row in the form the fragment builder takes. Its intime ends in .123, and
// blockCarriesTheMessage expects sid "123" and a time shown only to the second, while MsgId stays
// 5.
HistoryRow row(int sendid, const QString& text, const QString& sender = QStringLiteral("王老师"))
{
    HistoryRow r;
    r.MsgId = 5;
    r.msginfo = text;
    r.intime = QStringLiteral("2024-05-10T08:09:10.123");
    r.att = QStringLiteral("a.jpg|0f.jpg:");
    r.HttpHost = QStringLiteral("files.example:8080");
    r.sendid = sendid;
    r.SendName = sender;
    r.Rvid = kClass;
    r.RvName = QStringLiteral("大一班");
    return r;
}

// What one block of the fragment says, read back through the document's navigation.
struct Block {
    // The four attributes of the block's own div: class, sid, b and f.
    QString cls, sid, base, files;
    // From div.t come the colour and span text of its bold heading, then the colour and span text
    // of the time font. text is the div inside the font that follows div.t.
    QString headColour, heading, timeColour, time, text;
};

// Wraps the fragment in <r> so that several sibling blocks parse as one document. The walk then
// follows the fixed nesting of one block and returns one Block per top-level div.
QList<Block> readBlocks(const QString& fragment)
{
    CXmlDocument doc(QStringLiteral("<r>") + fragment + QStringLiteral("</r>"));
    // QVERIFY ends its function with a plain return, so it sits in a void lambda. A parse failure
    // is recorded, and readBlocks still returns a list.
    [&] { QVERIFY2(doc.WellFormed(), qPrintable(doc.Message())); }();
    QList<Block> blocks;
    doc.FindElement(u"r");
    doc.EnterChild();
    // Each turn finds the next div among r's children, after the block read before it.
    while (doc.FindElement(u"div")) {
        Block b;
        b.cls = doc.Attribute(u"class");
        b.sid = doc.Attribute(u"sid");
        b.base = doc.Attribute(u"b");
        b.files = doc.Attribute(u"f");
        doc.FindChild(u"div");
        doc.EnterChild();  // div.t
        doc.FindChild(u"b");
        doc.EnterChild();
        doc.FindChild(u"font");
        b.headColour = doc.ChildAttribute(u"color");
        doc.EnterChild();
        doc.FindChild(u"span");
        b.heading = doc.ChildText();
        doc.LeaveToParent();
        doc.LeaveToParent();  // div.t, current child b
        doc.FindChild(u"font");
        b.timeColour = doc.ChildAttribute(u"color");
        doc.EnterChild();
        doc.FindChild(u"span");
        b.time = doc.ChildText();
        doc.LeaveToParent();
        doc.LeaveToParent();  // the block, current child div.t
        // The message text is in the font that follows div.t, inside a div.
        doc.FindChild(u"font");
        doc.EnterChild();
        doc.FindChild(u"div");
        b.text = doc.ChildText();
        doc.LeaveToParent();
        doc.LeaveToParent();  // the block
        doc.LeaveToParent();  // r
        doc.EnterChild();     // back at the block's level, after it
        blocks << b;
    }
    return blocks;
}

}  // namespace

class HistoryEngineTest : public QObject {
    Q_OBJECT
private slots:
    // One block carries the row's fields in a set shape. The attachment list goes unchanged into
    // f, and the time loses its T and milliseconds.
    void blockCarriesTheMessage()
    {
        const QList<Block> blocks = readBlocks(BuildHistoryFragment({row(900, QStringLiteral("明天放假"))}, kPrincipal, QString()));
        QCOMPARE(blocks.size(), 1);
        const Block& b = blocks.first();
        QCOMPARE(b.cls, QStringLiteral("pdiv"));
        QCOMPARE(b.sid, QStringLiteral("123"));
        QCOMPARE(b.base, QStringLiteral("http://files.example:8080/Attachment/"));
        QCOMPARE(b.files, QStringLiteral("a.jpg|0f.jpg:"));
        QCOMPARE(b.heading, QStringLiteral("王老师->大一班"));
        QCOMPARE(b.timeColour, QStringLiteral("#ff44ff"));
        QCOMPARE(b.time, QStringLiteral("2024-05-10 08:09:10"));
        QCOMPARE(b.text, QStringLiteral("明天放假"));
        // The font face is checked on the raw string because readBlocks does not read it.
        QVERIFY(BuildHistoryFragment({row(900, QStringLiteral("x"))}, kPrincipal, QString()).contains(QStringLiteral("face=\"黑体\"")));
    }

    // The heading is #1100ff only when sendid equals the principal id passed to the builder. Any
    // other sender, the class included, gets #ff4444.
    void headingColourBySender_data()
    {
        QTest::addColumn<int>("sendid");
        QTest::addColumn<QString>("colour");
        QTest::newRow("the principal") << kPrincipal << QStringLiteral("#1100ff");
        QTest::newRow("a teacher") << 900 << QStringLiteral("#ff4444");
        QTest::newRow("a class") << kClass << QStringLiteral("#ff4444");
    }
    void headingColourBySender()
    {
        QFETCH(int, sendid);
        QFETCH(QString, colour);
        const QList<Block> blocks = readBlocks(BuildHistoryFragment({row(sendid, QStringLiteral("t"))}, kPrincipal, QString()));
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first().headColour, colour);
    }

    // Texts and names reach the page as text: nothing in them can open an element.
    void textsAreEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sender");
        QTest::newRow("script") << QStringLiteral("<script>alert(1)</script>") << QStringLiteral("王老师");
        QTest::newRow("handler") << QStringLiteral("<img src=x onerror=alert(1)>") << QStringLiteral("王老师");
        QTest::newRow("name") << QStringLiteral("hi") << QStringLiteral("<b onclick=\"x()\">&amp;</b>");
        QTest::newRow("attribute") << QStringLiteral("\"' /> <i>") << QStringLiteral("'\"");
    }
    void textsAreEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, sender);
        HistoryRow r = row(900, text, sender);
        // The attachment list carries a quote and a script, to test how the f attribute is
        // written.
        r.att = QStringLiteral("\"><script>x()</script>");
        const QString fragment = BuildHistoryFragment({r}, kPrincipal, QString());
        QVERIFY(!fragment.contains(QStringLiteral("<script")));
        QVERIFY(!fragment.contains(QStringLiteral("<img")));
        QVERIFY(!fragment.contains(QStringLiteral("<i>")));
        const QList<Block> blocks = readBlocks(fragment);
        QCOMPARE(blocks.size(), 1);
        // Reading back through the XML parser returns each value as given. So "&amp;" in a name
        // comes back as those five characters: it was escaped in turn, not passed through.
        QCOMPARE(blocks.first().text, text);
        QCOMPARE(blocks.first().heading, sender + QStringLiteral("->大一班"));
        QCOMPARE(blocks.first().files, r.att);
    }

    // An HTML parser would leave "<div/>" open and nest the next blocks inside it.
    void emptyTextsKeepTheirEndTags()
    {
        // A row with an empty text and an empty time, followed by an ordinary row.
        HistoryRow empty = row(900, QString());
        empty.intime.clear();
        const QString fragment = BuildHistoryFragment({empty, row(900, QStringLiteral("next"))}, kPrincipal, QString());
        // No self-closing tag may appear anywhere. The empty message div must carry an explicit
        // end tag so that the second block stays its sibling.
        QVERIFY2(!fragment.contains(QStringLiteral("/>")), qPrintable(fragment));
        QVERIFY(fragment.contains(QStringLiteral("<div class=\"m\"></div>")));
        const QList<Block> blocks = readBlocks(fragment);
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(blocks[0].text, QString());
        QCOMPARE(blocks[1].text, QStringLiteral("next"));
    }

    void noRowsNoFragment()
    {
        // With no rows the result is an empty string, not an empty wrapper.
        QCOMPARE(BuildHistoryFragment({}, kPrincipal, QString()), QString());
    }

    // Pages hold 20 messages, so pageCount is messages / 20 rounded up: 21 messages give 2 pages
    // of 20 and 1 rows. The requested page is pulled into 1..pageCount, so 9 gives 2 and 0 gives
    // 1. With no messages, page and pageCount are both 0.
    void pagesOfTwenty_data()
    {
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << 0 << 1 << 0 << 0 << 0;
        QTest::newRow("20") << 20 << 1 << 1 << 1 << 20;
        QTest::newRow("21, first page") << 21 << 1 << 1 << 2 << 20;
        QTest::newRow("21, second page") << 21 << 2 << 2 << 2 << 1;
        QTest::newRow("21, beyond the last") << 21 << 9 << 2 << 2 << 1;
        QTest::newRow("21, below the first") << 21 << 0 << 1 << 2 << 20;
    }
    void pagesOfTwenty()
    {
        QFETCH(int, messages);
        QFETCH(int, requested);
        MessagingDir dir;
        QVERIFY(dir.isValid());
        // Writes the rows into the local tables under the given garden.
        QVERIFY(dir.store(messagesInMay(messages), kGarden));
        const HistoryPage page = LoadHistoryPage(dir.path(), kGarden, kClass, kMay, requested);
        QVERIFY(page.ok);
        QCOMPARE(page.count, messages);
        // QTEST compares against the column of the same name in the current data row.
        QTEST(page.page, "page");
        QTEST(page.pageCount, "pageCount");
        QTEST(int(page.rows.size()), "rows");
    }

    // Ids 3 and 4 fall outside the range, 5 goes to another class and 8 is in another garden. That
    // leaves 2 (2 May), 6 (6 May) and 1 (20 May), oldest first.
    void oldestFirstWithinTheRangeAndClass()
    {
        MessagingDir dir;
        QList<ReplyRow> rows{toClass(1, QStringLiteral("2024-05-20T10:00:00")), toClass(2, QStringLiteral("2024-05-02T10:00:00")),
                             toClass(3, QStringLiteral("2024-04-30T23:59:59")), toClass(4, QStringLiteral("2024-06-01T00:00:00"))};
        ReplyRow otherClass = toClass(5, QStringLiteral("2024-05-05T10:00:00"));
        otherClass.RvId = QStringLiteral("32");
        ReplyRow fromClass = toClass(6, QStringLiteral("2024-05-06T10:00:00"));
        // A message sent by the class to someone else still counts, so the class is matched as
        // sender as well as receiver.
        fromClass.SendId = QString::number(kClass);
        fromClass.RvId = QStringLiteral("77");
        rows << otherClass << fromClass;
        QVERIFY(dir.store(rows, kGarden));
        QVERIFY(dir.store({toClass(8, QStringLiteral("2024-05-07T10:00:00"))}, kGarden + 1));
        const HistoryPage page = LoadHistoryPage(dir.path(), kGarden, kClass, kMay, 1);
        QVERIFY(page.ok);
        QCOMPARE(page.count, 3);
        QList<int> ids;
        for (const HistoryRow& r : page.rows)
            ids << r.MsgId;
        QCOMPARE(ids, (QList<int>{2, 6, 1}));
        QCOMPARE(page.rows[1].sendid, kClass);
        // sendid and Rvid come back as numbers from the stored strings.
        QCOMPARE(page.rows[1].Rvid, 77);
    }

    // One block per relation row of the class: a message to three receivers of the class's.
    void threeReceiversThreeBlocks()
    {
        MessagingDir dir;
        ReplyRow r = toClass(1, QStringLiteral("2024-05-10T08:00:00"));
        r.SendId = QString::number(kClass);
        r.SendName = QStringLiteral("大一班");
        // Receiver ids are comma-separated and names semicolon-separated, paired by position.
        r.RvId = QStringLiteral("101,102,103");
        r.RvName = QStringLiteral("小明;小红;小刚");
        QVERIFY(dir.store({r}, kGarden));
        const HistoryPage page = LoadHistoryPage(dir.path(), kGarden, kClass, kMay, 1);
        QVERIFY(page.ok);
        // count is messages (1), while rows has one entry per receiver (3).
        QCOMPARE(page.count, 1);
        QCOMPARE(page.rows.size(), 3);
        const QList<Block> blocks = readBlocks(BuildHistoryFragment(page.rows, kPrincipal, QString()));
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(blocks[0].heading, QStringLiteral("大一班->小明"));
        QCOMPARE(blocks[2].heading, QStringLiteral("大一班->小刚"));
    }

    void noClassFindsNothing()
    {
        MessagingDir dir;
        QVERIFY(dir.store(messagesInMay(3), kGarden));
        // Class -1 is no error: ok stays true, with page 0 of 0 and no rows.
        const HistoryPage page = LoadHistoryPage(dir.path(), kGarden, -1, kMay, 1);
        QVERIFY(page.ok);
        QCOMPARE(page.page, 0);
        QCOMPARE(page.pageCount, 0);
        QVERIFY(page.rows.isEmpty());
    }

    void databaseErrorIsReported()
    {
        MessagingDir dir;
        QVERIFY(dir.store(messagesInMay(3), kGarden));
        // With the relation table gone the query fails, and the page reports ok false with no
        // rows.
        dir.run(QStringLiteral("DROP TABLE MsgRelation"));
        const HistoryPage page = LoadHistoryPage(dir.path(), kGarden, kClass, kMay, 1);
        QVERIFY(!page.ok);
        QVERIFY(page.rows.isEmpty());
    }
};

QTEST_GUILESS_MAIN(HistoryEngineTest)
#include "test_history_engine.moc"
