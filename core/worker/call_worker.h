#pragma once
// One page's web-service worker: a thread with its own client that runs the page's call, and the
// page-side state around it (busy counter, the 300 ms retry while a call runs, the shutdown).
// Lives on the page's thread; the worker reports to the page with the page's sync message (code 2
// done, code 3 data ready), which the page hands to handleSyncMessage.
#include "http/socket_webservice.h"
#include "platform/message_thread.h"
#include "platform/messages.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

namespace worker {

enum SyncCode : platform::WPARAM { SyncStart = 0, SyncWorkerDone = 2, SyncDataReady = 3 };

// displayMs: 0 keeps the text until the next one. May be called from the worker.
using StatusSink = std::function<void(const QString& text, int displayMs)>;

class CallWorker : public QObject {
public:
    static constexpr int kRetryMs = 300;

    // Runs on the worker with the worker's client; the status sink goes quiet once the worker is
    // closing. True when there is data for the page (code 3).
    using Job = std::function<bool(CSocketWebservice& client, const StatusSink& status)>;

    struct Options {
        platform::WindowHandle page = 0;
        unsigned syncMessage = 0;  // what the page receives the codes as
        StatusSink status;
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
    // The page's sync message from the worker. True for code 3 while the worker is not shut down.
    bool handleSyncMessage(platform::WPARAM code);
    // Ends the worker: closes the running call, shows the closing text and waits for the worker
    // while delivering what it sends to this thread. Safe to call twice; the destructor calls it.
    void shutdown();

    bool busy() const { return busy_.load() != 0; }
    bool retryPending() const { return retry_.isActive(); }
    bool threadFailed() const { return threadFailed_; }
    bool isShutDown() const { return shutDown_; }

private:
    struct Shared;
    void begin();
    void onRetry();

    Options options_;
    std::shared_ptr<Shared> shared_;
    std::atomic<int> busy_{0};
    platform::MessageThread thread_;
    bool threadFailed_ = false;
    bool shutDown_ = false;
    QTimer retry_;
};

}  // namespace worker
