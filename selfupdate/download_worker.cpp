#include "selfupdate/download_worker.h"

#include "http/http_get.h"
#include "platform/message_port.h"
#include "selfupdate/package_signature.h"

#include <QFile>
#include <thread>

namespace selfupdate {

namespace {

int fetch(CHttpGet& get, GET_THREAD_INFO& job, int notify)
{
    int progress = 0;
    int result;
    do {
        result = get.StartHttpGet(job, progress, platform::WM_UPDATE_DOWNLOAD, notify);
    } while (result == HTTPGET_TRY_AGAIN);
    return result;
}

// A stale signature must never vouch for a new package, so the old one goes first. A missing or
// failed signature leaves no file, and the package is refused when it is checked.
void fetchSignature(const DownloadRequest& request)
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
    if (fetch(get, job, 0) != HTTPGET_DONE)
        QFile::remove(target);
}

}  // namespace

int runDownload(platform::WindowHandle window, const DownloadRequest& request)
{
    CHttpGet get;
    get.Init(request.url, request.packageFile, request.useProxy, request.proxyAdd, request.proxyPort,
             request.proxyUser, request.proxyPassword);
    GET_THREAD_INFO job;
    job.window = window;
    job.localFile = request.packageFile;
    platform::sendMessage(window, platform::WM_UPDATE_DOWNLOAD, 3, platform::LPARAM(&job));
    const int result = fetch(get, job, 1);
    if (result == HTTPGET_DONE && request.withSignature)
        fetchSignature(request);
    job.result = result;
    platform::sendMessage(window, platform::WM_UPDATE_DOWNLOAD, 2, platform::LPARAM(&job));
    return result;
}

void startDownload(platform::WindowHandle window, const DownloadRequest& request)
{
    std::thread(runDownload, window, request).detach();
}

}  // namespace selfupdate
