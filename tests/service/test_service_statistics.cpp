// Usage statistics of the demo service against figures counted here from its stored activity.
#include "db/db_connection.h"
#include "service_client.h"

#include <QDir>
#include <QTest>
#include <map>
#include <set>

namespace {

// the activity kinds as the service stores them, with the attribute each one counts into
const std::map<int, QString> kKindAttribute = {{1, "flowerNum"}, {2, "tUpJpgNum"}, {3, "tUpFlvNum"},
                                               {5, "loginNum"},  {6, "downNum"},   {7, "sUpNum"}};
// The count attributes every row is checked for. msgNum has no activity kind and is counted from
// the message tables; compare adds IsGrowth to this list.
const QStringList kCounts = {"flowerNum", "tUpJpgNum", "tUpFlvNum", "msgNum", "loginNum", "downNum", "sUpNum"};

using Figures = std::map<QString, int>;

// Expected figures for each child and each class, keyed by id, and for the whole garden. The
// days-since-last-login strings are kept alongside, and a days string is empty when there was no
// login.
struct Expected {
    std::map<int, Figures> children;
    std::map<int, Figures> classes;
    Figures garden;
    std::map<int, QString> childDays;
    std::map<int, QString> classDays;
    QString gardenDays;
};

// Whole days from the date part of an ISO timestamp to today, so a login yesterday at any hour
// gives 1. An empty timestamp gives an empty string rather than a number.
QString days(const QString& lastLogin)
{
    if (lastLogin.isEmpty())
        return {};
    return QString::number(QDateTime::fromString(lastLogin, Qt::ISODate).date().daysTo(QDate::currentDate()));
}

// Walks every stored row and counts what falls into [start, end).
Expected countStored(const QString& dbFile, const QString& start, const QString& end)
{
    CDbConnection db;
    db.open(dbFile);
    Expected e;
    std::map<int, int> classOf;
    std::map<int, std::set<int>> membersOf;
    std::map<int, QString> lastLogin;
    // IsGrowth is the child's growth_open value, summed for its class and for the garden, so a
    // class where three children have 1 expects 3.
    for (CDbQuery q = db.runQuery("SELECT id, class_id, growth_open FROM child"); !q.atEnd(); q.advance()) {
        const int id = q.intColumn("id");
        classOf[id] = q.intColumn("class_id");
        membersOf[classOf[id]].insert(id);
        e.children[id]["IsGrowth"] = q.intColumn("growth_open");
        e.classes[classOf[id]]["IsGrowth"] += q.intColumn("growth_open");
        e.garden["IsGrowth"] += q.intColumn("growth_open");
    }
    // Teachers are members of their class for message counting only; they get no figures of their
    // own.
    for (CDbQuery q = db.runQuery("SELECT id, class_id FROM teacher"); !q.atEnd(); q.advance())
        membersOf[q.intColumn("class_id")].insert(q.intColumn("id"));
    // Each class's own id is added to its members, so a message sent by or to the class id counts
    // for that class.
    for (auto& [klass, members] : membersOf)
        members.insert(klass);
    for (CDbQuery q = db.runQuery("SELECT child_id, kind, at FROM activity"); !q.atEnd(); q.advance()) {
        const int child = q.intColumn("child_id");
        const QString at = q.textColumn("at");
        // The last login is tracked up to end regardless of start, so the days figure can come
        // from a login before the window. Timestamps compare as text, which orders them by time
        // while they share one ISO format. An unset entry is empty and loses to any timestamp.
        if (q.intColumn("kind") == 5 && at < end && at > lastLogin[child])
            lastLogin[child] = at;
        // The window is half-open: a row stamped exactly at end belongs to the next window.
        if (at < start || at >= end)
            continue;
        // map::at throws std::out_of_range for a kind not in the table, such as 4.
        const QString attribute = kKindAttribute.at(q.intColumn("kind"));
        ++e.children[child][attribute];
        ++e.classes[classOf[child]][attribute];
        ++e.garden[attribute];
    }
    std::map<int, std::set<int>> involved;  // message → sender and receivers
    for (CDbQuery q = db.runQuery("SELECT id, sender_id, in_time FROM message"); !q.atEnd(); q.advance())
        if (q.textColumn("in_time") >= start && q.textColumn("in_time") < end)
            involved[q.intColumn("id")].insert(q.intColumn("sender_id"));
    // Receivers join the set of an in-window message only. The set keeps a person who is both
    // sender and receiver once.
    for (CDbQuery q = db.runQuery("SELECT message_id, receiver_id FROM receiver"); !q.atEnd(); q.advance())
        if (involved.count(q.intColumn("message_id")))
            involved[q.intColumn("message_id")].insert(q.intColumn("receiver_id"));
    // The garden counts messages, not participants.
    e.garden["msgNum"] = int(involved.size());
    // For each message and class, every involved child of that class gains one, and the class
    // gains at most one if any member took part. Example: a message between children A and B of
    // class 2 and child C of class 3 adds one to each of A, B and C, one to class 2, one to class
    // 3 and one to the garden.
    for (const auto& [message, people] : involved) {
        for (const auto& [klass, members] : membersOf) {
            bool counted = false;
            for (int person : people) {
                if (classOf.count(person) && classOf[person] == klass)
                    ++e.children[person]["msgNum"];
                if (!counted && members.count(person)) {
                    ++e.classes[klass]["msgNum"];
                    counted = true;
                }
            }
        }
    }
    QString gardenLast;
    // Every child gets a days entry, which is empty without a login. classDays first collects each
    // class's latest login text, and gardenLast tracks the latest login over all children.
    for (const auto& [child, klass] : classOf) {
        e.childDays[child] = days(lastLogin[child]);
        QString& classLast = e.classDays[klass];
        if (lastLogin[child] > gardenLast)
            gardenLast = lastLogin[child];
        // the class's latest, kept as the time until the end
        if (lastLogin[child] > classLast)
            classLast = lastLogin[child];
    }
    // Converted only after the loop, because the comparisons above need the timestamps, not day
    // counts.
    for (auto& [klass, last] : e.classDays)
        last = days(last);
    e.gardenDays = days(gardenLast);
    return e;
}

}  // namespace

class ServiceStatisticsTest : public QObject {
    Q_OBJECT

    DemoService service_;

    // Fetches usage records for [start, end) of one garden, the sample garden unless gid is given.
    CXmlDocument records(const QString& start, const QString& end, const QString& gid = QString::number(kGardenId))
    {
        return replyDocument(callService(service_, QStringLiteral("GetSRecordsByGidXml"),
                                         {QStringLiteral("gid"), gid, QStringLiteral("start"), start,
                                          QStringLiteral("end"), end}));
    }

    // Every count and IsGrowth must equal the expected figure, with a missing figure meaning 0.
    // days must match as text, so an expected empty string requires an empty attribute. A failed
    // check returns from this helper only.
    static void compare(const CXmlDocument& doc, const Figures& expected, const QString& days, const QString& what)
    {
        for (const QString& name : kCounts + QStringList{QStringLiteral("IsGrowth")}) {
            const int want = expected.count(name) ? expected.at(name) : 0;
            QVERIFY2(doc.ChildAttribute(name) == QString::number(want),
                     qPrintable(QStringLiteral("%1 %2: %3, expected %4").arg(what, name, doc.ChildAttribute(name)).arg(want)));
        }
        QVERIFY2(doc.ChildAttribute("days") == days,
                 qPrintable(QStringLiteral("%1 days: %2, expected %3").arg(what, doc.ChildAttribute("days"), days)));
    }

private slots:
    void initTestCase()
    {
        // The row counts asserted below, 32 children and 4 classes, depend on the sample these
        // arguments create.
        QVERIFY2(service_.start({}, sampleArguments(4, 8, 150)),
                 qPrintable(service_.error()));
    }

    void recordsMatchTheStoredActivity_data()
    {
        // Offsets in days handed to dayBound for start and end. The last row tests a window before
        // the sample's activity.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("the last 30 days") << -30 << 1;
        QTest::newRow("the month before") << -60 << -30;
        QTest::newRow("a single day") << -3 << -2;
        QTest::newRow("before the sample") << -400 << -300;
    }
    void recordsMatchTheStoredActivity()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        const Expected e = countStored(QDir(service_.dataDir()).filePath("service.db"), dayBound(from), dayBound(to));
        if (from == -30)  // the sample is busy lately: the comparison below is not of zeros
            QVERIFY(e.garden.at("loginNum") > 100 && e.garden.at("msgNum") > 10 && e.garden.at("tUpJpgNum") > 10);
        CXmlDocument doc = records(dayBound(from), dayBound(to));
        QVERIFY(doc.FindElement("REGION"));
        int children = 0;
        int classes = 0;
        int gardens = 0;
        while (doc.FindChild("row")) {
            // Row Type 1 is a child, 2 a class, and anything else must be 4, the garden. iOrdinal
            // is the id looked up in the expected figures.
            const int type = doc.ChildAttribute("Type").toInt();
            const int id = doc.ChildAttribute("iOrdinal").toInt();
            if (type == 1) {
                ++children;
                QVERIFY(e.children.count(id));
                compare(doc, e.children.at(id), e.childDays.at(id), QStringLiteral("child %1").arg(id));
            } else if (type == 2) {
                ++classes;
                QVERIFY(e.classes.count(id));
                compare(doc, e.classes.at(id), e.classDays.at(id), QStringLiteral("class %1").arg(id));
            } else {
                QCOMPARE(type, 4);
                ++gardens;
                compare(doc, e.garden, e.gardenDays, QStringLiteral("garden"));
            }
            // compare's failures only leave compare, so the loop stops here instead of adding one
            // message per remaining row.
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(children, 32);
        QCOMPARE(classes, 4);
        QCOMPARE(gardens, 1);
    }

    void childRowsNameTheirClass()
    {
        CXmlDocument login = replyDocument(callService(
            service_, QStringLiteral("NewMasterLogin"),
            {QStringLiteral("uname"), kPrincipal, QStringLiteral("spass"), kPrincipalPassword,
             QStringLiteral("lastupdatetime"), QString()}));
        // The login reply lists classes as CB elements with a GCId, each holding B elements whose
        // Id is a child. This builds a map from child id to class id.
        QVERIFY(login.FindElement("T") && login.FindChild("G") && login.EnterChild());
        QMap<QString, QString> classOf;
        while (login.FindChild("CB")) {
            const QString klass = login.ChildAttribute("GCId");
            login.EnterChild();
            while (login.FindChild("B"))
                classOf[login.ChildAttribute("Id")] = klass;
            login.LeaveToParent();
        }
        CXmlDocument doc = records(dayBound(-30), dayBound(1));
        QVERIFY(doc.FindElement("REGION"));
        int rows = 0;
        while (doc.FindChild("row"))
            if (doc.ChildAttribute("Type") == u"1") {
                // Each child row's Gcid must equal the class from the login. An id the login did
                // not list maps to an empty string.
                QCOMPARE(doc.ChildAttribute("Gcid"), classOf.value(doc.ChildAttribute("iOrdinal")));
                ++rows;
            }
        // Every child the login listed must have had a row.
        QCOMPARE(rows, classOf.size());
    }

    void growthProfilesAreFractions()
    {
        CXmlDocument doc = replyDocument(callService(service_, QStringLiteral("GetNMTPecrentByGid"),
                                                     {QStringLiteral("gid"), QString::number(kGardenId)}));
        QVERIFY(doc.FindElement("region"));
        CDbConnection db;
        db.open(QDir(service_.dataDir()).filePath("service.db"));
        int rows = 0;
        while (doc.FindChild("u")) {
            ++rows;
            // Each u element is checked against the child's stored row: class, growth fraction and
            // profile flag.
            const CDbQuery child = db.runQuery("SELECT class_id, growth_done, new_profile FROM child WHERE id = ?",
                                               {doc.ChildAttribute("userid").toInt()});
            QVERIFY(!child.atEnd());
            QCOMPARE(doc.ChildAttribute("gcid").toInt(), child.intColumn("class_id"));
            bool ok = false;
            const double fraction = doc.ChildAttribute("tpecrent").toDouble(&ok);
            // The fraction must parse, lie in [0, 1] and equal the stored text value. QCOMPARE on
            // doubles compares fuzzily.
            QVERIFY(ok && fraction >= 0.0 && fraction <= 1.0);
            QCOMPARE(fraction, child.textColumn("growth_done").toDouble());
            QCOMPARE(doc.ChildAttribute("newprofile").toInt(), child.intColumn("new_profile"));
        }
        QCOMPARE(rows, 32);
    }

    void unknownGardenHasNoRows()
    {
        // An id with no garden still yields a REGION element, just without rows.
        CXmlDocument doc = records(dayBound(-30), dayBound(1), QStringLiteral("4242"));
        QVERIFY(doc.FindElement("REGION"));
        QVERIFY(!doc.FindChild("row"));
    }
};

QTEST_GUILESS_MAIN(ServiceStatisticsTest)
#include "test_service_statistics.moc"
