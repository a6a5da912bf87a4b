#include "core/stats/statistics_worker.h"

#include "platform/message_port.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

namespace stats {

namespace {
constexpr int kClosingMs = 1000;
constexpr int kNoWorkerMs = 5000;
}  // namespace

struct StatisticsWorker::Shared {
    explicit Shared(UsageTarget t) : target(t) {}

    UsageTarget target;
    platform::WindowHandle page = 0;
    StatusSink status;
    CSocketWebservice client;
    mutable std::mutex requestMutex;
    UsageRequest request;
    std::atomic<bool> closing{false};
    std::atomic<bool> finished{false};

    void report(StatsSyncCode code)
    {
        if (!closing)
            platform::sendMessage(page, platform::WM_STATS_SYNC, code);
    }
    void show(const QString& text, int ms)
    {
        if (!closing)
            showStatus(status, text, ms);
    }
};

StatisticsWorker::StatisticsWorker(Options options, UsageTarget target, QObject* parent)
    : QObject(parent), options_(std::move(options)), shared_(std::make_shared<Shared>(target))
{
    shared_->page = options_.page;
    shared_->status = options_.status;
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &StatisticsWorker::onRetry);
    try {
        thread_.start([shared = shared_](platform::MessageQueue& queue) { workerLoop(shared, queue); });
    } catch (const std::system_error&) {
        threadFailed_ = true;
    }
}

StatisticsWorker::~StatisticsWorker()
{
    shutdown();
}

void StatisticsWorker::workerLoop(const std::shared_ptr<Shared>& shared, platform::MessageQueue& queue)
{
    platform::ThreadMessage message;
    while (queue.get(message)) {
        if (message.msg != platform::WM_STATS_SYNC || message.wParam != StatsFetch)
            continue;
        UsageRequest request;
        {
            std::lock_guard lock(shared->requestMutex);
            request = shared->request;
        }
        const StatusSink status = [&shared](const QString& text, int ms) { shared->show(text, ms); };
        if (FetchUsage(shared->client, request, shared->target, status) == UsageFetchOutcome::Fetched)
            shared->report(StatsDataReady);
        shared->report(StatsWorkerDone);
    }
    shared->finished = true;
}

void StatisticsWorker::requestFetch()
{
    if (shutDown_)
        return;
    if (threadFailed_) {
        showStatus(options_.status, kFetchFailedText, kNoWorkerMs);
        return;
    }
    if (busy()) {
        // the running call fails at once; this request waits for the worker to be free
        shared_->client.CloseConnect();
        retry_.start();
        return;
    }
    beginFetch();
}

void StatisticsWorker::beginFetch()
{
    showStatus(options_.status, kFetchingText, 0);
    ++busy_;
    {
        std::lock_guard lock(shared_->requestMutex);
        shared_->request = options_.request ? options_.request() : UsageRequest{};
    }
    if (!thread_.post(platform::WM_STATS_SYNC, StatsFetch)) {
        // the worker has ended: no fetch can run
        --busy_;
        showStatus(options_.status, kFetchFailedText, kNoWorkerMs);
    }
}

void StatisticsWorker::onRetry()
{
    if (busy())
        return;
    retry_.stop();
    beginFetch();
}

bool StatisticsWorker::handleSyncMessage(platform::WPARAM code)
{
    if (code == StatsWorkerDone) {
        --busy_;
        return false;
    }
    return code == StatsDataReady && !shutDown_;
}

UsageRange StatisticsWorker::range() const
{
    std::lock_guard lock(shared_->requestMutex);
    return shared_->request.range;
}

void StatisticsWorker::shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    retry_.stop();
    shared_->client.CloseConnect();
    showStatus(options_.status, kClosingText, kClosingMs);
    ++busy_;
    shared_->closing = true;
    if (!thread_.running())
        return;
    thread_.post(platform::WM_QUIT);
    // The worker may be waiting for this thread to take a message it sent; deliver those while
    // it winds down, so that the wait cannot lock up.
    while (!shared_->finished) {
        shared_->client.CloseConnect();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    thread_.quit();
}

}  // namespace stats
