#include "core/worker/call_worker.h"

#include "platform/message_port.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>
#include <system_error>
#include <thread>

namespace worker {

struct CallWorker::Shared {
    platform::WindowHandle page = 0;
    unsigned syncMessage = 0;
    StatusSink status;
    Job job;
    CSocketWebservice client;
    std::atomic<bool> closing{false};
    std::atomic<bool> finished{false};

    void report(SyncCode code)
    {
        if (!closing)
            platform::sendMessage(page, syncMessage, code);
    }
    void show(const QString& text, int ms)
    {
        if (!closing && status)
            status(text, ms);
    }
};

namespace {

void show(const StatusSink& sink, const QString& text, int ms)
{
    if (sink)
        sink(text, ms);
}

}  // namespace

CallWorker::CallWorker(Options options, Job job, QObject* parent)
    : QObject(parent), options_(std::move(options)), shared_(std::make_shared<Shared>())
{
    shared_->page = options_.page;
    shared_->syncMessage = options_.syncMessage;
    shared_->status = options_.status;
    shared_->job = std::move(job);
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &CallWorker::onRetry);
    try {
        thread_.start([shared = shared_](platform::MessageQueue& queue) {
            platform::ThreadMessage message;
            while (queue.get(message)) {
                if (message.msg != shared->syncMessage || message.wParam != SyncStart)
                    continue;
                const StatusSink status = [&shared](const QString& text, int ms) { shared->show(text, ms); };
                if (shared->job(shared->client, status))
                    shared->report(SyncDataReady);
                shared->report(SyncWorkerDone);
            }
            shared->finished = true;
        });
    } catch (const std::system_error&) {
        threadFailed_ = true;
    }
}

CallWorker::~CallWorker()
{
    shutdown();
}

void CallWorker::request()
{
    if (shutDown_)
        return;
    if (threadFailed_) {
        if (options_.failWithoutThread)
            show(options_.status, options_.failedText, options_.failedMs);
        return;
    }
    if (busy()) {
        // the running call fails at once; the request waits for the worker to be free
        shared_->client.CloseConnect();
        retry_.start();
        return;
    }
    begin();
}

void CallWorker::begin()
{
    show(options_.status, options_.startText, 0);
    ++busy_;
    if (options_.prepare)
        options_.prepare();
    if (!thread_.post(options_.syncMessage, SyncStart)) {
        // the worker has ended: no call can run
        --busy_;
        show(options_.status, options_.failedText, options_.failedMs);
    }
}

void CallWorker::onRetry()
{
    if (busy())
        return;
    retry_.stop();
    begin();
}

bool CallWorker::handleSyncMessage(platform::WPARAM code)
{
    if (code == SyncWorkerDone) {
        --busy_;
        return false;
    }
    return code == SyncDataReady && !shutDown_;
}

void CallWorker::shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    retry_.stop();
    shared_->client.CloseConnect();
    show(options_.status, options_.closingText, options_.closingMs);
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

}  // namespace worker
