#pragma once
// The fetch state of the statistics page: its call worker (thread, busy counter, web-service client,
// retry). Lives on the page's thread; the worker reports to the page with WM_STATS_SYNC
// (code 2 finished, code 3 figures ready), which the page hands to handleSyncMessage.
#include "core/stats/usage_fetch.h"
#include "core/worker/call_worker.h"
#include "platform/messages.h"

#include <QObject>
#include <functional>
#include <memory>

namespace stats {

enum StatsSyncCode : platform::WPARAM { StatsFetch = 0, StatsWorkerDone = 2, StatsDataReady = 3 };

class StatisticsWorker : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryMs = worker::CallWorker::kRetryMs;

    struct Options {
        platform::WindowHandle page = 0;  // receives WM_STATS_SYNC
        StatusSink status;
        // What to fetch, asked on this thread each time a fetch starts (address, garden, pickers).
        std::function<UsageRequest()> request;
    };

    StatisticsWorker(Options options, UsageTarget target, QObject* parent = nullptr);
    ~StatisticsWorker() override;

    // Refresh, F5 and the page's start. While the worker is busy the running call is closed and
    // the request is retried every 300 ms until the worker is free.
    void requestFetch();
    // WM_STATS_SYNC from the worker. True when the page should show the figures (code 3).
    bool handleSyncMessage(platform::WPARAM code);

    // Ends the worker: closes the running call, shows "关闭窗口中" and waits for the worker while
    // delivering what it sends to this thread. The destructor calls it too.
    void shutdown();

    bool busy() const { return calls_->busy(); }
    bool retryPending() const { return calls_->retryPending(); }
    bool threadFailed() const { return calls_->threadFailed(); }
    // The date strings of the latest fetch, which the detail pages are asked for.
    UsageRange range() const;

private:
    struct Shared;

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<worker::CallWorker> calls_;
};

}  // namespace stats
