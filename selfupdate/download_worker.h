#pragma once
// The download of an update package (and its signature): as a plain call for the command-line
// companion, and as a worker on a thread its window owns, reporting through queued signals.
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace selfupdate {

struct DownloadRequest {
    QString url;
    QString packageFile;
    bool withSignature = false;  // also fetch url + ".sig" to packageFile + ".sig" after the package
    int useProxy = 0;
    QString proxyAdd;
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
};

// What a download reports, on the downloading thread. Neither may wait for another thread.
struct DownloadReport {
    std::function<void()> starting;
    std::function<void(int percent, int kbPerSecond)> progress;
};

// Downloads on the calling thread; returns the download result (HttpGetResult) and sets error to
// why the package's transfer failed, when given. Setting cancel from another thread stops it like
// a pause: what came is kept for the next attempt.
int runDownload(const DownloadRequest& request, const DownloadReport& report = {},
                const std::atomic<bool>* cancel = nullptr, QString* error = nullptr);

// The download on a thread of its own, owned by this object; its reports arrive on the owner's
// thread. Deleting it stops the download and waits for the thread.
class DownloadWorker : public QObject {
    Q_OBJECT
public:
    explicit DownloadWorker(QObject* parent = nullptr);
    ~DownloadWorker() override;

    // Starts the download unless one is running.
    void start(const DownloadRequest& request);
    // Stops a running download and waits for its thread; nothing is reported after it.
    void stop();
    bool running() const { return running_; }

signals:
    void starting();
    void progress(int percent, int kbPerSecond);
    void finished(int result);

private:
    std::unique_ptr<QThread> thread_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    bool running_ = false;
};

}  // namespace selfupdate
