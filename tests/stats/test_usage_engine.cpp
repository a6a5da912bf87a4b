// The statistics engine on crafted replies: applying figures, the four tables, the detail links,
// the date strings, the chart's lagging bars and the CSV text.
#include "core/stats/usage_chart_data.h"
#include "core/stats/usage_export.h"
#include "core/stats/usage_range.h"
#include "core/stats/usage_reply.h"
#include "core/stats/usage_table.h"

#include <QTest>

using namespace stats;

namespace {

// The machine number is id × 10 as text; child 101 shows as 1010 in the class table.
BabyInfo baby(int id, int classId, const QString& name)
{
    BabyInfo b;
    b.BabyId = id;
    b.ClassId = classId;
    b.BabyName = name;
    b.BabyMarchineNum = QString::number(id * 10);
    return b;
}

// The class machine number is M followed by the id, e.g. M11.
ClassInfo klass(int id, const QString& name, QList<BabyInfo> babies)
{
    ClassInfo c;
    c.ClassId = id;
    c.ClassName = name;
    c.MachineNum = QStringLiteral("M%1").arg(id);
    c.babies = std::move(babies);
    return c;
}

// Class 11 holds children 101 and 102, class 12 holds child 201.
QList<ClassInfo> sampleGarden()
{
    return {klass(11, QStringLiteral("小一班"), {baby(101, 11, QStringLiteral("安安")), baby(102, 11, QStringLiteral("乐乐"))}),
            klass(12, QStringLiteral("中二班"), {baby(201, 12, QStringLiteral("朵朵"))})};
}

// One self-closing row element: Type selects garden, class or child, iOrdinal names the row, Gcid
// its class.
QString row(int type, int ordinal, int gcid, const QString& figures)
{
    return QStringLiteral("<row Type=\"%1\" iOrdinal=\"%2\" Gcid=\"%3\" %4/>").arg(type).arg(ordinal).arg(gcid).arg(figures);
}

// Distinct values 1 to 8 so each field can be told apart in the results.
const QString kAllFigures = QStringLiteral(
    "flowerNum=\"1\" tUpJpgNum=\"2\" tUpFlvNum=\"3\" msgNum=\"4\" loginNum=\"5\" downNum=\"6\" sUpNum=\"7\" "
    "days=\"8\" IsGrowth=\"1\"");

QStringList texts(const UsageRow& r)
{
    QStringList out;
    for (const UsageCell& c : r.cells)
        out << c.text;
    return out;
}

QList<bool> reds(const UsageRow& r)
{
    QList<bool> out;
    for (const UsageCell& c : r.cells)
        out << c.red;
    return out;
}

QList<bool> links(const UsageRow& r)
{
    QList<bool> out;
    for (const UsageCell& c : r.cells)
        out << c.link;
    return out;
}

}  // namespace

class UsageEngineTest : public QObject {
    Q_OBJECT

private slots:
    void recordsGoToTheGardenClassesAndChildren()
    {
        QList<ClassInfo> classes = sampleGarden();
        UsageRecord garden;
        // Type 4 fills the garden, 2 a class by iOrdinal, 1 a child by iOrdinal within the class
        // named by Gcid.
        const QString reply = QStringLiteral("<REGION>") + row(4, 1001, 0, kAllFigures) +
                              row(2, 12, 12, QStringLiteral("loginNum=\"9\" days=\"\"")) +
                              row(1, 102, 11, QStringLiteral("sUpNum=\"3\" days=\"0\" IsGrowth=\"1\"")) +
                              row(1, 101, 11, QStringLiteral("loginNum=\" 4 \" downNum=\"x\" days=\"\"")) +
                              row(1, 201, 11, QStringLiteral("loginNum=\"77\"")) +   // child not in that class
                              row(2, 99, 99, QStringLiteral("loginNum=\"77\"")) +    // class we do not have
                              row(3, 11, 11, QStringLiteral("loginNum=\"77\"")) +    // unknown type
                              QStringLiteral("</REGION>");
        QVERIFY(ApplyUsageRecords(reply, {garden, classes}));

        QCOMPARE(garden.flowerNum, 1);
        // From kAllFigures: sUpNum is 7 and days 8.
        QCOMPARE(garden.sUpNum, 7);
        QCOMPARE(garden.days, 8);
        QCOMPARE(garden.IsGrowth, 1);
        QCOMPARE(classes[1].usage.loginNum, 9);
        QCOMPARE(classes[1].usage.days, -1);  // empty: never signed in
        // msgNum is absent from the row, so it is 0.
        QCOMPARE(classes[1].usage.msgNum, 0);
        QCOMPARE(classes[0].usage.loginNum, 0);  // the unknown type left it alone
        QCOMPARE(classes[0].babies[1].usage.sUpNum, 3);
        QCOMPARE(classes[0].babies[1].usage.days, 0);
        // A value padded with spaces still reads as 4.
        QCOMPARE(classes[0].babies[0].usage.loginNum, 4);
        QCOMPARE(classes[0].babies[0].usage.downNum, 0);  // not a number: 0
        QCOMPARE(classes[0].babies[0].usage.days, -1);
        QCOMPARE(classes[1].babies[0].usage.loginNum, 0);  // its row named the wrong class
    }

    void figuresNotInTheReplyStay()
    {
        QList<ClassInfo> classes = sampleGarden();
        UsageRecord garden;
        // The first reply fills classes 11 and 12 and child 201.
        QVERIFY(ApplyUsageRecords(QStringLiteral("<REGION>") + row(2, 11, 11, kAllFigures) + row(2, 12, 12, kAllFigures) +
                                      row(1, 201, 12, kAllFigures) + QStringLiteral("</REGION>"),
                                  {garden, classes}));
        // the second fetch reports only class 11
        QVERIFY(ApplyUsageRecords(QStringLiteral("<REGION>") + row(2, 11, 11, QStringLiteral("loginNum=\"50\"")) +
                                      QStringLiteral("</REGION>"),
                                  {garden, classes}));
        QCOMPARE(classes[0].usage.loginNum, 50);
        QCOMPARE(classes[0].usage.flowerNum, 0);  // a reported row is filled whole
        // Class 12, absent from the second reply, keeps 5 logins and 8 days from the first.
        QCOMPARE(classes[1].usage.loginNum, 5);
        QCOMPARE(classes[1].usage.days, 8);
        QCOMPARE(classes[1].babies[0].usage.msgNum, 4);
    }

    void repliesWithoutTheirElementChangeNothing_data()
    {
        QTest::addColumn<QString>("reply");
        // Each parser needs its own root; the replace at the apply call turns this lowercase root
        // into the one the growth parser also rejects.
        QTest::newRow("other root") << QStringLiteral("<region>") + row(2, 11, 11, kAllFigures) + QStringLiteral("</region>");
        QTest::newRow("not xml") << QStringLiteral("Server was unable to process request.");
        QTest::newRow("empty") << QString();
    }
    void repliesWithoutTheirElementChangeNothing()
    {
        QFETCH(QString, reply);
        QList<ClassInfo> classes = sampleGarden();
        // Preset values that a rejected reply must leave as they are.
        classes[0].usage.loginNum = 6;
        classes[0].babies[0].tpecrent = 40;
        UsageRecord garden;
        garden.msgNum = 3;
        QVERIFY(!ApplyUsageRecords(reply, {garden, classes}));
        QVERIFY(!ApplyGrowthProfiles(reply.replace(QStringLiteral("region"), QStringLiteral("REGION")), {garden, classes}));
        QCOMPARE(classes[0].usage.loginNum, 6);
        QCOMPARE(classes[0].babies[0].tpecrent, 40);
        QCOMPARE(garden.msgNum, 3);
    }

    void percentIsTruncatedFromTheDecimal_data()
    {
        QTest::addColumn<QString>("fraction");
        QTest::addColumn<int>("percent");
        // PercentOf truncates the fraction × 100: 0.29 gives 29 and 0.57 gives 57, never one
        // lower.
        QTest::newRow("0.999") << "0.999" << 99;
        QTest::newRow("0.29 is not 28") << "0.29" << 29;
        QTest::newRow("0.57 is not 56") << "0.57" << 57;
        QTest::newRow("0.005") << "0.005" << 0;
        QTest::newRow("1") << "1" << 100;
        QTest::newRow("1.0") << "1.0" << 100;
        QTest::newRow("0") << "0" << 0;
        // Empty or non-numeric text gives 0.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("text") << "abc" << 0;
        // −0.015 × 100 is −1.5, truncated towards zero to −1.
        QTest::newRow("negative towards zero") << "-0.015" << -1;
    }
    void percentIsTruncatedFromTheDecimal()
    {
        QFETCH(QString, fraction);
        QFETCH(int, percent);
        QCOMPARE(PercentOf(fraction), percent);
    }

    void growthProfilesGoToKnownChildren()
    {
        QList<ClassInfo> classes = sampleGarden();
        UsageRecord garden;
        // Entries match on gcid and userid; the third names child 101 under class 12, where it is
        // not, and is ignored.
        QVERIFY(ApplyGrowthProfiles(QStringLiteral("<region><u gcid=\"11\" userid=\"101\" tpecrent=\"0.999\" newprofile=\"1\"/>"
                                                   "<u gcid=\"11\" userid=\"102\" tpecrent=\"0.5\" newprofile=\"0\"/>"
                                                   "<u gcid=\"12\" userid=\"101\" tpecrent=\"0.7\" newprofile=\"1\"/>"
                                                   "</region>"),
                                    {garden, classes}));
        // 0.999 truncates to 99 and newprofile="1" sets the flag.
        QCOMPARE(classes[0].babies[0].tpecrent, 99);
        QVERIFY(classes[0].babies[0].newprofile);
        QCOMPARE(classes[0].babies[1].tpecrent, 50);
        QVERIFY(!classes[0].babies[1].newprofile);
        // Child 201 had no matching entry and keeps 0.
        QCOMPARE(classes[1].babies[0].tpecrent, 0);
    }

    void gardenTables()
    {
        QList<ClassInfo> classes = sampleGarden();
        // Values in kAllFigures order: flowers 3, photos 0, videos 2, messages 1, logins 3,
        // downloads 0, uploads 5, days 2.
        classes[0].usage = {3, 0, 2, 1, 3, 0, 5, 2, 0};
        UsageRecord total;  // all zero

        const UsageTable parents = BuildGardenTable(total, classes, UsageView::Parents);
        QCOMPARE(parents.headings, (QStringList{"班级名称", "班级学号", "家长登录", "家长下载", "家长上传"}));
        QCOMPARE(parents.rows.size(), 3);
        QCOMPARE(parents.rows[0].kind, int(GardenTotalRow));
        QCOMPARE(texts(parents.rows[0]), (QStringList{"全园总计", "--", "0次", "0", "0"}));
        // The garden total's zero downloads and uploads are red.
        QCOMPARE(reds(parents.rows[0]), (QList<bool>{false, false, false, true, true}));  // its login stays black
        QCOMPARE(texts(parents.rows[1]), (QStringList{"小一班", "M11", "3次", "0", "5"}));
        QCOMPARE(reds(parents.rows[1]), (QList<bool>{false, false, false, true, false}));
        QCOMPARE(texts(parents.rows[2]), (QStringList{"中二班", "M12", "0次", "0", "0"}));
        // Class 12's zero login is red, unlike the garden total's.
        QCOMPARE(reds(parents.rows[2]), (QList<bool>{false, false, true, true, true}));
        QCOMPARE(parents.rows[2].kind, int(ClassUsageRow));
        QCOMPARE(parents.rows[2].id, 12);
        // The garden parents table has no link cells at all.
        for (const UsageRow& r : parents.rows)
            QVERIFY(!links(r).contains(true));

        const UsageTable teachers = BuildGardenTable(total, classes, UsageView::Teachers);
        QCOMPARE(teachers.headings, (QStringList{"班级名称", "班级学号", "得花数", "照片", "视频", "消息"}));
        QCOMPARE(texts(teachers.rows[1]), (QStringList{"小一班", "M11", "3", "0", "2", "1"}));
        QCOMPARE(links(teachers.rows[0]), (QList<bool>{false, false, false, false, false, false}));
        // In the teachers garden table only class rows' photos and videos are links.
        QCOMPARE(links(teachers.rows[1]), (QList<bool>{false, false, false, true, true, false}));
    }

    void classTables()
    {
        ClassInfo c = sampleGarden()[0];
        // Children cover never (−1), 5, 0 and 1 days since the last login.
        c.usage.loginNum = 0;
        c.usage.tUpJpgNum = 4;
        c.babies[0].usage.days = -1;
        c.babies[0].usage.IsGrowth = 1;
        c.babies[0].usage.loginNum = 3;
        c.babies[0].tpecrent = 99;
        c.babies[1].usage.days = 5;
        c.babies[1].usage.sUpNum = 2;
        c.babies << baby(103, 11, QStringLiteral("果果")) << baby(104, 11, QStringLiteral("豆豆"));
        c.babies[2].usage.days = 0;
        c.babies[3].usage.days = 1;

        const UsageTable parents = BuildClassTable(c, UsageView::Parents);
        QCOMPARE(parents.headings,
                 (QStringList{"孩子姓名", "孩子学号", "家长登录", "家长下载", "家长上传", "最后登录", "成长档案"}));
        QCOMPARE(parents.rows[0].kind, int(ClassUsageRow));
        QCOMPARE(parents.rows[0].id, 11);
        // The class total shows -- for last login and growth.
        QCOMPARE(texts(parents.rows[0]), (QStringList{"全班总计", "--", "0次", "0", "0", "--", "--"}));
        QCOMPARE(reds(parents.rows[0])[2], true);  // a class row's zero login is red
        // Child 101: machine 1010, days −1 gives 未曾登录, IsGrowth 1 gives 开通.
        QCOMPARE(texts(parents.rows[1]), (QStringList{"安安", "1010", "3次", "0", "0", "未曾登录", "开通"}));
        QCOMPARE(reds(parents.rows[1]), (QList<bool>{false, false, false, true, true, true, true}));
        // Among parent columns only a child's uploads is a link.
        QCOMPARE(links(parents.rows[1]), (QList<bool>{false, false, false, false, true, false, false}));
        // Child 102: uploads 2, five days gives 5天前, no growth gives 未开通.
        QCOMPARE(texts(parents.rows[2]).mid(4), (QStringList{"2", "5天前", "未开通"}));
        QCOMPARE(reds(parents.rows[2]).mid(2), (QList<bool>{true, true, false, false, true}));
        // days 0 reads 今天, days 1 reads 昨天.
        QCOMPARE(texts(parents.rows[3])[5], QStringLiteral("今天"));
        QCOMPARE(texts(parents.rows[4])[5], QStringLiteral("昨天"));
        QCOMPARE(parents.rows[4].kind, int(ChildUsageRow));
        QCOMPARE(parents.rows[4].id, 104);

        const UsageTable teachers = BuildClassTable(c, UsageView::Teachers);
        QCOMPARE(teachers.headings, (QStringList{"孩子名称", "孩子学号", "得花数", "照片", "视频", "消息", "成长档案"}));
        // The class total's photos come from its tUpJpgNum of 4.
        QCOMPARE(texts(teachers.rows[0]), (QStringList{"全班总计", "--", "0", "4", "0", "0", "--"}));
        QCOMPARE(links(teachers.rows[0]), (QList<bool>{false, false, false, true, true, false, false}));
        QCOMPARE(texts(teachers.rows[1]).last(), QStringLiteral("99%"));
        QCOMPARE(reds(teachers.rows[1]).last(), false);
        // Child rows link photos, videos, messages and growth in the teachers view.
        QCOMPARE(links(teachers.rows[1]), (QList<bool>{false, false, false, true, true, true, true}));
    }

    void detailLinks_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("link");
        QTest::addColumn<int>("kind");
        // kind 0 is the garden total, 1 a class row, 2 a child row.
        QTest::addColumn<int>("type");  // -1: opens nothing
        // Detail types: downloads 0, uploads 1, photos 2, videos 3, messages 4.
        QTest::newRow("photos of a class") << "照片" << "4" << true << 1 << 2;
        QTest::newRow("videos of a child") << "视频" << "1" << true << 2 << 3;
        QTest::newRow("messages") << "消息" << "12" << true << 2 << 4;
        QTest::newRow("uploads") << "家长上传" << "2" << true << 2 << 1;
        QTest::newRow("downloads") << "家长下载" << "2" << true << 1 << 0;
        // A zero, a zero login, --, the garden total, growth or a non-link cell give no request.
        QTest::newRow("a zero") << "照片" << "0" << true << 2 << -1;
        QTest::newRow("a zero login") << "家长下载" << "0次" << true << 2 << -1;
        QTest::newRow("not shown") << "照片" << "--" << true << 1 << -1;
        QTest::newRow("the garden total") << "照片" << "5" << true << 0 << -1;
        QTest::newRow("growth has no page") << "成长档案" << "99%" << true << 2 << -1;
        QTest::newRow("plain text") << "照片" << "5" << false << 1 << -1;
    }
    void detailLinks()
    {
        QFETCH(QString, heading);
        QFETCH(QString, text);
        QFETCH(bool, link);
        QFETCH(int, kind);
        QFETCH(int, type);
        const UsageRange range{QStringLiteral("2024-05-01T00:00:00"), QStringLiteral("2024-06-01T00:00:00")};
        // The cell is built with its text, its link flag and red off.
        const auto request = DetailRequestOf(heading, UsageCell{text, link, false}, 77, kind, range);
        QCOMPARE(request.has_value(), type >= 0);
        if (!request)
            return;
        QCOMPARE(request->detailType, type);
        QCOMPARE(request->rowId, 77);
        QCOMPARE(request->rowKind, kind);
        QCOMPARE(request->range.start, range.start);
        QCOMPARE(request->range.end, range.end);
    }

    void dateStrings()
    {
        // The end is exclusive, the midnight after the last day; 31 December rolls into the next
        // year.
        UsageRange r = UsageRangeOf(QDate(2024, 3, 5), QDate(2024, 3, 31));
        QCOMPARE(r.start, QStringLiteral("2024-03-05T00:00:00"));
        QCOMPARE(r.end, QStringLiteral("2024-04-01T00:00:00"));
        r = UsageRangeOf(QDate(2023, 12, 1), QDate(2023, 12, 31));
        QCOMPARE(r.end, QStringLiteral("2024-01-01T00:00:00"));
        // From 15 March 2024 10:00 the start is 30 days earlier at midnight (14 February, a leap
        // year) and the end the next midnight.
        r = DefaultUsageRange(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        QCOMPARE(r.start, QStringLiteral("2024-02-14T00:00:00"));
        QCOMPARE(r.end, QStringLiteral("2024-03-16T00:00:00"));
    }

    void chartMarksTheLowest()
    {
        QList<ClassInfo> classes = sampleGarden();
        // Class 13 has no children but still gets a bar, making three.
        classes << klass(13, QStringLiteral("大三班"), {});
        classes[0].usage.loginNum = 8;
        classes[1].usage.loginNum = 2;
        classes[2].usage.loginNum = 2;
        UsageChart chart = GardenChart(classes, UsageMeasure::Logins);
        QCOMPARE(chart.bars.size(), 3);
        QCOMPARE(chart.bars[0].label, QStringLiteral("小一班"));
        QCOMPARE(chart.bars[0].value, 8);
        QVERIFY(!chart.bars[0].lagging);
        // Both classes at the minimum 2 lag; the 8 does not.
        QVERIFY(chart.bars[1].lagging && chart.bars[2].lagging);
        // nothing lags when all are equal
        chart = GardenChart(classes, UsageMeasure::Videos);
        for (const ChartBar& bar : chart.bars)
            QVERIFY(!bar.lagging);

        classes[0].babies[0].tpecrent = 80;
        classes[0].babies[1].tpecrent = 30;
        // Class bars are per child; 30 is the lowest of 80 and 30.
        chart = ClassChart(classes[0], UsageMeasure::GrowthPercent);
        QCOMPARE(chart.bars[1].value, 30);
        QVERIFY(chart.bars[1].lagging && !chart.bars[0].lagging);
        // The growth measure is offered by MeasuresFor(true) only.
        QVERIFY(!MeasuresFor(false).contains(UsageMeasure::GrowthPercent));
        QVERIFY(MeasuresFor(true).contains(UsageMeasure::GrowthPercent));
    }

    void csvQuotesWhatNeedsIt()
    {
        const TextTable table{{"班级名称", "家长登录"}, {{"小一班", "3次"}, {"a,\"b\"", "x\ny"}}};
        // A UTF-8 byte order mark, then CRLF lines; fields with a comma, quote or newline are
        // quoted, inner quotes doubled, so a,"b" becomes "a,""b""".
        QCOMPARE(CsvOf(table), QByteArray("\xEF\xBB\xBF") + QStringLiteral("班级名称,家长登录\r\n小一班,3次\r\n\"a,\"\"b\"\"\",\"x\ny\"\r\n").toUtf8());
    }
};

// The engine needs no widgets, hence the GUI-less main.
QTEST_GUILESS_MAIN(UsageEngineTest)
#include "test_usage_engine.moc"
