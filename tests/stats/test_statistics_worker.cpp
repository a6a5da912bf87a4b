// The statistics worker against the demo service: a fetch fills the garden's records, a second
// refresh waits for the first, a failing call keeps what was there, closing never hangs.
#include "core/login/service_endpoint.h"
#include "core/stats/statistics_worker.h"
#include "signed_in_garden.h"

#include <QDateTime>
#include <QTest>

using namespace stats;

namespace {

// Stands for the page: hands the worker the session's figures, commits what comes back into the
// session on this thread and counts the figures it would show.
struct PageProbe {
    // The shared session whose class list the probe reads from and commits into.
    session::Session& session;
    // The garden's record: handed to each job and replaced by each result's garden.
    UsageRecord garden;
    QStringList statuses;
    // shown counts only Fetched outcomes, ended counts every fetched signal including failures.
    int shown = 0;
    int ended = 0;
    std::unique_ptr<StatisticsWorker> worker;

    explicit PageProbe(session::Session& s) : session(s)
    {
        // Builds each job from the session as it is at call time: endpoint, garden id, a default
        // range from now, plus the probe's garden record and the class list.
        worker = std::make_unique<StatisticsWorker>([this] {
            const session::SessionData& d = session.data();
            return UsageFetchJob{{login::endpointOf(d), d.CurrentGarden.GardenId,
                                  DefaultUsageRange(QDateTime::currentDateTime())},
                                 garden,
                                 d.ClassList};
        });
        // The worker is the context object, so these connections end when it is destroyed; this is
        // why a worker reset mid-fetch leaves ended at 0.
        QObject::connect(worker.get(), &StatisticsWorker::statusText, worker.get(),
                         [this](const QString& text, int) { statuses << text; });
        QObject::connect(worker.get(), &StatisticsWorker::fetched, worker.get(), [this](const UsageFetchResult& r) {
            ++ended;
            garden = r.garden;
            // Results are committed on the test thread inside session.update, whatever the
            // outcome, so even a failed fetch stores what it got.
            session.update([&r](session::SessionData& d) { CommitUsage(r.classes, d.ClassList); });
            if (r.outcome == UsageFetchOutcome::Fetched)
                ++shown;
        });
    }
    // No fetch running and none waiting behind it.
    bool idle() const { return !worker->busy() && !worker->retryPending(); }
};

}  // namespace

class StatisticsWorkerTest : public QObject {
    Q_OBJECT

    SignedInGarden garden_;

    // Zeroes every class and child figure so each test starts from nothing; the final closing test
    // relies on this to detect stray commits.
    void resetFigures()
    {
        garden_.session.update([](session::SessionData& d) {
            for (ClassInfo& c : d.ClassList) {
                c.usage = {};
                for (BabyInfo& b : c.babies) {
                    b.usage = {};
                    b.tpecrent = 0;
                }
            }
        });
    }
    // Returns nullptr when the class or child is absent.
    const BabyInfo* childOf(int classId, int babyId) const
    {
        for (const ClassInfo& c : garden_.session.data().ClassList)
            if (c.ClassId == classId)
                for (const BabyInfo& b : c.babies)
                    if (b.BabyId == babyId)
                        return &b;
        return nullptr;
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
        PageProbe page(garden_.session);
        // The request starts the fetch at once, so busy holds on the next line.
        page.worker->requestFetch();
        QVERIFY(page.worker->busy());
        QTRY_VERIFY_WITH_TIMEOUT(page.idle(), 20000);
        QCOMPARE(page.shown, 1);
        // A whole fetch reports fetching, analysing and analysed, in that order.
        QCOMPARE(page.statuses, (QStringList{kFetchingText, kAnalysingText, kAnalysedText}));
        QVERIFY(page.garden.loginNum > 0);
        int classLogins = 0;
        for (const ClassInfo& c : garden_.session.data().ClassList)
            classLogins += c.usage.loginNum;
        // In the sample the garden's login total equals the sum of its classes.
        QCOMPARE(classLogins, page.garden.loginNum);
        const BabyInfo* quiet = childOf(garden_.quietClass, garden_.quietChild);
        QVERIFY(quiet);
        // days −1 marks a child never signed in; its 0.999 profile fraction truncates to 99.
        QCOMPARE(quiet->usage.days, -1);
        QCOMPARE(quiet->usage.loginNum, 0);
        QCOMPARE(quiet->tpecrent, 99);
        // The range end is the next midnight, as DefaultUsageRange gives for now.
        QCOMPARE(page.worker->range().end, DefaultUsageRange(QDateTime::currentDateTime()).end);
    }

    void secondRefreshWaitsForTheFirst()
    {
        PageProbe page(garden_.session);
        // The delayed records call keeps the first fetch running while the second request arrives.
        QVERIFY(garden_.service.setFault(QStringLiteral("GetSRecordsByGidXml"), QStringLiteral("delay"), 1500, 1));
        page.worker->requestFetch();
        // The second request, made while busy, becomes a pending retry.
        page.worker->requestFetch();
        QVERIFY(page.worker->retryPending());
        QTRY_VERIFY_WITH_TIMEOUT(page.idle(), 20000);
        // one fetch at a time: every start is finished before the next begins
        const QStringList seen = page.statuses;
        QCOMPARE(seen.count(kFetchingText), 2);
        // Walks the statuses: fetching may not appear again until failed or analysed has ended the
        // previous fetch.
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
        // An id the demo service does not know, so its reply has no row for this class.
        extra.ClassId = 987654;
        extra.ClassName = QStringLiteral("已撤班");
        extra.usage.loginNum = 42;
        extra.usage.days = 3;
        garden_.session.update([&extra](session::SessionData& d) { d.ClassList << extra; });
        PageProbe page(garden_.session);
        page.worker->requestFetch();
        QTRY_VERIFY_WITH_TIMEOUT(page.idle(), 20000);
        // Copied before removal so the class list is restored for later tests.
        const ClassInfo kept = garden_.session.data().ClassList.last();
        garden_.session.update([](session::SessionData& d) { d.ClassList.removeLast(); });
        QCOMPARE(page.shown, 1);
        // The omitted class keeps the figures it had before the fetch.
        QCOMPARE(kept.usage.loginNum, 42);
        QCOMPARE(kept.usage.days, 3);
        QVERIFY(page.garden.loginNum > 0);
    }

    void failedCallsKeepWhatWasThere_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("recordsApplied");
        // A failing records call leaves the garden login at 0; a failing percentages call comes
        // after the records were applied, so logins are positive even though the fetch failed.
        QTest::newRow("records") << "GetSRecordsByGidXml" << false;
        QTest::newRow("percentages") << "GetNMTPecrentByGid" << true;
    }
    void failedCallsKeepWhatWasThere()
    {
        QFETCH(QString, method);
        QFETCH(bool, recordsApplied);
        QVERIFY(garden_.service.setFault(method, QStringLiteral("http500")));
        PageProbe page(garden_.session);
        page.worker->requestFetch();
        QTRY_VERIFY_WITH_TIMEOUT(page.idle(), 20000);
        QCOMPARE(page.shown, 0);  // the table is not redisplayed
        QCOMPARE(page.statuses.last(), kFetchFailedText);
        QCOMPARE(page.garden.loginNum > 0, recordsApplied);
        int classLogins = 0;
        for (const ClassInfo& c : garden_.session.data().ClassList)
            classLogins += c.usage.loginNum;
        // Whatever was applied stays consistent: class logins still sum to the garden's.
        QCOMPARE(classLogins, page.garden.loginNum);
        // No profile percentage arrives in either case, so the value reset by init stays 0.
        QCOMPARE(childOf(garden_.quietClass, garden_.quietChild)->tpecrent, 0);
    }

    void closingCutsARunningFetch()
    {
        QVERIFY(garden_.service.setFault(QStringLiteral("GetSRecordsByGidXml"), QStringLiteral("delay"), 30000, 1));
        PageProbe page(garden_.session);
        page.worker->requestFetch();
        // Gives the fetch time to reach the delayed call.
        QTest::qWait(200);
        // shutdown returns without waiting out the delay and reports closing last.
        page.worker->shutdown();
        QCOMPARE(page.statuses.last(), kClosingText);
        QCOMPARE(page.shown, 0);
        page.worker->requestFetch();  // refused once closed
        QCOMPARE(page.statuses.last(), kClosingText);
    }

    void closingMidFetchManyTimesStoresNothing()
    {
        // Enough delayed calls that every one of the twelve rounds stalls.
        QVERIFY(garden_.service.setFault(QStringLiteral("GetNMTPecrentByGid"), QStringLiteral("delay"), 30000, 100));
        for (int round = 0; round < 12; ++round) {
            PageProbe page(garden_.session);
            page.worker->requestFetch();
            // sometimes before the first call is answered, sometimes while the second one waits
            QTest::qWait(round * 25);
            // Destroying the worker mid-fetch delivers no result, so ended stays 0.
            page.worker.reset();
            QCOMPARE(page.ended, 0);
        }
        // No round committed anything, so all logins are still the zeros from init.
        for (const ClassInfo& c : garden_.session.data().ClassList)
            QCOMPARE(c.usage.loginNum, 0);
    }
};

// The engine and worker need no widgets, hence the GUI-less main.
QTEST_GUILESS_MAIN(StatisticsWorkerTest)
#include "test_statistics_worker.moc"
