#pragma once
// Download of one file, with progress reported to the job's window.
#include "http/quelm_socket.h"
#include "platform/messages.h"

#include <QString>
#include <atomic>

// Results of CHttpGet::StartHttpGet.
enum HttpGetResult {
    HTTPGET_DONE = 0,
    HTTPGET_FAILED = 1,
    HTTPGET_TRY_AGAIN = 2,  // cut off after some progress; call again at once to go on
    HTTPGET_PAUSED = 3,
    HTTPGET_NOT_FOUND = 4,
};

// The download job, in the field order callers know; progress messages carry its address.
struct GET_THREAD_INFO {
    GET_THREAD_INFO();
    ~GET_THREAD_INFO();

    std::atomic<int> pause{0};  // set from any thread: stop now, keep what came (result 3)
    int speed = 0;              // kilobytes per second
    int percent = 0;
    int attempt = 0;            // attempts made; bounds the "try again" results
    platform::WindowHandle window = 0;
    qint64 received = 0;        // bytes of the file on disk
    QString localFile;          // the destination; Init's path when left empty
    int resume = 1;             // go on from an earlier partial download
    int createFolders = 1;      // create missing folders of the destination
    int overwrite = 1;          // replace an existing destination; otherwise fail
    int result = 0;             // for the caller: what StartHttpGet returned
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

    // Downloads to the destination; while notify is non-zero, progress goes to job.window as
    // message with wParam 1 and lParam &job. progress receives the percentage.
    int StartHttpGet(GET_THREAD_INFO& job, int& progress, unsigned message, int notify);

    // Attempts that end in "try again" before the download counts as failed.
    static constexpr int kMaxAttempts = 5;

private:
    int finish(GET_THREAD_INFO& job, int result, const QString& error = {});

    QString url_;
    QString localFile_;
};
