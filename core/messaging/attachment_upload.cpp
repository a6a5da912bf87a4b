/*
 * Builds the upload address and progress text, and runs one attachment upload on a CHttpPut,
 * turning the library's result code into an UploadOutcome. RunUpload gives the put its address,
 * paths and proxy values, then its timeout and content type, before it starts the transfer. On
 * failure it shows the error box itself, owned by the job's window.
 */
#include "core/messaging/attachment_upload.h"

#include "http/host_address.h"
#include "ui/skinned/message_box.h"

namespace messaging {

QString UploadAddress(const QString& fileHost)
{
    return http::hostUrl(fileHost, QStringLiteral("/LB_UpAttachment.aspx?&target=001"));
}

QString UploadProgressText(int speed, int progress)
{
    // progress is in hundredths of a percent, so 4567 gives "45.67%".
    return QStringLiteral("上传速度:%1kb/s  进度:%2.%3% ").arg(speed).arg(progress / 100).arg(progress % 100);
}

UploadOutcome RunUpload(CHttpPut& put, PUT_INFO& job, const UploadRequest& request)
{
    put.SetUrl(request.address, request.localPath, request.storedName, request.proxy.useProxy, request.proxy.proxyAdd,
               request.proxy.proxyPort, request.proxy.proxyUser, request.proxy.proxyPassword);
    put.SetTimeOut(kUploadTimeoutMs, 0);
    put.SetContentType(kUploadContentType);
    int progress = 0;
    const int result = put.StartUploadFile(job, progress);
    if (result == HTTPPUT_FAILED || result == HTTPPUT_REFUSED) {
        platform::messageBox(QStringLiteral("上传附件失败  错误信息:%1").arg(put.GetSocketLastError()), kUploadCaption,
                             platform::MB_OK, job.window);
        return UploadFailed;
    }
    if (result == HTTPPUT_STOPPED)
        return UploadEndedByLibrary;
    return UploadSucceeded;
}

}  // namespace messaging
