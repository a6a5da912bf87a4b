#pragma once
// Upload of one file to the file host, with progress reported to the job's window.
//
// Wire format: POST to the address, multipart/form-data with two parts: "name", the stored
// file name as UTF-8 text, and "file", the file's bytes with the stored name as its filename
// and the configured content type. Any 2xx status means the host stored the file.
#include "http/quelm_socket.h"
#include "platform/messages.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

// Sent (wParam 1, lParam the job) to the job's window while the upload runs.
constexpr unsigned WM_UPLOAD_PROGRESS = platform::WM_USER + 101;

// Results of CHttpPut::StartUploadFile.
enum HttpPutResult {
    HTTPPUT_DONE = 0,
    HTTPPUT_FAILED = 1,   // the file could not be read or sent
    HTTPPUT_REFUSED = 2,  // the host answered with an error
    HTTPPUT_STOPPED = 3,  // the job's stop flag or Close() ended it
};

struct PUT_INFO {
    platform::WindowHandle window = 0;
    // On the uploading thread, at most every 100 ms: hundredths of a percent, kilobytes per second.
    std::function<void(int progress, int speed)> onProgress;
    std::atomic<int> stop{0};  // set from any thread to end the upload
    int speed = 0;             // kilobytes per second
    int progress = 0;          // hundredths of a percent, 0..10000
    qint64 sent = 0;
    qint64 total = 0;
};

class CHttpPut : public CQuelmSocket {
public:
    CHttpPut();

    // file: the local file; name: the name the host stores it under.
    bool SetUrl(const QString& url, const QString& file, const QString& name, int useProxy, const QString& proxyAdd,
                const QString& proxyPort, const QString& proxyUser, const QString& proxyPassword);
    void SetContentType(const QByteArray& type) { contentType_ = type; }

    int StartUploadFile(PUT_INFO& job, int& progress);

private:
    QString url_;
    QString file_;
    QString name_;
    QByteArray contentType_ = "application/octet-stream";
};
