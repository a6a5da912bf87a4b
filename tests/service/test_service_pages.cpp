// The web host's pages of the demo service: notices, usage detail, interaction-history frame.
#include "service_client.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

// Shares one service with a two-class sample of 10 children per class and 200 messages; each test
// fetches pages over plain HTTP.
class ServicePagesTest : public QObject {
    Q_OBJECT

    DemoService service_;

    QString page(const QString& pathAndQuery, int expectedStatus = 200)
    {
        // Returns the body only when the status matches, otherwise an empty string, so later
        // contains checks fail and the status is printed.
        const HttpAnswer answer = httpGet(service_.url(pathAndQuery));
        if (answer.status != expectedStatus)
            qWarning() << pathAndQuery << "answered" << answer.status;
        return answer.status == expectedStatus ? QString::fromUtf8(answer.body) : QString();
    }

    QString postNotice(const QList<QPair<QString, QString>>& fields)
    {
        QUrlQuery form;
        for (const auto& [name, value] : fields)
            form.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        const HttpAnswer answer = httpPost(service_.url("/notice/gardenmaster.aspx"),
                                           form.toString(QUrl::FullyEncoded).toLatin1(),
                                           "application/x-www-form-urlencoded");
        return answer.status == 200 ? QString::fromUtf8(answer.body) : QString();
    }

    static int count(const QString& text, const QString& what) { return int(text.count(what)); }

private slots:
    void initTestCase()
    {
        QVERIFY2(service_.start({}, sampleArguments(2, 10, 200)),
                 qPrintable(service_.error()));
    }

    void noticesCanBeAddedAndDeletedWithAnAlert()
    {
        const QString first = page("/notice/gardenmaster.aspx");
        // The sample starts with two notices and no alert.
        QCOMPARE(count(first, "<tr class=\"notice\">"), 2);
        QVERIFY(!first.contains("alert("));

        const QString added = postNotice({{"action", "add"}, {"title", "六一儿童节<演出>"}, {"body", "家长 & 孩子 'welcome'"}});
        QCOMPARE(count(added, "<tr class=\"notice\">"), 3);
        // The title and the body are shown HTML-escaped.
        QVERIFY(added.contains("六一儿童节&lt;演出&gt;"));
        QVERIFY(added.contains("家长 &amp; 孩子 &#39;welcome&#39;"));
        QVERIFY(added.contains("alert('公告发布成功')"));
        QCOMPARE(count(page("/notice/gardenmaster.aspx"), "<tr class=\"notice\">"), 3);

        // A blank title is refused with exactly one alert.
        QCOMPARE(postNotice({{"action", "add"}, {"title", "  "}}).count("alert('请输入公告标题')"), 1);

        const QRegularExpressionMatch id =
            QRegularExpression("name=\"id\" value=\"(\\d+)\"").match(added);  // the newest comes first
        QVERIFY(id.hasMatch());
        const QString deleted = postNotice({{"action", "delete"}, {"id", id.captured(1)}});
        QVERIFY(deleted.contains("alert('公告已删除')"));
        // Deleting the new notice leaves the two original notices.
        QCOMPARE(count(deleted, "<tr class=\"notice\">"), 2);
        QVERIFY(!deleted.contains("六一儿童节"));
    }

    void detailPagesListWhatTheCountsCount_data()
    {
        QTest::addColumn<int>("detail");
        QTest::addColumn<QString>("attribute");
        QTest::newRow("family downloads") << 0 << "downNum";
        QTest::newRow("family uploads") << 1 << "sUpNum";
        QTest::newRow("photos") << 2 << "tUpJpgNum";
        QTest::newRow("videos") << 3 << "tUpFlvNum";
        QTest::newRow("messages") << 4 << "msgNum";
    }
    void detailPagesListWhatTheCountsCount()
    {
        QFETCH(int, detail);
        QFETCH(QString, attribute);
        const QString begin = dayBound(-60);
        const QString end = dayBound(1);
        CXmlDocument doc = replyDocument(callService(service_, "GetSRecordsByGidXml",
                                                     {"gid", QString::number(kGardenId), "start", begin, "end", end}));
        QVERIFY(doc.FindElement("REGION"));
        int checked = 0;
        int nonZero = 0;
        while (doc.FindChild("row")) {
            const int type = doc.ChildAttribute("Type").toInt();
            // Rows of Type 4 are skipped; Type 2 maps to page kind 1 and every other type to kind
            // 2.
            if (type == 4)
                continue;
            const int kind = type == 2 ? 1 : 2;
            const QString html = page(QStringLiteral("/notice/History.aspx?id=%1&t=%2&ct=%3&begin=%4&end=%5")
                                          .arg(doc.ChildAttribute("iOrdinal"))
                                          .arg(kind)
                                          .arg(detail)
                                          .arg(begin, end));
            QVERIFY(html.contains("<table id=\"detail\">"));
            // ct picks which count the page lists, so it must show one item row per unit of the
            // matching attribute.
            QCOMPARE(count(html, "<tr class=\"item\">"), doc.ChildAttribute(attribute).toInt());
            nonZero += doc.ChildAttribute(attribute).toInt() > 0;
            // Eight rows are checked, and at least one must be non-zero so the comparisons do not
            // all pass on zero.
            if (++checked == 8)
                break;
        }
        QCOMPARE(checked, 8);
        QVERIFY(nonZero > 0);
    }

    void detailPageRefusesBadAddresses_data()
    {
        QTest::addColumn<QString>("query");
        const QString dates = QStringLiteral("&begin=2024-01-01T00:00:00&end=2024-02-01T00:00:00");
        QTest::newRow("no parameters") << QString();
        QTest::newRow("kind 3") << "?id=2001&t=3&ct=0" + dates;
        QTest::newRow("detail 5") << "?id=2001&t=1&ct=5" + dates;
        QTest::newRow("id not a number") << "?id=x&t=1&ct=0" + dates;
        QTest::newRow("bad date") << "?id=2001&t=1&ct=0&begin=yesterday&end=2024-02-01T00:00:00";
        QTest::newRow("injection in the id") << "?id=2001%27%20OR%20%271%27%3D%271&t=1&ct=0" + dates;
    }
    void detailPageRefusesBadAddresses()
    {
        QFETCH(QString, query);
        // Each bad query must be answered with status 400 and a page that mentions the parameters.
        QVERIFY(page("/notice/History.aspx" + query, 400).contains("参数"));
    }

    void historyFrameHasTheElementsTheClientFills()
    {
        const QString html = page(QStringLiteral("/notice/MessageHistory.aspx?id=0&t=2&ct=4&begin=%1&end=%2&gcid=2001")
                                      .arg(dayBound(-30), dayBound(1)));
        // The frame must carry his_content and loaddiv exactly once each.
        QCOMPARE(count(html, "id=\"his_content\""), 1);
        QCOMPARE(count(html, "id=\"loaddiv\""), 1);
        CXmlDocument login = replyDocument(callService(
            service_, "NewMasterLogin", {"uname", kPrincipal, "spass", kPrincipalPassword, "lastupdatetime", ""}));
        QVERIFY(login.FindElement("T") && login.FindChild("G") && login.EnterChild() && login.FindChild("C"));
        // The first class's name from the sign-in must appear before the heading text.
        QVERIFY(html.contains(login.ChildAttribute("N") + " 交互记录"));
        // gcid -1 with no other parameters still yields the frame.
        QVERIFY(page("/notice/MessageHistory.aspx?gcid=-1").contains("id=\"his_content\""));
    }
};

QTEST_GUILESS_MAIN(ServicePagesTest)
#include "test_service_pages.moc"
