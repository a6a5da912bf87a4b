#pragma once
// The half of a call worker that lives on its thread: runs the job with the thread's client and
// posts what it reports. Only CallWorker makes one.
#include "core/worker/call_worker.h"

namespace worker {

class CallRunner : public QObject {
    Q_OBJECT
public:
    explicit CallRunner(CallWorker::Job job) : job_(std::move(job)) {}

    // Any thread: the running call fails at once; statuses stop and no further call starts.
    void close()
    {
        closing_ = true;
        client_.CloseConnect();
    }
    // Any thread: the running call fails at once.
    void cancelCall() { client_.CloseConnect(); }

    // On the worker thread.
    void run();

signals:
    void status(const QString& text, int displayMs);
    void done(bool dataReady);

private:
    CallWorker::Job job_;
    CSocketWebservice client_;
    std::atomic<bool> closing_{false};
};

}  // namespace worker
