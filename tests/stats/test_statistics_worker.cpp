// The statistics worker against the demo service: a fetch fills the garden's records, a second
// refresh waits for the first, a failing call keeps what was there, closing never hangs.
#include "session/locks.h"
#include "session/session_data.h"
#include "core/login/service_endpoint.h"
#include "core/stats/statistics_worker.h"
#include "platform/message_port.h"
#include "signed_in_garden.h"

#include <QDateTime>
#include <QTest>
#include <mutex>

using namespace stats;

namespace {

// Stands for the page: counts what the worker reports and hands it back like the page does.
struct PageProbe {
    std::unique_ptr<StatisticsWorker> worker;
    std::mutex statusMutex;
    QStringList statuses;
    int shown = 0;
    platform::MessagePort port{[this](unsigned msg, platform::WPARAM code, platform::LPARAM) -> platform::LRESULT {
        if (msg == platform::WM_STATS_SYNC && worker && worker->handleSyncMessage(code))
            ++shown;
        return 0;
    }};

    PageProbe()
    {
        StatisticsWorker::Options options;
        options.page = port.handle();
        options.status = [this](const QString& text, int) {
            std::lock_guard lock(statusMutex);
            statuses << text;
        };
        options.request = [] {
            const session::SessionData& s = session::state();
            const QDateTime now = QDateTime::currentDateTime();
            return UsageRequest{login::endpointOf(s), s.CurrentGarden.GardenId, DefaultUsageRange(now)};
        };
        worker = std::make_unique<StatisticsWorker>(options, SharedUsageTarget());
    }
    // the worker reports while it closes: it goes before what it reports to
    ~PageProbe() { worker.reset(); }
    QStringList seen()
    {
        std::lock_guard lock(statusMutex);
        return statuses;
    }
    bool idle() const { return !worker->busy() && !worker->retryPending(); }
};

BabyInfo* childOf(int classId, int babyId)
{
    for (ClassInfo& c : session::state().ClassList)
        if (c.ClassId == classId)
            for (BabyInfo& b : c.babies)
                if (b.BabyId == babyId)
                    return &b;
    return nullptr;
}

}  // namespace

class StatisticsWorkerTest : public QObject {
    Q_OBJECT

    SignedInGarden garden_;

    void resetFigures()
    {
        std::lock_guard lock(session::StatisticsLock());
        GardenUsage() = {};
        for (ClassInfo& c : session::state().ClassList) {
            c.usage = {};
            for (BabyInfo& b : c.babies) {
                b.usage = {};
                b.tpecrent = 0;
            }
        }
    }

private slots:
    void initTestCase() { QVERIFY2(garden_.start(), qPrintable(garden_.error())); }
    void init()
    {
        QVERIFY(garden_.service.clearFaults());
        resetFigures();
    }

    void fetchFillsTheRecords()
    {
        PageProbe page;
        page.worker->requestFetch();
        QVERIFY(page.worker->busy());
        QTRY_VERIFY_WITH_TIMEOUT(page.idle(), 20000);
        QCOMPARE(page.shown, 1);
        QCOMPARE(page.seen(), (QStringList{kFetchingText, kAnalysingText, kAnalysedText}));
        QVERIFY(GardenUsage().loginNum > 0);
        int classLogins = 0;
        for (const ClassInfo& c : session::state().ClassList)
            classLogins += c.usage.loginNum;
        QCOMPARE(classLogins, GardenUsage().loginNum);
        const BabyInfo* quiet = childOf(garden_.quietClass, garden_.quietChild);
        QVERIFY(quiet);
        QCOMPARE(quiet->usage.days, -1);
        QCOMPARE(quiet->usage.loginNum, 0);
        QCOMPARE(quiet->tpecrent, 99);
        QCOMPARE(page.worker->range().end, DefaultUsageRange(QDateTime::currentDateTime()).end);
    }

    void secondRefreshWaitsForTheFirst()
    {
        PageProbe page;
        QVERIFY(garden_.service.setFault(QStringLiteral("GetSRecordsByGidXml"), QStringLiteral("delay"), 1500, 1));
        page.worker->requestFetch();
        page.worker->requestFetch();
        QVERIFY(page.worker->retryPending());
        QTRY_VERIFY_WITH_TIMEOUT(page.idle(), 20000);
        // one fetch at a time: every start is finished before the next begins
        const QStringList seen = page.seen();
        QCOMPARE(seen.count(kFetchingText), 2);
        bool running = false;
        for (const QString& text : seen) {
            if (text == kFetchingText) {
                QVERIFY2(!running, qPrintable(seen.join(u'|')));
                running = true;
            } else if (text == kFetchFailedText || text == kAnalysedText) {
                running = false;
            }
        }
        QCOMPARE(seen.last(), kAnalysedText);
        QVERIFY(page.shown >= 1);
    }

    void aClassTheServerOmitsKeepsItsFigures()
    {
        ClassInfo extra;
        extra.ClassId = 987654;
        extra.ClassName = QStringLiteral("已撤班");
        extra.usage.loginNum = 42;
        extra.usage.days = 3;
        session::state().ClassList << extra;
        PageProbe page;
        page.worker->requestFetch();
        QTRY_VERIFY_WITH_TIMEOUT(page.idle(), 20000);
        const ClassInfo kept = session::state().ClassList.takeLast();
        QCOMPARE(page.shown, 1);
        QCOMPARE(kept.usage.loginNum, 42);
        QCOMPARE(kept.usage.days, 3);
        QVERIFY(GardenUsage().loginNum > 0);
    }

    void failedCallsKeepWhatWasThere_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("recordsApplied");
        QTest::newRow("records") << "GetSRecordsByGidXml" << false;
        QTest::newRow("percentages") << "GetNMTPecrentByGid" << true;
    }
    void failedCallsKeepWhatWasThere()
    {
        QFETCH(QString, method);
        QFETCH(bool, recordsApplied);
        QVERIFY(garden_.service.setFault(method, QStringLiteral("http500")));
        PageProbe page;
        page.worker->requestFetch();
        QTRY_VERIFY_WITH_TIMEOUT(page.idle(), 20000);
        QCOMPARE(page.shown, 0);  // the table is not redisplayed
        QCOMPARE(page.seen().last(), kFetchFailedText);
        QCOMPARE(GardenUsage().loginNum > 0, recordsApplied);
        QCOMPARE(childOf(garden_.quietClass, garden_.quietChild)->tpecrent, 0);
    }

    void closingCutsARunningFetch()
    {
        QVERIFY(garden_.service.setFault(QStringLiteral("GetSRecordsByGidXml"), QStringLiteral("delay"), 30000, 1));
        PageProbe page;
        page.worker->requestFetch();
        QTest::qWait(200);
        page.worker->shutdown();
        QCOMPARE(page.seen().last(), kClosingText);
        QCOMPARE(page.shown, 0);
        page.worker->requestFetch();  // refused once closed
        QCOMPARE(page.seen().last(), kClosingText);
    }
};

QTEST_GUILESS_MAIN(StatisticsWorkerTest)
#include "test_statistics_worker.moc"
