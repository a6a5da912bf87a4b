/*
 * Runs fetches on a CallWorker and schedules the next automatic one. The worker's prepare step
 * computes the window under MessageStoreLock and stores it in Shared. The job copies that window
 * out under windowMutex, then fetches while holding SyncLock. When a fetch stores and autoFetch is
 * set, the single-shot timer restarts. fetchNow stops a pending timer before fetching.
 */
#include "core/messaging/message_fetcher.h"

#include "session/locks.h"

#include <mutex>

namespace messaging {

namespace {
constexpr int kClosingMs = 1000;
constexpr int kNoWorkerMs = 2000;
}  // namespace

// What the worker reads: the settings, and the window the page's thread computed last.
struct MessageFetcher::Shared {
    // It is copied from options only in the constructor, so the job reads it without taking
    // windowMutex.
    FetchSettings settings;
    mutable std::mutex windowMutex;
    FetchWindow window;
};

MessageFetcher::MessageFetcher(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), shared_(std::make_shared<Shared>())
{
    shared_->settings = options_.settings;
    worker::CallWorker::Options calls;
    calls.startText = kFetchingText;
    calls.failedText = kFetchFailedText;
    calls.failedMs = kNoWorkerMs;
    calls.closingText = QStringLiteral("关闭窗口中");
    calls.closingMs = kClosingMs;
    calls.prepare = [this] {
        std::lock_guard storeLock(session::MessageStoreLock());
        // options_.now, when set, supplies the time instead of the system clock.
        const QDateTime now = options_.now ? options_.now() : QDateTime::currentDateTime();
        const FetchWindow window =
            ComputeFetchWindow(options_.settings.programDirectory, options_.settings.gardenId, options_.box, now);
        std::lock_guard lock(shared_->windowMutex);
        shared_->window = window;
    };
    // The job captures shared_ by value rather than this, so the settings and window stay alive
    // for as long as the job holds them.
    auto job = [shared = shared_](CSocketWebservice& client, const worker::StatusSink& status) {
        std::lock_guard sync(session::SyncLock());
        FetchWindow window;
        {
            std::lock_guard lock(shared->windowMutex);
            window = shared->window;
        }
        return FetchMessages(client, shared->settings, window, status) == FetchOutcome::Stored;
    };
    calls_ = std::make_unique<worker::CallWorker>(std::move(calls), std::move(job));
    connect(calls_.get(), &worker::CallWorker::statusText, this, &MessageFetcher::statusText);
    connect(calls_.get(), &worker::CallWorker::finished, this, &MessageFetcher::onCallFinished);
    autoFetch_.setInterval(options_.autoFetchMs);
    autoFetch_.setSingleShot(true);
    connect(&autoFetch_, &QTimer::timeout, this, &MessageFetcher::onAutoFetch);
}

MessageFetcher::~MessageFetcher()
{
    shutdown();
}

void MessageFetcher::startFetch()
{
    calls_->request();
}

void MessageFetcher::fetchNow()
{
    autoFetch_.stop();
    startFetch();
}

void MessageFetcher::onAutoFetch()
{
    if (options_.beforeAutoFetch)
        options_.beforeAutoFetch();
    startFetch();
}

void MessageFetcher::onCallFinished(bool stored)
{
    // A failed fetch leaves the timer stopped, so automatic fetching pauses until a fetch started
    // by startFetch or fetchNow stores.
    if (stored && options_.autoFetch)
        autoFetch_.start();
    emit fetchFinished(stored);
}

FetchWindow MessageFetcher::window() const
{
    std::lock_guard lock(shared_->windowMutex);
    return shared_->window;
}

void MessageFetcher::shutdown()
{
    autoFetch_.stop();
    calls_->shutdown();
}

}  // namespace messaging
