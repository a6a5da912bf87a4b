// The message list and sending against the demo service: shapes, windows, send then list.
#include "db/db_connection.h"
#include "service_client.h"

#include <QDir>
#include <QSet>
#include <QTest>

namespace {

// One listed message as a map from field name to text; a missing field reads as an empty string
// through operator[].
struct Row {
    QMap<QString, QString> fields;
    QString operator[](const QString& name) const { return fields.value(name); }
};

// The eleven fields each row must carry; list copies only these.
const QStringList kRowFields = {"MsgId",  "InTime",   "MsgInfo",  "IsSms", "Att",   "sType",
                                "HttpHost", "SendId", "SendName", "RvId",  "RvName"};

}  // namespace

class ServiceMessagesTest : public QObject {
    Q_OBJECT

    DemoService service_;

    // Calls GetAllMessageListXml2 for one user and time window and turns each row under REGION
    // into a Row. A failed call is only warned about and yields no rows.
    QList<Row> list(int userId, const QString& start, const QString& end)
    {
        const ServiceCall call = callService(service_, QStringLiteral("GetAllMessageListXml2"),
                                             {QStringLiteral("userid"), QString::number(userId),
                                              QStringLiteral("start"), start, QStringLiteral("end"), end});
        if (!call.ok)
            qWarning() << call.error;
        CXmlDocument doc = replyDocument(call);
        QList<Row> rows;
        if (!doc.FindElement("REGION"))
            return rows;
        while (doc.FindChild("row")) {
            Row row;
            doc.EnterChild();
            for (const QString& field : kRowFields) {
                // Rewinding before each field lets the fields be found in any order inside the
                // row.
                doc.RestartChildren();
                if (doc.FindChild(field))
                    row.fields.insert(field, doc.ChildText());
            }
            // Returning to REGION makes the next FindChild("row") continue after this row.
            doc.LeaveToParent();
            rows.append(row);
        }
        return rows;
    }

    QString send(const QString& xml)
    {
        // NewMasterSendMsg answers plain text: a positive message id, or the 0, -1 and -2 the
        // tests below expect. Transport failures get a prefix, so they never match.
        const ServiceCall call = callService(service_, QStringLiteral("NewMasterSendMsg"), {QStringLiteral("xml"), xml}, false);
        return call.ok ? call.result : QStringLiteral("failed: ") + call.error;
    }

    // Builds the single region element the send method takes. The tests use rtype 1 for children
    // and 2 for teachers; rids is a list of id,number| entries.
    static QString request(const QString& rtype, const QString& rids, const QString& msg, const QString& sms = "0",
                           const QString& att = {}, int gid = kGardenId, int tid = kPrincipalId)
    {
        CXmlDocument doc;
        doc.AppendElement("region");
        doc.SetAttribute("gid", QString::number(gid));
        doc.SetAttribute("tid", QString::number(tid));
        doc.SetAttribute("rtype", rtype);
        doc.SetAttribute("rids", rids);
        doc.SetAttribute("msg", msg);
        doc.SetAttribute("isSms", sms);
        doc.SetAttribute("sendTime", QString());
        doc.SetAttribute("att", att);
        return doc.Text();
    }

    // children (id, name) and teachers of the sample, from the sign-in reply
    QList<QPair<int, QString>> children_;
    QList<QPair<int, QString>> teachers_;

private slots:
    void initTestCase()
    {
        // 3 classes of 6 children and 200 messages.
        QVERIFY2(service_.start({}, sampleArguments(3, 6, 200)),
                 qPrintable(service_.error()));
        CXmlDocument doc = replyDocument(callService(
            service_, QStringLiteral("NewMasterLogin"),
            {QStringLiteral("uname"), kPrincipal, QStringLiteral("spass"), kPrincipalPassword,
             QStringLiteral("lastupdatetime"), QString()}));
        QVERIFY(doc.FindElement("T"));
        QVERIFY(doc.FindChild("G"));
        QVERIFY(doc.EnterChild());
        // CB and CT differ in their second letter, which picks the target list and the name
        // attribute: BN for children, N for teachers.
        for (const char* group : {"CB", "CT"}) {
            doc.RestartChildren();
            while (doc.FindChild(group)) {
                doc.EnterChild();
                while (doc.FindChild())
                    (group[1] == 'B' ? children_ : teachers_)
                        .append({doc.ChildAttribute("Id").toInt(), doc.ChildAttribute(group[1] == 'B' ? "BN" : "N")});
                doc.LeaveToParent();
            }
        }
        // 3 classes times 6 children gives 18; two teachers per class gives 6.
        QCOMPARE(children_.size(), 18);
        QCOMPARE(teachers_.size(), 6);
    }

    void sampleListHasEveryFieldAndOnlyTheUsersMessages()
    {
        // From 200 days back to tomorrow's midnight covers the whole sample.
        const QList<Row> rows = list(kPrincipalId, dayBound(-200), dayBound(1));
        QVERIFY(rows.size() > 100);
        QString previous;
        int withAttachments = 0;
        int withSeveralReceivers = 0;
        for (const Row& row : rows) {
            QCOMPARE(row.fields.size(), kRowFields.size());
            const QStringList ids = row["RvId"].split(u',');
            // Receiver ids are comma-separated and names semicolon-separated, so both splits must
            // give the same count.
            const QStringList names = row["RvName"].split(u';');
            QCOMPARE(ids.size(), names.size());
            QVERIFY(row["SendId"].toInt() == kPrincipalId || ids.contains(QString::number(kPrincipalId)));
            QCOMPARE(row["HttpHost"], service_.host());
            QVERIFY(!row["MsgInfo"].isEmpty() && !row["SendName"].isEmpty());
            QVERIFY(row["IsSms"] == u"0" || row["IsSms"] == u"1");
            // InTime uses a space separator; swapping in T makes it ISO, and plain string
            // comparison then checks the ascending order.
            const QString time = QString(row["InTime"]).replace(u' ', u'T');
            QVERIFY2(QDateTime::fromString(time, Qt::ISODate).isValid(), qPrintable(row["InTime"]));
            QVERIFY(time >= previous);
            previous = time;
            withSeveralReceivers += ids.size() > 1;
            if (!row["Att"].isEmpty()) {
                ++withAttachments;
                // Each attachment entry ends with a colon.
                QVERIFY2(row["Att"].endsWith(u':'), qPrintable(row["Att"]));
            }
        }
        QVERIFY(withAttachments > 10);
        QVERIFY(withSeveralReceivers > 10);
    }

    void sampleAttachmentsCanBeDownloaded()
    {
        const QList<Row> rows = list(kPrincipalId, dayBound(-200), dayBound(1));
        int checked = 0;
        for (const Row& row : rows) {
            // Each entry is name|stored. The stored part names the file under /Attachments on the
            // row's host, and the file body must start with the UTF-8 bytes of the name. Five
            // downloads are enough; reaching the end without any fails.
            for (const QString& entry : row["Att"].split(u':', Qt::SkipEmptyParts)) {
                const QString stored = entry.section(u'|', 1);
                const HttpAnswer answer = httpGet(QStringLiteral("http://%1/Attachments/%2").arg(row["HttpHost"], stored));
                QCOMPARE(answer.status, 200);
                QVERIFY(answer.body.startsWith(entry.section(u'|', 0, 0).toUtf8()));
                if (++checked == 5)
                    return;
            }
        }
        QFAIL("no attachments in the sample");
    }

    void windowIsStartInclusiveEndExclusive()
    {
        const QList<Row> all = list(kPrincipalId, dayBound(-200), dayBound(1));
        QVERIFY(all.size() > 3);
        // The middle row's time bounds both windows. Rows at exactly that time must appear only in
        // the window that starts there, so the two counts add up to the total.
        const QString middle = QString(all[all.size() / 2]["InTime"]).replace(u' ', u'T');
        const QList<Row> from = list(kPrincipalId, middle, dayBound(1));
        const QList<Row> before = list(kPrincipalId, dayBound(-200), middle);
        QCOMPARE(from.size() + before.size(), all.size());
        QCOMPARE(QString(from.first()["InTime"]).replace(u' ', u'T'), middle);
        // A window from tomorrow to the day after holds nothing.
        QVERIFY(list(kPrincipalId, dayBound(1), dayBound(2)).isEmpty());
    }

    void sentMessageIsListedForSenderAndReceivers()
    {
        const auto [firstId, firstName] = children_[0];
        const auto [secondId, secondName] = children_[7];
        // Quotes, an ampersand and angle brackets check that the text survives XML on the way in
        // and out.
        const QString text = QStringLiteral("明天的'亲子活动' & <游戏> 改到下午");
        const QString att = QStringLiteral("安排.txt|0A1B2C3D-0000-abcd-0102-030405060708.txt:");
        // Two children as id,2001| entries, with SMS on and one attachment.
        const QString reply = send(request("1", QStringLiteral("%1,2001|%2,2002|").arg(firstId).arg(secondId), text, "1", att));
        bool ok = false;
        const int id = reply.toInt(&ok);
        QVERIFY2(ok && id > 0, qPrintable(reply));

        // Searches one user's list from yesterday to tomorrow for the new id and returns an empty
        // Row when it is absent.
        const auto find = [&](int user) {
            for (const Row& row : list(user, dayBound(-1), dayBound(1)))
                if (row["MsgId"].toInt() == id)
                    return row;
            return Row{};
        };
        for (int user : {kPrincipalId, firstId, secondId}) {
            const Row row = find(user);
            QVERIFY2(!row.fields.isEmpty(), qPrintable(QString::number(user)));
            QCOMPARE(row["MsgInfo"], text);
            QCOMPARE(row["Att"], att);
            QCOMPARE(row["IsSms"], QStringLiteral("1"));
            QCOMPARE(row["SendId"], QString::number(kPrincipalId));
            QCOMPARE(row["SendName"], QStringLiteral("林园长"));
            // The sender and each receiver see one row naming both receivers, ids joined by a
            // comma and names by a semicolon.
            QCOMPARE(row["RvId"], QStringLiteral("%1,%2").arg(firstId).arg(secondId));
            QCOMPARE(row["RvName"], firstName + u';' + secondName);
        }
        // children_[1] was not addressed, so the message must be missing from their list.
        QVERIFY(find(children_[1].first).fields.isEmpty());

        // A teachers' request with a different text gets a new, larger id.
        const QString toTeacher = send(request("2", QStringLiteral("%1,0|").arg(teachers_[2].first), QStringLiteral("开会")));
        QVERIFY(toTeacher.toInt() > id);
    }

    void teachersRequestOfTheSameSendJoinsTheChildrensMessage()
    {
        const auto [childId, childName] = children_[3];
        const auto [teacherId, teacherName] = teachers_[1];
        const QString text = QStringLiteral("全园通知：周五停水");
        // The same text sent to a teacher after a children's send returns the same id, because it
        // joins that message.
        const int id = send(request("1", QStringLiteral("%1,2001|").arg(childId), text)).toInt();
        QVERIFY(id > 0);
        QCOMPARE(send(request("2", QStringLiteral("%1,0|").arg(teacherId), text)).toInt(), id);

        int rows = 0;
        for (const Row& row : list(kPrincipalId, dayBound(-1), dayBound(1))) {
            if (row["MsgInfo"] != text)
                continue;
            ++rows;
            QCOMPARE(row["RvId"], QStringLiteral("%1,%2").arg(childId).arg(teacherId));
            QCOMPARE(row["RvName"], childName + u';' + teacherName);
        }
        // Once joined, the principal sees a single row with the child and the teacher as
        // receivers.
        QCOMPARE(rows, 1);

        // another text, or a second teachers' request, is a message of its own
        const int other = send(request("2", QStringLiteral("%1,0|").arg(teacherId), text)).toInt();
        // Only the first teachers' request joins; repeating it gets a higher id.
        QVERIFY(other > id);
        QVERIFY(send(request("2", QStringLiteral("%1,0|").arg(teacherId), QStringLiteral("另一条"))).toInt() > other);
    }

    void badDocumentsAreRefused_data()
    {
        QTest::addColumn<QString>("xml");
        const QString child = QString::number(100001);
        QTest::newRow("not XML") << "<region gid=";
        QTest::newRow("no region") << "<other gid=\"1001\"/>";
        QTest::newRow("empty") << "";
        QTest::newRow("unknown garden") << request("1", child + ",2001|", "x", "0", {}, 9999);
        QTest::newRow("sender not of the garden") << request("1", child + ",2001|", "x", "0", {}, kGardenId, 30001);
        QTest::newRow("no receivers") << request("1", "", "x");
        QTest::newRow("unknown receiver") << request("1", "999999,2001|", "x");
        QTest::newRow("a teacher among children") << request("1", "30001,0|", "x");
        QTest::newRow("a child among teachers") << request("2", child + ",2001|", "x");
        QTest::newRow("receiver id not a number") << request("1", "abc,2001|", "x");
        QTest::newRow("audience 3") << request("3", child + ",2001|", "x");
        QTest::newRow("blank text") << request("1", child + ",2001|", "   ");
        QTest::newRow("isSms not a flag") << request("1", child + ",2001|", "x", "yes");
        QTest::newRow("quote in the ids") << request("1", child + "' OR 1=1 --,2001|", "x");
    }
    void badDocumentsAreRefused()
    {
        QFETCH(QString, xml);
        // Every bad document is answered with 0 rather than a transport error.
        QCOMPARE(send(xml), QStringLiteral("0"));
    }

    void smsQuotaIsEnforced()
    {
        {
            CDbConnection db;
            db.open(QDir(service_.dataDir()).filePath(QStringLiteral("service.db")));
            // Leaves room for exactly one SMS in the garden's quota; the block ends the
            // connection's lifetime before the service is called.
            db.runStatement(QStringLiteral("UPDATE garden SET sms_sent = sms_total - 1"));
        }
        const QString two = QStringLiteral("%1,2001|%2,2001|").arg(children_[0].first).arg(children_[1].first);
        // Two SMS receivers exceed the one unit left, so the answer is -1. Without SMS the quota
        // does not matter. One receiver uses the last unit, and any SMS after that is -1.
        QCOMPARE(send(request("1", two, QStringLiteral("短信"), "1")), QStringLiteral("-1"));
        QVERIFY(send(request("1", two, QStringLiteral("不发短信"), "0")).toInt() > 0);
        const QString one = QStringLiteral("%1,2001|").arg(children_[0].first);
        QVERIFY(send(request("1", one, QStringLiteral("最后一条短信"), "1")).toInt() > 0);
        QCOMPARE(send(request("1", one, QStringLiteral("超出配额"), "1")), QStringLiteral("-1"));
    }

    void storeFailureAnswersMinusTwo()
    {
        {
            CDbConnection db;
            db.open(QDir(service_.dataDir()).filePath(QStringLiteral("service.db")));
            // Dropping the receiver table breaks message storage for the rest of the run, so this
            // test must come after the others that send.
            db.runStatement(QStringLiteral("DROP TABLE receiver"));
        }
        QCOMPARE(send(request("1", QStringLiteral("%1,2001|").arg(children_[0].first), QStringLiteral("x"))),
                 QStringLiteral("-2"));
        // the service is still there
        QVERIFY(callService(service_, QStringLiteral("EditMsPass2"),
                            {QStringLiteral("uname"), kPrincipal, QStringLiteral("spass"), QStringLiteral("bad"),
                             QStringLiteral("newspass"), QStringLiteral("abcdef")},
                            false)
                    .ok);
    }
};

QTEST_GUILESS_MAIN(ServiceMessagesTest)
#include "test_service_messages.moc"
