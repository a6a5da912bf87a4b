#include "core/messaging/message_fetcher.h"

#include "app/locks.h"
#include "http/socket_webservice.h"
#include "platform/message_port.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>
#include <system_error>
#include <thread>

namespace messaging {

struct MessageFetcher::Shared {
    MailBox box = MailBox::Inbox;
    platform::WindowHandle page = 0;
    FetchSettings settings;
    StatusSink status;
    CSocketWebservice client;
    std::mutex windowMutex;
    FetchWindow window;
    std::atomic<bool> closing{false};
    std::atomic<bool> finished{false};

    void report(SyncCode code)
    {
        if (!closing)
            platform::sendMessage(page, platform::WM_MSG_SYNC, platform::WPARAM(code));
    }
    void show(const QString& text, int ms)
    {
        if (!closing)
            showStatus(status, text, ms);
    }
};

MessageFetcher::MessageFetcher(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), shared_(std::make_shared<Shared>())
{
    shared_->box = options_.box;
    shared_->page = options_.page;
    shared_->settings = options_.settings;
    shared_->status = options_.status;
    retry_.setInterval(kRetryMs);
    autoFetch_.setInterval(options_.autoFetchMs);
    autoFetch_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &MessageFetcher::onRetry);
    connect(&autoFetch_, &QTimer::timeout, this, &MessageFetcher::onAutoFetch);
    try {
        thread_.start([shared = shared_](platform::MessageQueue& queue) { workerLoop(shared, queue); });
    } catch (const std::system_error&) {
        threadFailed_ = true;
    }
}

MessageFetcher::~MessageFetcher()
{
    shutdown();
}

void MessageFetcher::workerLoop(const std::shared_ptr<Shared>& shared, platform::MessageQueue& queue)
{
    platform::ThreadMessage message;
    while (queue.get(message)) {
        if (message.msg != platform::WM_MSG_SYNC)
            continue;
        if (message.wParam == SyncFetch) {
            std::lock_guard sync(app::SyncLock());
            FetchWindow window;
            {
                std::lock_guard lock(shared->windowMutex);
                window = shared->window;
            }
            const StatusSink status = [&shared](const QString& text, int ms) { shared->show(text, ms); };
            if (FetchMessages(shared->client, shared->settings, window, status) == FetchOutcome::Stored)
                shared->report(SyncDataStored);
        }
        shared->report(SyncWorkerDone);
    }
    shared->finished = true;
}

void MessageFetcher::startFetch()
{
    if (shutDown_ || threadFailed_)
        return;
    if (busy()) {
        // the running call fails at once; the request waits for the worker to be free
        shared_->client.CloseConnect();
        retry_.start();
        return;
    }
    beginFetch();
}

void MessageFetcher::beginFetch()
{
    showStatus(options_.status, kFetchingText, 0);
    ++busy_;
    {
        std::lock_guard storeLock(app::MessageStoreLock());
        const QDateTime now = options_.now ? options_.now() : QDateTime::currentDateTime();
        const FetchWindow window =
            ComputeFetchWindow(options_.settings.programDirectory, options_.settings.gardenId, options_.box, now);
        std::lock_guard lock(shared_->windowMutex);
        shared_->window = window;
    }
    if (!thread_.post(platform::WM_MSG_SYNC, SyncFetch)) {
        // the worker has ended: no fetch can run
        --busy_;
        showStatus(options_.status, kFetchFailedText, 2000);
    }
}

void MessageFetcher::onRetry()
{
    if (busy())
        return;
    retry_.stop();
    beginFetch();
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

bool MessageFetcher::handleSyncMessage(platform::WPARAM code)
{
    if (code == SyncWorkerDone) {
        --busy_;
        return false;
    }
    if (code != SyncDataStored)
        return false;
    if (options_.autoFetch && !shutDown_)
        autoFetch_.start();
    return true;
}

FetchWindow MessageFetcher::window() const
{
    std::lock_guard lock(shared_->windowMutex);
    return shared_->window;
}

void MessageFetcher::shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    retry_.stop();
    autoFetch_.stop();
    shared_->client.CloseConnect();
    showStatus(options_.status, QStringLiteral("关闭窗口中"), 1000);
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

}  // namespace messaging
