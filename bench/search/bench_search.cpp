// Searching stored messages: three-character queries over 100,000 messages through the trigram
// index against the LIKE scan of every message (same results), and the first build of the index
// against storing the same messages.
#include "session/locks.h"
#include "core/messaging/message_store.h"
#include "core/search/message_search.h"
#include "db/schema.h"
#include "db/search/search_index.h"
#include "net/xml/xml_document.h"
#include "bench_report.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

constexpr int kGarden = 7;
constexpr int kPrincipal = 1;
// The expected counts kMessages / 1000 and kMessages / 100 are exact only while this is a multiple
// of 1000: with 100,500 messages the rare text would appear 101 times, not 100.
constexpr int kMessages = 100000;
// A rare subject (one message in a thousand) and a common one (one in a hundred).
const QString kRareQuery = QStringLiteral("花生过");
// This query appears only in the i % 100 == 42 texts. The rare texts never take those indexes,
// because 421 % 100 is 21.
const QString kCommonQuery = QStringLiteral("秋游通");

// Texts of a busy kindergarten: everyday notices, now and then an autumn outing, and once in a
// while a parent writing about a peanut allergy.
QString text(int i)
{
    static const QStringList openings{QStringLiteral("各位家长："), QStringLiteral("您好，"), QStringLiteral("通知："),
                                      QStringLiteral("温馨提示："), QStringLiteral("老师您好，")};
    static const QStringList bodies{
        QStringLiteral("明天上午九点召开家长会，请准时参加，带好孩子的作业本。"),
        QStringLiteral("本周五下午放学时间提前到三点半，请家长按时接孩子。"),
        QStringLiteral("今天孩子们在户外活动中表现很好，小红花已经发给大家了！"),
        QStringLiteral("下周一开始秋季体检，请给孩子穿方便穿脱的衣服。"),
        QStringLiteral("孩子今天有点咳嗽，麻烦老师多留意喝水。"),
    };
    // The rare case is tested first, so each index yields exactly one kind of text: i = 1421 gives
    // the rare text and i = 1442 the common one.
    if (i % 1000 == 421)
        return QStringLiteral("老师您好，孩子对花生过敏，午餐请不要给他吃花生酱。第%1号").arg(i);
    if (i % 100 == 42)
        return QStringLiteral("秋游通知：下周三去植物园，请带好水壶。第%1号").arg(i);
    // Ordinary texts pick the opening by i % 5 and the body by (i / 5) % 5, with a number taken
    // mod 97, so many texts repeat exactly and neither query occurs in them.
    return openings[i % openings.size()] + bodies[(i / 5) % bodies.size()] + QStringLiteral("（第%1号）").arg(i % 97);
}

QString reply(int count)
{
    // A fixed now keeps the stored times identical on every run. Times step back 300 s per
    // message, so 100,000 messages span about 347 days.
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0));
    const auto field = [](const char* name, const QString& value) {
        // Values are HTML-escaped, so characters such as < or & inside a value stay text in the
        // XML.
        return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), value.toHtmlEscaped());
    };
    QString xml = QStringLiteral("<REGION>");
    for (int i = 0; i < count; ++i) {
        // One message in four is sent by the principal to receivers 3001 and 3002. The rest come
        // from one of 40 senders, 200 to 239, to the principal and 3001. Every seventh message,
        // where i % 7 is 0, carries an attachment.
        const bool sent = i % 4 == 0;
        xml += QStringLiteral("<row>") + field("MsgId", QString::number(100000 + i)) +
               field("InTime", now.addSecs(-qint64(i) * 300).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) +
               field("MsgInfo", text(i)) + field("IsSms", QStringLiteral("0")) +
               field("Att", i % 7 ? QString() : QStringLiteral("作业%1.doc|%1.doc:").arg(i)) +
               field("sType", QStringLiteral("3")) + field("HttpHost", QStringLiteral("files.example")) +
               field("SendId", QString::number(sent ? kPrincipal : 200 + i % 40)) +
               field("SendName", sent ? QStringLiteral("园长") : QStringLiteral("家长%1").arg(i % 40)) +
               field("RvId", sent ? QStringLiteral("3001,3002") : QStringLiteral("%1,3001").arg(kPrincipal)) +
               field("RvName", sent ? QStringLiteral("大一班;小二班") : QStringLiteral("园长;老师%1").arg(i % 9)) +
               QStringLiteral("</row>");
    }
    return xml + QStringLiteral("</REGION>");
}

struct Dir {
    QTemporaryDir dir;
    // Members are initialised in declaration order, so dir already exists when path reads its
    // directory.
    QString path = dir.path() + QLatin1Char('/');
    Dir()
    {
        if (!CreateDatabase(path) || !UpgradeDatabase(path))
            std::abort();
    }
};

const CXmlDocument& parsedReply()
{
    // The reply is parsed once per process, and store works on a copy of it each time.
    static const CXmlDocument doc(reply(kMessages));
    return doc;
}

void store(const Dir& dir)
{
    CXmlDocument doc(parsedReply());
    std::lock_guard lock(session::MessageStoreLock());
    // Anything short of all kMessages added aborts the run, so a partial store is never timed or
    // searched.
    if (messaging::StoreMessageReply(dir.path, kGarden, doc).messagesAdded != kMessages)
        std::abort();
}

// One directory with the messages stored and indexed, for the searches.
const Dir& indexedDir()
{
    // Built lazily by the first search benchmark and shared by all four. findFirstPage calls it
    // before its timed loop, so the cost of building it is never measured.
    static std::unique_ptr<Dir> dir;
    if (!dir) {
        dir = std::make_unique<Dir>();
        store(*dir);
        if (!search::PrepareSearchIndex(dir->path).ok)
            std::abort();
    }
    return *dir;
}

void BM_StoreMessages(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Creating and deleting the directory happen with timing paused, so only the store is
        // measured.
        auto dir = std::make_unique<Dir>();
        state.ResumeTiming();
        store(*dir);
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
    }
}

void BM_FirstIndexBuild(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<Dir>();
        // Here the store itself is outside the timing; only the first PrepareSearchIndex over the
        // stored messages is measured, and it must add exactly kMessages.
        store(*dir);
        state.ResumeTiming();
        const search::IndexOutcome built = search::PrepareSearchIndex(dir->path);
        if (!built.ok || built.added != kMessages)
            state.SkipWithError("build failed");
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
    }
}

void findFirstPage(benchmark::State& state, const QString& query, int matches, search::Method method)
{
    const Dir& dir = indexedDir();
    // Every search asks for page 1, which must be a full 25 rows; both match counts, 100 and
    // 1,000, exceed that.
    const search::SearchRequest request{query, search::Scope::All, kGarden, kPrincipal};
    for (auto _ : state) {
        const search::SearchPage page = search::FindMessages(dir.path, request, 1, method);
        // ok, the total count and a full first page are checked the same way for the indexed
        // search and the scan, so both must find the same messages.
        if (!page.ok || page.count != matches || page.rows.size() != 25)
            state.SkipWithError("search failed");
        benchmark::DoNotOptimize(page);
    }
}

void BM_IndexedSearch(benchmark::State& state)
{
    findFirstPage(state, kRareQuery, kMessages / 1000, search::Method::Indexed);
}

// The anchor: LIKE over the fields of every stored message.
void BM_ScanSearch(benchmark::State& state)
{
    findFirstPage(state, kRareQuery, kMessages / 1000, search::Method::Scan);
}

void BM_IndexedSearchCommon(benchmark::State& state)
{
    findFirstPage(state, kCommonQuery, kMessages / 100, search::Method::Indexed);
}

void BM_ScanSearchCommon(benchmark::State& state)
{
    findFirstPage(state, kCommonQuery, kMessages / 100, search::Method::Scan);
}

// The store and the index build run one iteration per repetition, because each iteration builds a
// fresh 100,000-message directory; the searches leave the iteration count to the library.
BENCHMARK(BM_StoreMessages)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(BM_FirstIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(BM_IndexedSearch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_ScanSearch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_IndexedSearchCommon)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_ScanSearchCommon)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    const auto seconds = [&reporter](const char* name) {
        const auto found = reporter.seconds.find(name);
        return found == reporter.seconds.end() ? 0.0 : found->second;
    };
    // This ratio is built by hand and only when both timings are present, because seconds yields 0
    // for a missing name and the division would be by zero.
    if (seconds("BM_IndexedSearch/") > 0 && seconds("BM_ScanSearch/") > 0)
        bench::report({"three-character search of 100,000 messages (100 found): LIKE scan / index",
                       seconds("BM_ScanSearch/") / seconds("BM_IndexedSearch/"), 20, false});
    // the index's gain shrinks as the matches grow: each is read from config and ordered
    bench::ratio(reporter, "three-character search of 100,000 messages (1,000 found): LIKE scan / index",
                 "BM_ScanSearchCommon/", "BM_IndexedSearchCommon/", 0);
    bench::ratio(reporter, "first index build / storing 100,000 messages", "BM_FirstIndexBuild/", "BM_StoreMessages/", 0);
    benchmark::Shutdown();
    return 0;
}
