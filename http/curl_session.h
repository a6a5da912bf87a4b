#pragma once
// One libcurl connection context whose blocking transfer another thread can abandon at once.
#include <QString>
#include <chrono>
#include <curl/curl.h>
#include <functional>
#include <mutex>
#include <atomic>

namespace http_detail {

// libcurl's process-wide start-up, done once before the first handle.
void ensureCurlGlobalInit();

struct TransferLimits {
    long connectMs = 15000;
    long idleMs = 30000;  // longest wait without a byte moving; 0 = none
    long totalMs = 0;     // whole transfer; 0 = none
};

enum class TransferEnd {
    Completed,   // libcurl finished; see code (may still be an error)
    Cancelled,   // cancel() from another thread
    Stopped,     // the progress function asked to stop
    TotalTimeout,
    IdleTimeout,
};

struct TransferOutcome {
    TransferEnd end = TransferEnd::Completed;
    CURLcode code = CURLE_OK;
    QString detail;  // libcurl's own error text, when it gave one
};

class CurlSession {
public:
    // Called during the transfer with byte counts; return false to stop it.
    using Progress = std::function<bool(curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)>;

    CurlSession();
    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    // The easy handle with its options cleared (connections stay), ready to be configured.
    CURL* prepare();
    // An https address: the transfer and its redirects stay on https. Cleared by prepare().
    void setSecureOnly(bool secure) { secureOnly_ = secure; }
    // The handle of the last transfer, for reading its results on the performing thread.
    CURL* handle() const { return easy_; }
    // Runs the prepared transfer to its end on the calling thread.
    TransferOutcome perform(const TransferLimits& limits, const Progress& progress = {});

    // Any thread: abandons a running transfer; true when one was running.
    bool cancel();
    // Any thread: abandons a running transfer and drops the kept connections.
    bool reset();

private:
    static int onProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
    void dropHandles();

    std::mutex mutex_;  // guards running_ and the multi handle's wake-up against its deletion
    bool running_ = false;
    bool resetPending_ = false;
    std::atomic<bool> cancelled_{false};
    CURLM* multi_ = nullptr;
    CURL* easy_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    bool secureOnly_ = false;

    // state of the running transfer, touched only by the performing thread
    const Progress* progress_ = nullptr;
    bool stopped_ = false;
    curl_off_t lastBytes_ = 0;
    std::chrono::steady_clock::time_point lastActivity_;
};

}  // namespace http_detail
