#pragma once
// The upload of one attachment to the file host, run by the upload window's worker.
#include "http/http_put.h"
#include "net/web_method.h"

#include <QString>

namespace messaging {

// How an upload ended.
enum UploadOutcome : int { UploadSucceeded = 0, UploadFailed = 1, UploadEndedByLibrary = 3 };

inline const QString kUploadCaption = QStringLiteral("Lumaqi园长端");
inline const QString kUploadPreparingText = QStringLiteral("准备上传....");
inline const QString kUploadDoneText = QStringLiteral("进度:上传完成");
inline const QString kUploadStopQuestion = QStringLiteral("上传附件停止");
inline constexpr int kUploadTimeoutMs = 12000;
inline const QByteArray kUploadContentType = "uploadModule/kvmo";

// The file host's "/LB_UpAttachment.aspx?&target=001", in its scheme (http when it names none).
QString UploadAddress(const QString& fileHost);

// "上传速度:%dkb/s  进度:%d.%d%% " with the speed and the progress in hundredths of a percent.
QString UploadProgressText(int speed, int progress);

struct UploadRequest {
    QString address;
    QString localPath;
    QString storedName;
    ServiceEndpoint proxy;  // its proxy values are used
};

// Uploads on put (the window may Close() it, or set job.stop). For a failed upload failureBox
// receives "上传附件失败  错误信息:%s" with the socket's error, which the window shows with the
// caption kUploadCaption.
UploadOutcome RunUpload(CHttpPut& put, PUT_INFO& job, const UploadRequest& request, QString* failureBox = nullptr);

}  // namespace messaging
