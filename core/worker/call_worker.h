#pragma once
// One page's web-service worker: a QThread the worker owns, with its own client, that runs the
// page's call, and the page-side state around it (busy counter, the 300 ms retry while a call
// runs, the shutdown). Lives on the page's thread and reports there through its signals.
#include "http/socket_webservice.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

namespace worker {

// displayMs: 0 keeps the text until the next one.
using StatusSink = std::function<void(const QString& text, int displayMs)>;

class CallRunner;

class CallWorker : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryMs = 300;

    // Runs on the worker thread with the worker's client; the status sink posts to statusText
    // and goes quiet once the worker is closing. True when there is data for the page.
    using Job = std::function<bool(CSocketWebservice& client, const StatusSink& status)>;

    struct Options {
        QString startText;   // shown as a call starts, until the next text
        QString failedText;  // shown when no worker can take the call
        int failedMs = 0;
        bool failWithoutThread = false;  // a request also shows failedText when the thread never started
        QString closingText;
        int closingMs = 0;
        // On the page's thread as a call is handed to the worker: sets what the job works on.
        std::function<void()> prepare;
    };

    CallWorker(Options options, Job job, QObject* parent = nullptr);
    ~CallWorker() override;

    // Starts a call. While the worker is busy the running call is closed and the request is
    // retried every 300 ms until the worker is free.
    void request();
    // Ends the worker: closes the running call, shows the closing text and joins the thread.
    // The worker never waits for this thread, so the join needs no event loop. Safe to call
    // twice; the destructor calls it.
    void shutdown();

    bool busy() const { return busy_.load() != 0; }
    bool retryPending() const { return retry_.isActive(); }
    bool threadFailed() const { return threadFailed_; }
    bool isShutDown() const { return shutDown_; }

signals:
    void statusText(const QString& text, int displayMs);
    // A call has ended and the worker is free again; dataReady when the job returned true.
    // Not emitted once the worker is shut down.
    void finished(bool dataReady);

private:
    void begin();
    void onRetry();
    void onCallDone(bool dataReady);

    Options options_;
    std::atomic<int> busy_{0};
    QThread thread_;
    CallRunner* runner_ = nullptr;  // lives on thread_
    bool threadFailed_ = false;
    bool shutDown_ = false;
    QTimer retry_;
};

}  // namespace worker
