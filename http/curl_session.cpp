/*
 * Runs one libcurl easy handle through a private multi handle, so that the blocking loop in
 * perform() can be woken and abandoned from another thread. prepare() comes before each perform().
 * It drops both handles when reset() asked for that, creates them on first use, and otherwise
 * clears the easy handle's options while its connections stay. cancel() and reset() only set flags
 * and wake the poll under the mutex; the performing thread ends the loop and detaches the handle
 * itself.
 */
#include "http/curl_session.h"

#include <mutex>

namespace http_detail {

void ensureCurlGlobalInit()
{
    static std::once_flag once;
    // call_once keeps sessions built at the same moment on different threads from running the
    // global start-up twice.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlSession::CurlSession()
{
    ensureCurlGlobalInit();
}

CurlSession::~CurlSession()
{
    dropHandles();
}

void CurlSession::dropHandles()
{
    std::lock_guard lock(mutex_);
    if (easy_)
        curl_easy_cleanup(easy_);
    if (multi_)
        curl_multi_cleanup(multi_);
    easy_ = nullptr;
    multi_ = nullptr;
    resetPending_ = false;
}

CURL* CurlSession::prepare()
{
    bool drop;
    {
        std::lock_guard lock(mutex_);
        drop = resetPending_;
    }
    // dropHandles takes the mutex itself, so it is called only after the scoped lock above is
    // released; std::mutex is not recursive.
    if (drop)
        dropHandles();
    // Cleared on every prepare, so setSecureOnly must be called after prepare() for each transfer.
    secureOnly_ = false;
    std::lock_guard lock(mutex_);
    if (!multi_)
        multi_ = curl_multi_init();
    if (!easy_)
        easy_ = curl_easy_init();
    else
        curl_easy_reset(easy_);  // keeps the connection cache
    return easy_;
}

int CurlSession::onProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
{
    auto* session = static_cast<CurlSession*>(self);
    const curl_off_t bytes = dlNow + ulNow;
    // Only a change in the summed byte count moves lastActivity_, so the idle limit counts from
    // the last byte moved.
    if (bytes != session->lastBytes_) {
        session->lastBytes_ = bytes;
        session->lastActivity_ = std::chrono::steady_clock::now();
    }
    // A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    if (session->cancelled_)
        return 1;
    if (session->progress_ && *session->progress_ && !(*session->progress_)(dlTotal, dlNow, ulTotal, ulNow)) {
        // Marks the stop so that the abort code can later be told apart from a cancel.
        session->stopped_ = true;
        return 1;
    }
    return 0;
}

TransferOutcome CurlSession::perform(const TransferLimits& limits, const Progress& progress)
{
    using Clock = std::chrono::steady_clock;
    TransferOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        running_ = true;
        cancelled_ = false;
    }
    progress_ = &progress;
    stopped_ = false;
    lastBytes_ = 0;
    const Clock::time_point start = Clock::now();
    lastActivity_ = start;
    // Cleared so that detail holds only this transfer's text.
    errorBuffer_[0] = 0;

    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CurlSession::onProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
    // Redirects get the same list, so a transfer started on https cannot be redirected to http.
    const char* protocols = secureOnly_ ? "https" : "http,https";
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, protocols);

    curl_multi_add_handle(multi_, easy_);
    int running = 1;
    outcome.end = TransferEnd::Completed;
    while (true) {
        if (curl_multi_perform(multi_, &running) != CURLM_OK) {
            // end stays Completed here; only the code tells that the multi handle failed.
            outcome.code = CURLE_FAILED_INIT;
            break;
        }
        if (stopped_) {
            outcome.end = TransferEnd::Stopped;
            break;
        }
        if (cancelled_) {
            outcome.end = TransferEnd::Cancelled;
            break;
        }
        if (!running)
            break;
        const Clock::time_point now = Clock::now();
        // Limits are checked only between poll steps, so a transfer can run up to one 50 ms wait
        // plus one perform step past them.
        if (limits.totalMs > 0 && now - start >= std::chrono::milliseconds(limits.totalMs)) {
            outcome.end = TransferEnd::TotalTimeout;
            break;
        }
        if (limits.idleMs > 0 && now - lastActivity_ >= std::chrono::milliseconds(limits.idleMs)) {
            outcome.end = TransferEnd::IdleTimeout;
            break;
        }
        // short waits keep the time-outs precise; cancel() wakes the wait at once
        curl_multi_poll(multi_, nullptr, 0, 50, nullptr);
    }
    if (outcome.end == TransferEnd::Completed) {
        int left = 0;
        // Without a done message for this handle, code stays CURLE_OK.
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy_)
                outcome.code = msg->data.result;
        }
        // The abort came from one of our flags: a progress stop or a cancel.
        if (outcome.code == CURLE_ABORTED_BY_CALLBACK)
            outcome.end = stopped_ ? TransferEnd::Stopped : TransferEnd::Cancelled;
    }
    outcome.detail = QString::fromUtf8(errorBuffer_);
    curl_multi_remove_handle(multi_, easy_);
    progress_ = nullptr;
    // running_ drops only at the very end, so a cancel() arriving after this returns false and
    // leaves the next transfer alone.
    std::lock_guard lock(mutex_);
    running_ = false;
    return outcome;
}

bool CurlSession::cancel()
{
    std::lock_guard lock(mutex_);
    if (!running_)
        return false;
    cancelled_ = true;
    curl_multi_wakeup(multi_);
    return true;
}

// The handles are marked for dropping at the next prepare() even when nothing runs; the return
// value tells only whether a running transfer was also cancelled.
bool CurlSession::reset()
{
    std::lock_guard lock(mutex_);
    resetPending_ = true;
    if (!running_)
        return false;
    cancelled_ = true;
    curl_multi_wakeup(multi_);
    return true;
}

}  // namespace http_detail
