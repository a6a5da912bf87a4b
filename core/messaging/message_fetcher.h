#pragma once
// The fetch state of one list page: its worker thread, busy counter, web-service client and the
// retry and automatic-fetch timers. Lives on the page's thread; the worker reports to the page
// with WM_MSG_SYNC (code 2 done, code 3 data stored), which the page hands to handleSyncMessage.
#include "core/messaging/fetch_window.h"
#include "core/messaging/mail_box.h"
#include "core/messaging/message_fetch.h"
#include "platform/message_thread.h"
#include "platform/messages.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace messaging {

class MessageFetcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryMs = 300;
    static constexpr int kAutoFetchMs = 30000;

    struct Options {
        MailBox box = MailBox::Inbox;
        platform::WindowHandle page = 0;
        FetchSettings settings;
        StatusSink status;
        // the inbox with main.ini auto_get_msg "1": fetch again 30 s after each store
        bool autoFetch = false;
        int autoFetchMs = kAutoFetchMs;
        // runs before each automatic fetch (the inbox sets its show-popup flag)
        std::function<void()> beforeAutoFetch;
        // the time the window is computed from; the clock when empty
        std::function<QDateTime()> now;
    };

    explicit MessageFetcher(Options options, QObject* parent = nullptr);
    ~MessageFetcher() override;

    // Start fetch: computes the window and hands it to the worker. While the worker is busy the
    // running call is closed and the request is retried every 300 ms until the worker is free.
    void startFetch();
    // The "接收" button: stops the automatic timer, then starts a fetch.
    void fetchNow();
    // WM_MSG_SYNC from the worker. True when the page should reload its list (code 3).
    bool handleSyncMessage(platform::WPARAM code);

    // Ends the worker: closes the running call, shows "关闭窗口中", and waits for the worker
    // while delivering what it sends to this thread. Called by the page's close while it is
    // still whole; the destructor calls it too.
    void shutdown();

    bool busy() const { return busy_.load() != 0; }
    bool retryPending() const { return retry_.isActive(); }
    bool autoFetchPending() const { return autoFetch_.isActive(); }
    bool threadFailed() const { return threadFailed_; }
    // The window of the latest request.
    FetchWindow window() const;

private:
    struct Shared;
    void beginFetch();
    void onRetry();
    void onAutoFetch();
    static void workerLoop(const std::shared_ptr<Shared>& shared, platform::MessageQueue& queue);

    Options options_;
    std::shared_ptr<Shared> shared_;
    std::atomic<int> busy_{0};
    platform::MessageThread thread_;
    bool threadFailed_ = false;
    bool shutDown_ = false;
    QTimer retry_;
    QTimer autoFetch_;
};

}  // namespace messaging
