#pragma once
// Download of one file, with progress reported through the job's callback.
#include "http/quelm_socket.h"

#include <QString>
#include <atomic>
#include <functional>

// Results of CHttpGet::StartHttpGet.
enum HttpGetResult {
    HTTPGET_DONE = 0,
    HTTPGET_FAILED = 1,
    HTTPGET_TRY_AGAIN = 2,  // cut off after some progress; call again at once to go on
    HTTPGET_PAUSED = 3,
    HTTPGET_NOT_FOUND = 4,
};

// The download job, in the field order callers know.
struct GET_THREAD_INFO {
    GET_THREAD_INFO();
    ~GET_THREAD_INFO();

    std::atomic<int> pause{0};  // set from any thread: stop now, keep what came (result 3)
    int speed = 0;              // kilobytes per second
    int percent = 0;
    int attempt = 0;            // attempts made; bounds the "try again" results
    // Called on the downloading thread as the share done changes (at most every 250 ms otherwise)
    // and once at 100 %. It must not wait for another thread.
    std::function<void(int percent, int kbPerSecond)> onProgress;
    const std::atomic<bool>* cancel = nullptr;  // another thread's stop request, like pause
    qint64 received = 0;        // bytes of the file on disk
    QString localFile;          // the destination; Init's path when left empty
    int resume = 1;             // go on from an earlier partial download
    int createFolders = 1;      // create missing folders of the destination
    int overwrite = 1;          // replace an existing destination; otherwise fail
    QString url;                // the address being fetched (filled in)
    QString error;              // reason of the last failure (filled in)
    qint64 total = 0;           // size of the whole file, 0 while unknown
    qint64 resumedFrom = 0;     // bytes kept from before this attempt
};

class CHttpGet : public CQuelmSocket {
public:
    CHttpGet();

    bool Init(const QString& url, const QString& localFile, int useProxy, const QString& proxyAdd, int proxyPort,
              const QString& proxyUser, const QString& proxyPassword);

    // Downloads to the destination, reporting to job.onProgress when set. progress receives the
    // percentage.
    int StartHttpGet(GET_THREAD_INFO& job, int& progress);

    // Attempts that end in "try again" before the download counts as failed.
    static constexpr int kMaxAttempts = 5;

private:
    int finish(GET_THREAD_INFO& job, int result, const QString& error = {});

    QString url_;
    QString localFile_;
};
