/*
 * Downloads one URL into a ".part" file beside the target, and moves it onto the target only when
 * the transfer finished. Init stores the address, file and proxy; StartHttpGet then runs one
 * attempt on the calling thread. Its result tells the caller whether to try again, and the job's
 * attempt counter bounds that by kMaxAttempts. FileSink judges the status on the first body bytes
 * and either writes them or ends the transfer. finish puts the error text in the job for every
 * result except done.
 */
#include "http/http_get.h"

#include "http/transfer_error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

GET_THREAD_INFO::GET_THREAD_INFO() = default;
GET_THREAD_INFO::~GET_THREAD_INFO() = default;

namespace {

// Writes the body to the partial file; an error page is never written.
struct FileSink {
    QFile* file = nullptr;
    CURL* easy = nullptr;
    qint64 offset = 0;  // bytes the file held when the request asked to go on
    long status = 0;
    bool writeFailed = false;
    bool refused = false;  // not a success status: body discarded, transfer ended

    // The status is read once, on the first write call; only 200 and 206 are written. Returning
    // fewer bytes than offered makes libcurl end the transfer with a write error.
    static size_t write(char* bytes, size_t size, size_t count, void* user)
    {
        auto* sink = static_cast<FileSink*>(user);
        const size_t n = size * count;
        if (sink->status == 0) {
            curl_easy_getinfo(sink->easy, CURLINFO_RESPONSE_CODE, &sink->status);
            if (sink->status != 200 && sink->status != 206) {
                sink->refused = true;
                return 0;
            }
            // The file is opened for appending, so after the truncation the new bytes start at
            // zero. The offset is reset so progress no longer adds the dropped bytes.
            if (sink->status == 200 && sink->offset > 0) {
                // the server ignored the range: start the file again
                sink->file->resize(0);
                sink->offset = 0;
            }
        }
        if (sink->file->write(bytes, qint64(n)) != qint64(n)) {
            sink->writeFailed = true;
            return 0;
        }
        return n;
    }
};

}  // namespace

CHttpGet::CHttpGet()
{
    limits_.connectMs = 15000;
    limits_.idleMs = 30000;
    limits_.totalMs = 0;  // a large package may take long; a stall still ends it
}

bool CHttpGet::Init(const QString& url, const QString& localFile, int useProxy, const QString& proxyAdd, int proxyPort,
                    const QString& proxyUser, const QString& proxyPassword)
{
    url_ = url;
    localFile_ = localFile;
    setProxy(useProxy, proxyAdd, QString::number(proxyPort), proxyUser, proxyPassword);
    return !url.isEmpty() && !localFile.isEmpty();
}

// An empty error keeps whatever lastError_ already holds, so the previous text is reported; done
// always clears job.error.
int CHttpGet::finish(GET_THREAD_INFO& job, int result, const QString& error)
{
    if (!error.isEmpty())
        lastError_ = error;
    job.error = result == HTTPGET_DONE ? QString() : lastError_;
    return result;
}

int CHttpGet::StartHttpGet(GET_THREAD_INFO& job, int& progress)
{
    // Counted on every call, so the caller's retries add up on the same job.
    ++job.attempt;
    job.url = url_;
    if (job.localFile.isEmpty())
        job.localFile = localFile_;
    const QString target = job.localFile;
    if (target.isEmpty())
        return finish(job, HTTPGET_FAILED, QStringLiteral("没有指定本地文件"));
    if (!job.overwrite && QFileInfo::exists(target))
        return finish(job, HTTPGET_FAILED, QStringLiteral("本地文件 %1 已存在").arg(target));
    if (job.createFolders)
        QDir().mkpath(QFileInfo(target).absolutePath());

    QFile partial(target + QStringLiteral(".part"));
    // Without resume an old part is deleted; with resume its bytes stay, and its size below
    // becomes the range start.
    if (!job.resume)
        partial.remove();
    if (!partial.open(QIODevice::ReadWrite | QIODevice::Append))
        return finish(job, HTTPGET_FAILED, QStringLiteral("无法写入本地文件 %1").arg(partial.fileName()));

    CURL* easy = prepareTransfer(url_);
    if (!easy)
        return finish(job, HTTPGET_FAILED);
    FileSink sink{&partial, easy, partial.size()};
    job.resumedFrom = sink.offset;
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, curl_off_t(sink.offset));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &FileSink::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);

    QElapsedTimer clock, sinceReport;
    clock.start();
    sinceReport.start();
    int reportedPercent = -1;
    const qint64 before = sink.offset;
    // Pause and cancel both return false, which the session reports as Stopped, and which this
    // method turns into HTTPGET_PAUSED.
    auto report = [&](curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
        if (job.pause.load() || (job.cancel && job.cancel->load()))
            return false;
        // Kept bytes are added to libcurl's counts: with 400 KB kept, dlNow 300 KB and dlTotal 600
        // KB, received is 700 KB, total 1000 KB and percent 70.
        job.received = sink.offset + dlNow;
        job.total = dlTotal > 0 ? sink.offset + dlTotal : 0;
        job.percent = job.total > 0 ? int(job.received * 100 / job.total) : 0;
        const qint64 ms = clock.elapsed();
        // KiB per second of this attempt alone, leaving out bytes kept from earlier.
        job.speed = ms > 0 ? int(qint64(dlNow) * 1000 / 1024 / ms) : 0;
        progress = job.percent;
        // Reports only once bytes arrived, and then on a percent change or at least every 250 ms.
        if (job.onProgress && dlNow > 0 && (job.percent != reportedPercent || sinceReport.elapsed() >= 250)) {
            reportedPercent = job.percent;
            sinceReport.restart();
            job.onProgress(job.percent, job.speed);
        }
        return true;
    };
    const bool transferred = runTransfer(report);
    partial.close();
    // Read after close so the size includes everything written.
    const qint64 onDisk = partial.size();
    job.received = onDisk;

    if (sink.writeFailed)
        return finish(job, HTTPGET_FAILED, QStringLiteral("写入本地文件 %1 失败").arg(partial.fileName()));
    // A finished transfer with status still 0 means no body byte reached the sink, so the code is
    // fetched here.
    if (sink.refused || (transferred && sink.status == 0)) {
        long status = sink.status;
        if (status == 0)
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status == 200 || status == 206) {
            // an empty file
        } else if (status == 416 && before > 0) {
            // what was kept no longer fits the file on the server: fetch it whole
            partial.remove();
            // Status 416 with bytes kept: the part is deleted so the next attempt starts from
            // zero, until kMaxAttempts is reached.
            return finish(job, job.attempt < kMaxAttempts ? HTTPGET_TRY_AGAIN : HTTPGET_FAILED,
                          http_detail::describeHttpStatus(status));
        } else {
            // An error page leaves no empty part behind; bytes kept from earlier stay for a later
            // resume.
            if (onDisk == 0)
                partial.remove();
            const bool missing = status == 404 || status == 410;
            return finish(job, missing ? HTTPGET_NOT_FOUND : HTTPGET_FAILED, http_detail::describeHttpStatus(status));
        }
    }
    if (lastOutcome_.end == http_detail::TransferEnd::Stopped)
        return finish(job, HTTPGET_PAUSED, QStringLiteral("下载已暂停"));
    if (!transferred) {
        const bool progressed = onDisk > before;
        // A cancel never retries. Other failures, time-outs included, retry only when resuming and
        // this attempt added bytes.
        const bool retryable = lastOutcome_.end != http_detail::TransferEnd::Cancelled;
        if (job.resume && progressed && retryable && job.attempt < kMaxAttempts)
            return finish(job, HTTPGET_TRY_AGAIN);
        return finish(job, HTTPGET_FAILED);
    }

    // The old target is removed first, because QFile::rename does not replace an existing file; if
    // the rename fails, the old target is already gone.
    QFile::remove(target);
    if (!QFile::rename(partial.fileName(), target))
        return finish(job, HTTPGET_FAILED, QStringLiteral("无法保存本地文件 %1").arg(target));
    // The final 100 is always reported, even if that percent was reported already.
    job.percent = 100;
    progress = 100;
    if (job.onProgress)
        job.onProgress(job.percent, job.speed);
    return finish(job, HTTPGET_DONE);
}
