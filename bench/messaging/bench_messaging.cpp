// Storing a fetched reply of N messages × 3 receivers, against raw prepared inserts of the same
// rows into the same schema; and an inbox reload (count + first page) as the database grows.
#include "app/locks.h"
#include "core/messaging/message_list.h"
#include "core/messaging/message_store.h"
#include "db/db_connection.h"
#include "db/db_transaction.h"
#include "db/schema.h"
#include "net/xml/xml_document.h"
#include "bench_report.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace {

constexpr int kGarden = 7;
constexpr int kPrincipal = 1;
const QDateTime kNow(QDate(2024, 6, 1), QTime(12, 0, 0));

struct Message {
    qlonglong id;
    QString inTime;
    QString text;
    QString att;
    qlonglong sender;
    QString senderName;
    QStringList receiverIds;
    QStringList receiverNames;
};

// Message i, minutesApart before the previous one; the principal is the first of three receivers.
Message message(int i, int minutesApart)
{
    static const QStringList texts{QStringLiteral("各位家长：明天上午九点召开家长会，请准时参加，带好孩子的作业本。"),
                                   QStringLiteral("本周五下午放学时间提前到三点半，请家长按时接孩子。"),
                                   QStringLiteral("今天孩子们在户外活动中表现很好，'小红花'已经发给大家了！")};
    Message m;
    m.id = 100000 + i;
    m.inTime = kNow.addSecs(-qint64(i + 1) * minutesApart * 60).toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    m.text = texts[i % texts.size()];
    m.att = i % 4 ? QString() : QStringLiteral("作业.doc|%1.doc:").arg(i);
    m.sender = 200 + i % 17;
    m.senderName = QStringLiteral("家长%1").arg(i % 17);
    m.receiverIds = {QString::number(kPrincipal), QString::number(30000 + i % 40), QString::number(31000 + i % 9)};
    m.receiverNames = {QStringLiteral("园长"), QStringLiteral("老师%1").arg(i % 40), QStringLiteral("老师%1").arg(i % 9)};
    return m;
}

std::vector<Message> messages(int count, int minutesApart)
{
    std::vector<Message> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        out.push_back(message(i, minutesApart));
    return out;
}

QString reply(const std::vector<Message>& rows)
{
    const auto field = [](const char* name, const QString& text) {
        return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), text.toHtmlEscaped());
    };
    QString xml = QStringLiteral("<REGION>");
    for (const Message& m : rows) {
        QString inTime = m.inTime;
        xml += QStringLiteral("<row>") + field("MsgId", QString::number(m.id)) +
               field("InTime", inTime.replace(QLatin1Char('T'), QLatin1Char(' '))) + field("MsgInfo", m.text) +
               field("IsSms", QStringLiteral("0")) + field("Att", m.att) + field("sType", QStringLiteral("3")) +
               field("HttpHost", QStringLiteral("files.example")) + field("SendId", QString::number(m.sender)) +
               field("SendName", m.senderName) + field("RvId", m.receiverIds.join(QLatin1Char(','))) +
               field("RvName", m.receiverNames.join(QLatin1Char(';'))) + QStringLiteral("</row>");
    }
    return xml + QStringLiteral("</REGION>");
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
        doc = std::make_unique<CXmlDocument>(reply(messages(count, 10)));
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
        std::lock_guard lock(app::MessageStoreLock());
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
    const std::vector<Message> rows = messages(count, 10);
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
                for (const Message& m : rows) {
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
        CXmlDocument doc(reply(messages(count, minutesApart)));
        std::lock_guard lock(app::MessageStoreLock());
        if (!messaging::StoreMessageReply(dir->path, kGarden, doc).ok)
            std::abort();
    }
    return *dir;
}

void reload(benchmark::State& state, int minutesApart)
{
    const FreshDir& dir = filledDir(int(state.range(0)), minutesApart);
    messaging::ListFilter filter;
    filter.gardenId = kGarden;
    filter.userId = kPrincipal;
    filter.endDate = kNow.date();
    filter.beginDate = messaging::DefaultBeginDate(messaging::MailBox::Inbox, filter.endDate);
    for (auto _ : state) {
        const messaging::ListPage page = messaging::LoadListPage(dir.path, filter, 1, true);
        if (!page.ok || page.rows.size() != 25)
            state.SkipWithError("reload failed");
        benchmark::DoNotOptimize(page);
    }
}

// A steady two-hourly traffic: the default 150-day window holds the same messages however long
// the history behind it is.
void BM_InboxReload(benchmark::State& state)
{
    reload(state, 120);
}

// Every stored message inside the window: the count has to visit each one (no target).
void BM_InboxReloadAllInWindow(benchmark::State& state)
{
    reload(state, 1);
}

// Repeated, and compared by their medians: a shared build machine is noisy.
BENCHMARK(BM_RawInsert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_StoreReply)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_InboxReload)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_InboxReloadAllInWindow)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    bench::ratio(reporter, "store 10,000 / raw inserts 10,000", "BM_StoreReply/10000", "BM_RawInsert/10000", 1.5);
    bench::ratio(reporter, "store 100,000 / raw inserts 100,000", "BM_StoreReply/100000", "BM_RawInsert/100000", 1.5);
    bench::ratio(reporter, "store 100,000 / store 10,000", "BM_StoreReply/100000", "BM_StoreReply/10000", 11);
    bench::ratio(reporter, "inbox reload at 100,000 / at 1,000 (steady traffic)", "BM_InboxReload/100000",
          "BM_InboxReload/1000", 3);
    bench::ratio(reporter, "inbox reload at 100,000 / at 1,000 (all in the window)", "BM_InboxReloadAllInWindow/100000",
          "BM_InboxReloadAllInWindow/1000", 0);
    benchmark::Shutdown();
    return 0;
}
