#pragma once
// The fetch state of the statistics page: its worker thread, busy counter, web-service client and
// retry timer. Lives on the page's thread; the worker reports to the page with WM_STATS_SYNC
// (code 2 finished, code 3 figures ready), which the page hands to handleSyncMessage.
#include "core/stats/usage_fetch.h"
#include "platform/message_thread.h"
#include "platform/messages.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

namespace stats {

enum StatsSyncCode : platform::WPARAM { StatsFetch = 0, StatsWorkerDone = 2, StatsDataReady = 3 };

class StatisticsWorker : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryMs = 300;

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

    bool busy() const { return busy_.load() != 0; }
    bool retryPending() const { return retry_.isActive(); }
    bool threadFailed() const { return threadFailed_; }
    // The date strings of the latest fetch, which the detail pages are asked for.
    UsageRange range() const;

private:
    struct Shared;
    void beginFetch();
    void onRetry();
    static void workerLoop(const std::shared_ptr<Shared>& shared, platform::MessageQueue& queue);

    Options options_;
    std::shared_ptr<Shared> shared_;
    std::atomic<int> busy_{0};
    platform::MessageThread thread_;
    bool threadFailed_ = false;
    bool shutDown_ = false;
    QTimer retry_;
};

}  // namespace stats
