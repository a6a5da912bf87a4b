#pragma once
// The fetch behind the statistics page: a worker thread owned by the page runs one fetch at a
// time on its own web-service client, on a copy of the figures taken when the fetch starts, and
// hands back what it read. The page commits that into the session on its own thread.
#include "core/stats/usage_fetch.h"

#include <QList>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

namespace stats {

// What one fetch works on, taken on the page's thread as the fetch starts.
struct UsageFetchJob {
    UsageRequest request;
    UsageRecord garden;
    QList<ClassInfo> classes;
};

// What one fetch read: the job's figures with whatever the replies brought applied (on a failed
// second call, the first call's figures).
struct UsageFetchResult {
    UsageFetchOutcome outcome = UsageFetchOutcome::Failed;
    UsageRecord garden;
    QList<ClassInfo> classes;
};


class StatisticsWorker : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryMs = 300;

    // Asked on the page's thread each time a fetch starts.
    using JobSource = std::function<UsageFetchJob()>;

    explicit StatisticsWorker(JobSource source, QObject* parent = nullptr);
    ~StatisticsWorker() override;

    // Refresh, F5 and the page's start. While a fetch runs it is cut and the request is retried
    // every 300 ms until the worker is free.
    void requestFetch();
    // Cuts the running fetch, shows "关闭窗口中" and ends the thread. Nothing is reported after
    // it. Safe to call twice; the destructor calls it.
    void shutdown();

    bool busy() const { return busy_; }
    bool retryPending() const { return retry_.isActive(); }
    bool threadFailed() const { return threadFailed_; }
    // The date strings of the latest fetch, which the detail pages are asked for.
    UsageRange range() const { return range_; }

signals:
    void statusText(const QString& text, int displayMs);
    // Every fetch that ended, on the page's thread.
    void fetched(const stats::UsageFetchResult& result);

private:
    struct Shared;
    void begin();
    void onRetry();

    JobSource source_;
    std::shared_ptr<Shared> shared_;
    QThread thread_;
    std::unique_ptr<QObject> onThread_;  // lives on thread_: what fetches are queued to
    QTimer retry_;
    UsageRange range_;
    bool busy_ = false;
    bool threadFailed_ = false;
    bool shutDown_ = false;
};

}  // namespace stats
