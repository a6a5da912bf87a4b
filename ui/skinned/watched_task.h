#pragma once
// One piece of background work a window starts and watches: it runs on the thread pool and its
// result comes back on the window's thread. A window that closes first cuts the work and waits
// for it to end; the work never waits on the window, so no events need to run meanwhile.
#include <QFuture>
#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

template <class Result>
class WatchedTask {
public:
    // done runs on receiver's thread, unless the work is abandoned first.
    explicit WatchedTask(QObject* receiver)
    {
        pool_.setMaxThreadCount(1);
        QObject::connect(&watcher_, &QFutureWatcherBase::finished, receiver, [this] { deliver(); });
    }
    ~WatchedTask() { abandon(); }
    WatchedTask(const WatchedTask&) = delete;
    WatchedTask& operator=(const WatchedTask&) = delete;

    // cut ends a running call at once, from any thread; it is repeated until the work has ended,
    // since a cut that comes before the call begins is lost.
    template <class Work>
    void start(Work work, std::function<void()> cut, std::function<void(Result)> done)
    {
        abandon();
        cut_ = std::move(cut);
        done_ = std::move(done);
        active_ = true;
        slot_ = std::make_shared<Slot>();
        future_ = QtConcurrent::run(&pool_, [slot = slot_, work = std::move(work)]() mutable {
            Result result = work();
            const std::lock_guard lock(slot->mutex);
            slot->result = std::move(result);
        });
        watcher_.setFuture(future_);
    }

    // True from start until done has run or the work was abandoned.
    bool running() const { return active_; }

    void abandon()
    {
        if (!active_)
            return;
        active_ = false;
        while (!future_.isFinished()) {
            cut_();
            QThread::msleep(10);
        }
        take();  // the result, if any, is dropped here
        done_ = {};
        cut_ = {};
    }

private:
    // The result travels through a lock of our own rather than the future's store, so that the
    // hand-over is plain to see for the thread checker too.
    struct Slot {
        std::mutex mutex;
        std::optional<Result> result;
    };

    std::optional<Result> take()
    {
        const std::shared_ptr<Slot> slot = std::move(slot_);
        if (!slot)
            return std::nullopt;
        const std::lock_guard lock(slot->mutex);
        return std::move(slot->result);
    }

    void deliver()
    {
        // a finished signal of an abandoned run may still arrive; only the current one counts
        if (!active_ || !future_.isFinished())
            return;
        active_ = false;
        const std::function<void(Result)> done = std::move(done_);
        cut_ = {};
        if (std::optional<Result> result = take())
            done(std::move(*result));
    }

    // its own thread: a call that waits for its time-out must not hold up the shared pool
    QThreadPool pool_;
    QFutureWatcher<void> watcher_;
    QFuture<void> future_;
    std::shared_ptr<Slot> slot_;
    std::function<void()> cut_;
    std::function<void(Result)> done_;
    bool active_ = false;
};
