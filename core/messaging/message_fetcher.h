#pragma once
// The fetch state of one list page: its call worker (thread, busy counter, web-service client,
// retry) and the automatic-fetch timer. Lives on the page's thread and reports there.
#include "core/messaging/fetch_window.h"
#include "core/messaging/mail_box.h"
#include "core/messaging/message_fetch.h"
#include "core/worker/call_worker.h"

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
        FetchSettings settings;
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
    // Ends the worker: closes the running call, shows "关闭窗口中" and joins the worker. Called
    // by the page's close while it is still whole; the destructor calls it too.
    void shutdown();

    bool busy() const { return calls_->busy(); }
    bool retryPending() const { return calls_->retryPending(); }
    bool autoFetchPending() const { return autoFetch_.isActive(); }
    bool threadFailed() const { return calls_->threadFailed(); }
    // The window of the latest request.
    FetchWindow window() const;

signals:
    void statusText(const QString& text, int displayMs);
    // A fetch has ended and the worker is free; stored when the reply went into the tables (the
    // page reloads its list).
    void fetchFinished(bool stored);

private:
    struct Shared;
    void onAutoFetch();
    void onCallFinished(bool stored);

    Options options_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<worker::CallWorker> calls_;
    QTimer autoFetch_;
};

}  // namespace messaging
