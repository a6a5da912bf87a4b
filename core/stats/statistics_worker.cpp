#include "core/stats/statistics_worker.h"

#include "platform/message_port.h"

#include <mutex>

namespace stats {

namespace {
constexpr int kClosingMs = 1000;
constexpr int kNoWorkerMs = 5000;
}  // namespace

// What the worker reads: the target, and the request the page's thread set last.
struct StatisticsWorker::Shared {
    explicit Shared(UsageTarget t) : target(t) {}

    UsageTarget target;
    mutable std::mutex requestMutex;
    UsageRequest request;
};

StatisticsWorker::StatisticsWorker(Options options, UsageTarget target, QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>(target))
{
    worker::CallWorker::Options calls;
    calls.startText = kFetchingText;
    calls.failedText = kFetchFailedText;
    calls.failedMs = kNoWorkerMs;
    calls.failWithoutThread = true;
    calls.closingText = kClosingText;
    calls.closingMs = kClosingMs;
    calls.prepare = [shared = shared_, request = std::move(options.request)] {
        std::lock_guard lock(shared->requestMutex);
        shared->request = request ? request() : UsageRequest{};
    };
    auto job = [shared = shared_](CSocketWebservice& client, const worker::StatusSink& status) {
        UsageRequest request;
        {
            std::lock_guard lock(shared->requestMutex);
            request = shared->request;
        }
        return FetchUsage(client, request, shared->target, status) == UsageFetchOutcome::Fetched;
    };
    calls_ = std::make_unique<worker::CallWorker>(std::move(calls), std::move(job));
    connect(calls_.get(), &worker::CallWorker::statusText, this, [status = options.status](const QString& text, int ms) {
        if (status)
            status(text, ms);
    });
    connect(calls_.get(), &worker::CallWorker::finished, this, [page = options.page](bool dataReady) {
        if (dataReady)
            platform::postMessage(page, platform::WM_STATS_SYNC, StatsDataReady);
        platform::postMessage(page, platform::WM_STATS_SYNC, StatsWorkerDone);
    });
}

StatisticsWorker::~StatisticsWorker()
{
    shutdown();
}

void StatisticsWorker::requestFetch()
{
    calls_->request();
}

bool StatisticsWorker::handleSyncMessage(platform::WPARAM code)
{
    return code == StatsDataReady && !calls_->isShutDown();
}

UsageRange StatisticsWorker::range() const
{
    std::lock_guard lock(shared_->requestMutex);
    return shared_->request.range;
}

void StatisticsWorker::shutdown()
{
    calls_->shutdown();
}

}  // namespace stats
