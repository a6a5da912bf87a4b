#pragma once
// The fetch state of one list page: its call worker (thread, busy counter, web-service client,
// retry) and the automatic-fetch timer. Lives on the page's thread; the worker reports to the page
// with WM_MSG_SYNC (code 2 done, code 3 data stored), which the page hands to handleSyncMessage.
#include "core/messaging/fetch_window.h"
#include "core/messaging/mail_box.h"
#include "core/messaging/message_fetch.h"
#include "core/worker/call_worker.h"
#include "platform/messages.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>

namespace messaging {

class MessageFetcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryMs = worker::CallWorker::kRetryMs;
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

    bool busy() const { return calls_->busy(); }
    bool retryPending() const { return calls_->retryPending(); }
    bool autoFetchPending() const { return autoFetch_.isActive(); }
    bool threadFailed() const { return calls_->threadFailed(); }
    // The window of the latest request.
    FetchWindow window() const;

private:
    struct Shared;
    void onAutoFetch();

    Options options_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<worker::CallWorker> calls_;
    QTimer autoFetch_;
};

}  // namespace messaging
