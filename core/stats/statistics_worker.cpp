#include "core/stats/statistics_worker.h"

#include "http/socket_webservice.h"

#include <QDeadlineTimer>

namespace stats {

namespace {
constexpr int kClosingMs = 1000;
constexpr int kNoWorkerMs = 5000;
// how often a closing page cuts the call again, in case the first cut came before it began
constexpr int kCutAgainMs = 50;
}  // namespace

// The worker thread's side; the client is also cut from the page's thread.
struct StatisticsWorker::Shared {
    CSocketWebservice client;
};

StatisticsWorker::StatisticsWorker(JobSource source, QObject* parent)
    : QObject(parent), source_(std::move(source)), shared_(std::make_shared<Shared>()), onThread_(std::make_unique<QObject>())
{
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &StatisticsWorker::onRetry);
    thread_.setObjectName(QStringLiteral("statistics"));
    onThread_->moveToThread(&thread_);
    thread_.start();
    threadFailed_ = !thread_.isRunning();
}

StatisticsWorker::~StatisticsWorker()
{
    shutdown();
}

void StatisticsWorker::requestFetch()
{
    if (shutDown_)
        return;
    if (threadFailed_) {
        emit statusText(kFetchFailedText, kNoWorkerMs);
        return;
    }
    if (busy_) {
        // the running call fails at once; the request waits for the worker to be free
        shared_->client.CloseConnect();
        retry_.start();
        return;
    }
    begin();
}

void StatisticsWorker::onRetry()
{
    if (busy_)
        return;
    retry_.stop();
    begin();
}

void StatisticsWorker::begin()
{
    emit statusText(kFetchingText, 0);
    busy_ = true;
    UsageFetchJob job = source_ ? source_() : UsageFetchJob{};
    range_ = job.request.range;
    // Reports go back queued to this object; the page's thread drops them once shut down. The
    // thread ends before this object does, so the pointer outlives every use on the thread.
    QMetaObject::invokeMethod(onThread_.get(), [this, shared = shared_, job = std::move(job)]() mutable {
        const StatusSink status = [this](const QString& text, int ms) {
            QMetaObject::invokeMethod(this, [this, text, ms] {
                if (!shutDown_)
                    emit statusText(text, ms);
            }, Qt::QueuedConnection);
        };
        UsageFetchResult result;
        result.garden = job.garden;
        result.classes = std::move(job.classes);
        result.outcome = FetchUsage(shared->client, job.request, {result.garden, result.classes}, status);
        QMetaObject::invokeMethod(this, [this, result = std::move(result)] {
            if (shutDown_)
                return;
            busy_ = false;
            emit fetched(result);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void StatisticsWorker::shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    retry_.stop();
    shared_->client.CloseConnect();
    emit statusText(kClosingText, kClosingMs);
    thread_.quit();
    // The worker never waits for this thread, so the wait ends as soon as the cut call returns.
    while (!thread_.wait(QDeadlineTimer(kCutAgainMs)))
        shared_->client.CloseConnect();
    onThread_.reset();
}

}  // namespace stats
