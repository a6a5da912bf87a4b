/*
 * Uploads one local file as a multipart POST through the connection base. StartUploadFile checks
 * that the file can be read and that a stored name is set, then gets a handle from prepareTransfer
 * and builds the two-part form on it. It runs the transfer with runTransfer while a progress
 * lambda updates the job and its caller. It then maps a stop, a transfer failure or the HTTP
 * status to an HttpPutResult.
 */
#include "http/http_put.h"

#include "http/reply_sink.h"
#include "http/transfer_error.h"
#include "platform/message_port.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

// Owns the form for the call, so every return after the form is built frees it.
struct Mime {
    curl_mime* mime = nullptr;
    ~Mime() { curl_mime_free(mime); }
};

}  // namespace

CHttpPut::CHttpPut()
{
    // Upload defaults are 15 s to connect and 30 s with no byte moving, with no limit on the whole
    // call, so a large file is not cut off by a total time-out.
    limits_.connectMs = 15000;
    limits_.idleMs = 30000;
    limits_.totalMs = 0;
}

bool CHttpPut::SetUrl(const QString& url, const QString& file, const QString& name, int useProxy,
                      const QString& proxyAdd, const QString& proxyPort, const QString& proxyUser,
                      const QString& proxyPassword)
{
    url_ = url;
    file_ = file;
    name_ = name;
    // The proxy is only stored here; its address and port are checked when the transfer is
    // prepared, so an unusable proxy shows up as a failed upload.
    return setProxy(useProxy, proxyAdd, proxyPort, proxyUser, proxyPassword) && !url.isEmpty();
}

int CHttpPut::StartUploadFile(PUT_INFO& job, int& progress)
{
    QFile file(file_);
    if (!file.open(QIODevice::ReadOnly)) {
        lastError_ = QStringLiteral("无法读取文件 %1").arg(file_);
        return HTTPPUT_FAILED;
    }
    // The file is opened only to check it can be read and to learn its size; libcurl reads the
    // bytes itself through the form's file part.
    job.total = file.size();
    file.close();
    if (name_.isEmpty()) {
        lastError_ = QStringLiteral("没有指定保存的文件名");
        return HTTPPUT_FAILED;
    }
    CURL* easy = prepareTransfer(url_);
    if (!easy)
        return HTTPPUT_FAILED;

    Mime form;
    form.mime = curl_mime_init(easy);
    curl_mimepart* namePart = curl_mime_addpart(form.mime);
    curl_mime_name(namePart, "name");
    const QByteArray name = name_.toUtf8();
    curl_mime_data(namePart, name.constData(), size_t(name.size()));
    curl_mimepart* filePart = curl_mime_addpart(form.mime);
    curl_mime_name(filePart, "file");
    if (curl_mime_filedata(filePart, QFile::encodeName(file_).constData()) != CURLE_OK) {
        lastError_ = QStringLiteral("无法读取文件 %1").arg(file_);
        return HTTPPUT_FAILED;
    }
    curl_mime_filename(filePart, name.constData());
    curl_mime_type(filePart, contentType_.constData());
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, form.mime);
    // An empty Expect header stops libcurl from sending "Expect: 100-continue" and waiting for the
    // host before the body.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    http_detail::ReplySink reply;
    reply.limit = 64 * 1024;  // the host answers with a short text
    reply.attach(easy);

    QElapsedTimer clock, sinceReport;
    clock.start();
    sinceReport.start();
    int reported = -1;
    auto report = [&](curl_off_t, curl_off_t, curl_off_t ulTotal, curl_off_t ulNow) {
        // A set stop flag returns false; the check after the transfer turns that into
        // HTTPPUT_STOPPED.
        if (job.stop.load())
            return false;
        job.sent = ulNow;
        // Progress is in hundredths of a percent: 5,000,000 of 20,000,000 bytes gives 2500, that
        // is 25 %.
        job.progress = ulTotal > 0 ? int(qint64(ulNow) * 10000 / qint64(ulTotal)) : 0;
        const qint64 ms = clock.elapsed();
        // Speed is kilobytes per second over the whole call: 2,048,000 bytes in 2000 ms gives
        // 1000.
        job.speed = ms > 0 ? int(qint64(ulNow) * 1000 / 1024 / ms) : 0;
        progress = job.progress;
        // The first nonzero progress is reported at once, later changes at most every 100 ms, and
        // 10000 whenever it is reached, so the last update is never throttled away.
        if (ulNow > 0 && job.progress != reported
            && (reported < 0 || sinceReport.elapsed() >= 100 || job.progress == 10000)) {
            reported = job.progress;
            sinceReport.restart();
            if (job.onProgress)
                job.onProgress(job.progress, job.speed);
            else
                platform::sendMessage(job.window, WM_UPLOAD_PROGRESS, 1, platform::LPARAM(&job));
        }
        return true;
    };
    const bool transferred = runTransfer(report);
    // The list is freed only after the transfer, because the handle refers to it while the
    // transfer runs.
    curl_slist_free_all(headers);
    const auto end = lastOutcome_.end;
    // This is checked before the transfer's success, so a stop flag or a Close() from another
    // thread reports STOPPED rather than a failure.
    if (job.stop.load() || end == http_detail::TransferEnd::Stopped || end == http_detail::TransferEnd::Cancelled) {
        lastError_ = QStringLiteral("上传已停止");
        return HTTPPUT_STOPPED;
    }
    if (!transferred)
        return HTTPPUT_FAILED;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // Only a 2xx status counts as stored; any other code becomes REFUSED, with the status
    // described in lastError_.
    if (status < 200 || status > 299) {
        lastError_ = http_detail::describeHttpStatus(status);
        return HTTPPUT_REFUSED;
    }
    return HTTPPUT_DONE;
}
