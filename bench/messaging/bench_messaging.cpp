// Storing a fetched reply of N messages × 3 receivers, against raw prepared inserts of the same
// rows into the same schema; and an inbox reload (count + first page) as the database grows.
#include "session/locks.h"
#include "core/messaging/message_list.h"
#include "core/messaging/message_store.h"
#include "db/db_connection.h"
#include "db/db_transaction.h"
#include "db/schema.h"
#include "net/xml/xml_document.h"
#include "bench_report.h"
#include "message_rows.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <mutex>

namespace {

constexpr int kGarden = 7;
constexpr int kPrincipal = 1;
const QDateTime kNow(QDate(2024, 6, 1), QTime(12, 0, 0));

std::vector<bench::Message> messages(int count, int minutesApart)
{
    return bench::messages(count, minutesApart, kPrincipal, kNow);
}

// A fresh program directory with an upgraded config, as the client has it.
struct FreshDir {
    QTemporaryDir dir;
    QString path;
    FreshDir() : path(dir.path() + QLatin1Char('/'))
    {
        if (!CreateDatabase(path) || !UpgradeDatabase(path))
            std::abort();
    }
};

// Keeps one document per size, parsed once.
const CXmlDocument& parsedReply(int count)
{
    static std::map<int, std::unique_ptr<CXmlDocument>> documents;
    auto& doc = documents[count];
    if (!doc)
        doc = std::make_unique<CXmlDocument>(bench::reply(messages(count, 10)));
    return *doc;
}

void BM_StoreReply(benchmark::State& state)
{
    const int count = int(state.range(0));
    const CXmlDocument& parsed = parsedReply(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<FreshDir>();
        CXmlDocument doc(parsed);
        state.ResumeTiming();
        std::lock_guard lock(session::MessageStoreLock());
        const messaging::StoreResult result = messaging::StoreMessageReply(dir->path, kGarden, doc);
        if (!result.ok || result.messagesAdded != count || result.relationsAdded != 3 * count)
            state.SkipWithError("store failed");
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

// The anchor: the same rows with plain prepared inserts, no reply to read and no checks.
void BM_RawInsert(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<bench::Message> rows = messages(count, 10);
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<FreshDir>();
        state.ResumeTiming();
        CDbConnection connection;
        connection.open(ConfigPath(dir->path));
        {
            CDbTransaction transaction(connection);
            {
                CDbQuery insertMessage = connection.prepareStatement(QStringLiteral(
                    "insert into MsgInfo (MsgId,GardenId,msginfo,intime,issms,att,stype,HttpHost) values (?,?,?,?,?,?,?,?)"));
                CDbQuery insertRelation = connection.prepareStatement(
                    QStringLiteral("insert into MsgRelation (MsgId,sendid,SendName,RvId,RvName) VALUES (?,?,?,?,?)"));
                for (const bench::Message& m : rows) {
                    insertMessage.execute({m.id, kGarden, m.text, m.inTime, 0, m.att, 3, QStringLiteral("files.example")});
                    for (int r = 0; r < 3; ++r)
                        insertRelation.execute({m.id, m.sender, m.senderName, m.receiverIds[r].toLongLong(), m.receiverNames[r]});
                }
            }
            transaction.commit();
        }
        connection.close();
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

// A database of count messages, minutesApart apart going back from now.
const FreshDir& filledDir(int count, int minutesApart)
{
    static std::map<std::pair<int, int>, std::unique_ptr<FreshDir>> dirs;
    auto& dir = dirs[{count, minutesApart}];
    if (!dir) {
        dir = std::make_unique<FreshDir>();
        CXmlDocument doc(bench::reply(messages(count, minutesApart)));
        std::lock_guard lock(session::MessageStoreLock());
        if (!messaging::StoreMessageReply(dir->path, kGarden, doc).ok)
            std::abort();
    }
    return *dir;
}

// Turns through the first 40 pages (every page of 1,000 messages), as a principal paging on.
void pageTurns(benchmark::State& state, int minutesApart)
{
    const FreshDir& dir = filledDir(int(state.range(0)), minutesApart);
    messaging::ListFilter filter;
    filter.gardenId = kGarden;
    filter.userId = kPrincipal;
    filter.endDate = kNow.date();
    filter.beginDate = messaging::DefaultBeginDate(messaging::MailBox::Inbox, filter.endDate);
    int page = 0;
    for (auto _ : state) {
        page = page % 40 + 1;
        const messaging::ListPage loaded = messaging::LoadListPage(dir.path, filter, page, true);
        if (!loaded.ok || loaded.rows.size() != 25 || loaded.page != page)
            state.SkipWithError("page turn failed");
        benchmark::DoNotOptimize(loaded);
    }
}

// A steady two-hourly traffic: the default 150-day window holds the same messages however long
// the history behind it is.
void BM_InboxPageTurn(benchmark::State& state)
{
    pageTurns(state, 120);
}

// Every stored message inside the window.
void BM_InboxPageTurnAllInWindow(benchmark::State& state)
{
    pageTurns(state, 1);
}

// Repeated, and compared by their medians: a shared build machine is noisy.
BENCHMARK(BM_RawInsert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(11)->ReportAggregatesOnly();
BENCHMARK(BM_StoreReply)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(11)->ReportAggregatesOnly();
BENCHMARK(BM_InboxPageTurn)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_InboxPageTurnAllInWindow)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

void reportRows(const bench::RatioReporter& reporter)
{
    bench::ratio(reporter, "store 10,000 / raw inserts 10,000", "BM_StoreReply/10000", "BM_RawInsert/10000", 1.5);
    bench::ratio(reporter, "store 100,000 / raw inserts 100,000", "BM_StoreReply/100000", "BM_RawInsert/100000", 1.5);
    bench::ratio(reporter, "store 100,000 / store 10,000", "BM_StoreReply/100000", "BM_StoreReply/10000", 11);
    bench::ratio(reporter, "inbox page turn at 100,000 / at 1,000 (steady traffic)", "BM_InboxPageTurn/100000",
                 "BM_InboxPageTurn/1000", 3);
    bench::ratio(reporter, "inbox page turn at 100,000 / at 1,000 (all in the window)",
                 "BM_InboxPageTurnAllInWindow/100000", "BM_InboxPageTurnAllInWindow/1000", 10);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::runAndReport(argc, argv, reportRows);
}
