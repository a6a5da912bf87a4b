// The interaction history window: the page from a web host that first comes without its
// content element, the class's messages written into it 20 a page, safely, by sender colour.
#include "session/session.h"
#include "messaging_fixture.h"
#include "ui/manage/orvel_html_view.h"
#include "ui/messaging/msg_send_his_dlg.h"
#include "web_test_support.h"

#include <httplib.h>

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

constexpr int kGarden = 7;
constexpr int kPrincipal = 1;
constexpr int kClass = 31;
constexpr int kOtherClass = 32;
// Each text would set window.pwned if it ran as markup, and historyOfAClass checks that it stays
// undefined.
const QString kScriptText = QStringLiteral("<script>window.pwned=1</script>");
const QString kHandlerText = QStringLiteral("<img src=x onerror=\"window.pwned=2\">");

// A web host whose history page lacks "his_content" for its first answers.
class HistoryHost {
public:
    // Serves the history page, leaving out the his_content div for the first answersWithoutContent
    // requests and including it after that.
    explicit HistoryHost(int answersWithoutContent) : withoutContent_(answersWithoutContent)
    {
        server_.Get("/notice/MessageHistory.aspx", [this](const httplib::Request& request, httplib::Response& response) {
            // The handler runs on the server thread, so the count is atomic. It includes every
            // request, incomplete ones too.
            const int n = ++requests_;
            {
                std::lock_guard lock(mutex_);
                // The mutex guards the query against lastQuery on the test thread. With no '?',
                // find gives npos, and npos + 1 wraps to 0, so the whole target is kept.
                lastQuery_ = QString::fromStdString(request.target.substr(request.target.find('?') + 1));
            }
            const std::string body = n <= withoutContent_
                                         ? "<html><body><div id=\"loaddiv\">loading</div></body></html>"
                                         : "<html><head><meta charset=\"utf-8\"><style>.pdiv{border-bottom:1px solid "
                                           "#cde;padding:4px}</style></head><body><div id=\"loaddiv\">loading</div>"
                                           "<div id=\"his_content\"></div></body></html>";
            // no-store makes each retry reach this server rather than a cached copy.
            response.set_header("Cache-Control", "no-store");
            response.set_content(body, "text/html; charset=utf-8");
        });
        // Binding before the thread starts makes port_, and so host(), known at construction.
        // listen_after_bind blocks its thread until stop() in the destructor, which then joins it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~HistoryHost()
    {
        server_.stop();
        thread_.join();
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    int requests() const { return requests_; }
    QUrlQuery lastQuery() const
    {
        std::lock_guard lock(mutex_);
        return QUrlQuery(lastQuery_);
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    const int withoutContent_;
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    QString lastQuery_;
};

// Dates are relative to today so the messages stay inside the window's default 30-day range
// whatever day the test runs.
QString daysAgo(int days, int minute)
{
    return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("T09:%1:00").arg(minute, 2, 10, QLatin1Char('0'));
}

// 21 messages of the class: the first from the principal, the next two with markup in them.
QList<ReplyRow> classMessages()
{
    QList<ReplyRow> rows;
    for (int i = 0; i < 21; ++i) {
        ReplyRow r;
        r.MsgId = QString::number(i + 1);
        r.InTime = daysAgo(5, i);
        r.MsgInfo = i == 1 ? kScriptText : i == 2 ? kHandlerText : QStringLiteral("第%1条消息").arg(i + 1);
        // The principal sends the first message and senders 902 to 920 the rest, which fixes the
        // colours checked in historyOfAClass.
        r.SendId = QString::number(i == 0 ? kPrincipal : 900 + i);
        r.SendName = i == 0 ? QStringLiteral("园长") : QStringLiteral("家长%1").arg(i);
        r.RvId = QString::number(kClass);
        r.RvName = QStringLiteral("大一班");
        rows << r;
    }
    // A message from the other class to three receivers, three days back, for the SelectClass
    // step.
    ReplyRow toThree;
    toThree.MsgId = QStringLiteral("100");
    toThree.InTime = daysAgo(3, 0);
    toThree.MsgInfo = QStringLiteral("明天带水杯");
    toThree.SendId = QString::number(kOtherClass);
    toThree.SendName = QStringLiteral("大二班");
    toThree.RvId = QStringLiteral("201,202,203");
    toThree.RvName = QStringLiteral("小明;小红;小刚");
    rows << toThree;
    return rows;
}

void copySkin(const QString& to)
{
    // Skin files are taken from the skin folder of the directory named by the environment
    // variable.
    const QDir from(qEnvironmentVariable("PONDMERE_BIN") + QStringLiteral("/skin"));
    QDir().mkpath(to + QStringLiteral("skin"));
    for (const QString& name : from.entryList(QDir::Files))
        QFile::copy(from.filePath(name), to + QStringLiteral("skin/") + name);
}

}  // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT

    MessagingDir dir_;
    // Two incomplete answers, so the third request is the first to get his_content.
    HistoryHost host_{2};
    session::SessionData data_;
    session::Session session_;

    // The session the window reads, as the test set it up.
    session::Session& session()
    {
        // data_ is copied in on each call, so a test's change to data_, such as clearing
        // ClassList, reaches the next window built.
        session_.update([this](session::SessionData& data) { data = data_; });
        return session_;
    }

    // Runs a script in the window's page and returns its value. blocks() counts the pdiv blocks
    // directly under his_content.
    static QVariant js(CMsgSendHisDlg& dlg, const QString& script) { return evaluate(static_cast<COrvelHtmlView*>(dlg.view())->page(), script); }
    static int blocks(CMsgSendHisDlg& dlg) { return js(dlg, QStringLiteral("document.querySelectorAll('#his_content > div.pdiv').length")).toInt(); }

private slots:
    // Stores the messages, then points the session at the temporary folder and the local host,
    // with the principal as user and two classes.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(dir_.store(classMessages(), kGarden));
        copySkin(dir_.path());
        session::SessionData& s = data_;
        s.ProgramDirectory = dir_.path();
        s.WebHost = host_.host();
        s.CurrentGarden.GardenId = kGarden;
        s.CurrentUser.userid = kPrincipal;
        ClassInfo first;
        first.ClassId = kClass;
        first.ClassName = QStringLiteral("大一班");
        ClassInfo second;
        second.ClassId = kOtherClass;
        second.ClassName = QStringLiteral("大二班");
        s.ClassList = {first, second};
    }

    void historyOfAClass()
    {
        CMsgSendHisDlg dlg(session());
        // The window starts on the first class, with a range from 30 days back to today.
        QCOMPARE(dlg.classId(), kClass);
        QCOMPARE(dlg.endDate()->date(), QDate::currentDate());
        QCOMPARE(dlg.beginDate()->date(), QDate::currentDate().addDays(-30));
        QSignalSpy filled(&dlg, &CMsgSendHisDlg::filled);
        dlg.show();

        // the page without "his_content" is asked for again until it comes whole
        QVERIFY(filled.wait(30000));
        // Three requests: two pages without his_content, then the whole one.
        QCOMPARE(host_.requests(), 3);
        const QUrlQuery query = host_.lastQuery();
        QCOMPARE(query.queryItemValue(QStringLiteral("gcid")), QString::number(kClass));
        QCOMPARE(query.queryItemValue(QStringLiteral("begin")),
                 QDate::currentDate().addDays(-30).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00"));
        // The end sent is midnight on the day after the end date, so all of today is included.
        QCOMPARE(query.queryItemValue(QStringLiteral("end")),
                 QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00"));
        QCOMPARE(query.queryItemValue(QStringLiteral("ct")), QStringLiteral("4"));

        // 21 messages make 2 pages, so the first shows 20 blocks, Previous is off and Next is on.
        QCOMPARE(dlg.pageText(), QStringLiteral("1/2"));
        QVERIFY(!dlg.previousEnabled());
        QVERIFY(dlg.nextEnabled());
        QCOMPARE(blocks(dlg), 20);
        QCOMPARE(js(dlg, QStringLiteral("getComputedStyle(document.getElementById('loaddiv')).display")).toString(),
                 QStringLiteral("none"));
        const QStringList colours = js(dlg, QStringLiteral("Array.from(document.querySelectorAll('div.t b font'))"
                                                           ".map(function(f){return f.getAttribute('color');}).join(',')"))
                                        .toString()
                                        .split(QLatin1Char(','));
        QCOMPARE(colours.size(), 20);
        // The first message is the principal's, and the other 19 use the non-principal colour.
        QCOMPARE(colours[0], QStringLiteral("#1100ff"));
        QCOMPARE(colours.count(QStringLiteral("#ff4444")), 19);

        // markup in a message is shown as its text and runs nothing
        const QStringList texts = js(dlg, QStringLiteral("Array.from(document.querySelectorAll('div.m'))"
                                                         ".map(function(d){return d.textContent;}).join('\\n')"))
                                      .toString()
                                      .split(QLatin1Char('\n'));
        // Items 1 and 2 are the markup messages, which come back as their literal text.
        QCOMPARE(texts.value(1), kScriptText);
        QCOMPARE(texts.value(2), kHandlerText);
        // The wait gives an injected handler, such as an image's onerror, time to fire before
        // window.pwned is read.
        QTest::qWait(300);
        QCOMPARE(js(dlg, QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
        QCOMPARE(js(dlg, QStringLiteral("document.querySelectorAll('#his_content script, #his_content img').length")).toInt(), 0);

        const QString shot = saveScreenshot(&dlg, QStringLiteral("history_window"));
        // saveScreenshot returns an empty path when no image was saved.
        if (!shot.isEmpty())
            qInfo("screenshot: %s", qPrintable(shot));

        dlg.NextPage();
        QVERIFY(filled.wait(10000));
        QCOMPARE(dlg.pageText(), QStringLiteral("2/2"));
        QCOMPARE(blocks(dlg), 1);
        QVERIFY(dlg.previousEnabled());
        QVERIFY(!dlg.nextEnabled());
        // Next on the last page stays on page 2 but still emits filled.
        dlg.NextPage();
        QVERIFY(filled.wait(10000));
        QCOMPARE(dlg.currentPage(), 2);

        // another class: one message to three receivers is three blocks
        dlg.SelectClass(1);
        QCOMPARE(dlg.className(), QStringLiteral("大二班"));
        QVERIFY(filled.wait(20000));
        QCOMPARE(host_.lastQuery().queryItemValue(QStringLiteral("gcid")), QString::number(kOtherClass));
        QCOMPARE(dlg.pageText(), QStringLiteral("1/1"));
        // The one message to three receivers gives three blocks, and the third heading names the
        // third receiver.
        QCOMPARE(blocks(dlg), 3);
        QCOMPARE(js(dlg, QStringLiteral("document.querySelectorAll('div.t b font span')[2].textContent")).toString(),
                 QStringLiteral("大二班->小刚"));
    }

    void noClassShowsNoPage()
    {
        // Clearing the list changes data_ for any test that runs after this one.
        data_.ClassList.clear();
        CMsgSendHisDlg dlg(session());
        QCOMPARE(dlg.classId(), -1);
        QSignalSpy filled(&dlg, &CMsgSendHisDlg::filled);
        // Even without show(), the window fills and signals with page 0/0 and both buttons off.
        QVERIFY(filled.wait(20000));
        QCOMPARE(dlg.pageText(), QStringLiteral("0/0"));
        QCOMPARE(blocks(dlg), 0);
        QVERIFY(!dlg.previousEnabled());
        QVERIFY(!dlg.nextEnabled());
    }
};

WEBENGINE_TEST_MAIN(HistoryWindowTest)
#include "test_history_window.moc"
