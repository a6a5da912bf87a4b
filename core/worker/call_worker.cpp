#include "core/worker/call_worker.h"

#include "core/worker/call_runner.h"

#include <QDeadlineTimer>

namespace worker {

namespace {
// How often a shutdown closes the call again while it joins: a call that started after the
// first close would otherwise run to its time-out.
constexpr int kJoinSliceMs = 5;
}  // namespace

void CallRunner::run()
{
    bool dataReady = false;
    if (!closing_) {
        const StatusSink status = [this](const QString& text, int ms) {
            if (!closing_)
                emit this->status(text, ms);
        };
        dataReady = job_(client_, status);
    }
    emit done(dataReady);
}

CallWorker::CallWorker(Options options, Job job, QObject* parent)
    : QObject(parent), options_(std::move(options)), runner_(new CallRunner(std::move(job)))
{
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &CallWorker::onRetry);
    runner_->moveToThread(&thread_);
    connect(runner_, &CallRunner::status, this, [this](const QString& text, int ms) {
        if (!shutDown_)
            emit statusText(text, ms);
    });
    connect(runner_, &CallRunner::done, this, &CallWorker::onCallDone);
    thread_.setObjectName(QStringLiteral("call worker"));
    thread_.start();
    threadFailed_ = !thread_.isRunning();
}

CallWorker::~CallWorker()
{
    shutdown();
    delete runner_;  // its thread has ended
}

void CallWorker::request()
{
    if (shutDown_)
        return;
    if (threadFailed_) {
        if (options_.failWithoutThread)
            emit statusText(options_.failedText, options_.failedMs);
        return;
    }
    if (busy()) {
        // the running call fails at once; the request waits for the worker to be free
        runner_->cancelCall();
        retry_.start();
        return;
    }
    begin();
}

void CallWorker::begin()
{
    emit statusText(options_.startText, 0);
    ++busy_;
    if (options_.prepare)
        options_.prepare();
    QMetaObject::invokeMethod(runner_, &CallRunner::run, Qt::QueuedConnection);
}

void CallWorker::onRetry()
{
    if (busy())
        return;
    retry_.stop();
    begin();
}

void CallWorker::onCallDone(bool dataReady)
{
    --busy_;
    if (!shutDown_)
        emit finished(dataReady);
}

void CallWorker::shutdown()
{
    if (shutDown_)
        return;
    retry_.stop();
    runner_->close();
    emit statusText(options_.closingText, options_.closingMs);
    shutDown_ = true;
    ++busy_;
    if (threadFailed_)
        return;
    thread_.quit();
    while (!thread_.wait(QDeadlineTimer(kJoinSliceMs)))
        runner_->close();
}

}  // namespace worker
