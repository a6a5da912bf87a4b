#include "selfupdate/download_worker.h"

#include "http/http_get.h"
#include "selfupdate/package_signature.h"

#include <QFile>
#include <QThread>

namespace selfupdate {

namespace {

int fetch(CHttpGet& get, GET_THREAD_INFO& job)
{
    int progress = 0;
    int result;
    do {
        result = get.StartHttpGet(job, progress);
    } while (result == HTTPGET_TRY_AGAIN);
    return result;
}

// A stale signature must never vouch for a new package, so the old one goes first. A missing or
// failed signature leaves no file, and the package is refused when it is checked.
void fetchSignature(const DownloadRequest& request, const std::atomic<bool>* cancel)
{
    const QString target = request.packageFile + kSignatureSuffix;
    QFile::remove(target);
    CHttpGet get;
    if (!get.Init(request.url + kSignatureSuffix, target, request.useProxy, request.proxyAdd, request.proxyPort,
                  request.proxyUser, request.proxyPassword))
        return;
    GET_THREAD_INFO job;
    job.localFile = target;
    job.resume = 0;
    job.cancel = cancel;
    if (fetch(get, job) != HTTPGET_DONE)
        QFile::remove(target);
}

}  // namespace

int runDownload(const DownloadRequest& request, const DownloadReport& report, const std::atomic<bool>* cancel,
                QString* error)
{
    CHttpGet get;
    get.Init(request.url, request.packageFile, request.useProxy, request.proxyAdd, request.proxyPort,
             request.proxyUser, request.proxyPassword);
    GET_THREAD_INFO job;
    job.localFile = request.packageFile;
    job.onProgress = report.progress;
    job.cancel = cancel;
    if (report.starting)
        report.starting();
    const int result = fetch(get, job);
    if (error)
        *error = job.error;
    if (result == HTTPGET_DONE && request.withSignature)
        fetchSignature(request, cancel);
    return result;
}

DownloadWorker::DownloadWorker(QObject* parent) : QObject(parent) {}

DownloadWorker::~DownloadWorker()
{
    stop();
}

void DownloadWorker::start(const DownloadRequest& request)
{
    if (running_)
        return;
    stop();
    running_ = true;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    // The thread ends before this object does (stop waits for it), so this stays valid there;
    // each report is posted, and dropped on arrival once the download was stopped.
    thread_.reset(QThread::create([this, request, cancel = cancel_] {
        auto post = [this, cancel](auto deliver) {
            QMetaObject::invokeMethod(this, [this, cancel, deliver] {
                if (!cancel->load())
                    deliver(this);
            }, Qt::QueuedConnection);
        };
        DownloadReport report;
        report.starting = [post] { post([](DownloadWorker* w) { emit w->starting(); }); };
        report.progress = [post](int percent, int speed) {
            post([percent, speed](DownloadWorker* w) { emit w->progress(percent, speed); });
        };
        const int result = runDownload(request, report, cancel.get());
        post([result](DownloadWorker* w) {
            w->running_ = false;
            emit w->finished(result);
        });
    }));
    thread_->setObjectName(QStringLiteral("update download"));
    thread_->start();
}

void DownloadWorker::stop()
{
    if (!thread_)
        return;
    cancel_->store(true);
    // the transfer checks the flag at least once a second, also while it connects
    thread_->wait();
    thread_.reset();
    running_ = false;
}

}  // namespace selfupdate
