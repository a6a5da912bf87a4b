#pragma once
// The client's side of self-update, for the main window: decide, download, unpack, hand over.
// The window owns the update dialog; this class only says what to show and what to do.
//
//   localVersion = SelfUpdate::readInstalledVersion(programDirectory);
//   SelfUpdate update(UpdateSettings::fromState(session), localVersion, serverVersion);
//   kind = update.check();  if (kind != None) worker.start(update.downloadRequest());
//   on the worker's starting / progress / finished: outcome = update.starting(dialogOpen) ...
//     show outcome.statusText in the open dialog, outcome.messageBoxText in a box,
//     and when outcome.handOver: update.handOver(), then end the program with exit code 0.
#include "selfupdate/download_worker.h"
#include "selfupdate/package_reader.h"
#include "selfupdate/version.h"

#include <QString>

namespace session {
struct SessionData;
}

namespace selfupdate {

struct UpdateSettings {
    QString programDirectory;  // with a trailing separator
    QString updateHost;        // "host:port"
    QString updateKey;         // hex Ed25519 public key; empty: packages are not signature-checked
    int useProxy = 0;
    QString proxyAdd;
    QString proxyPort;
    QString proxyUser;
    QString proxyPassword;

    static UpdateSettings fromState(const session::SessionData& state);
};

enum class DownloadEvent { Ignored, Starting, Progress, Unpacked, UnpackFailed, DownloadFailed, NotFound, Paused };

struct DownloadOutcome {
    DownloadEvent event = DownloadEvent::Ignored;
    QString statusText;  // for the update dialog; set only while it is open
    QString messageBoxText;  // shown over the main window (OK only) when set
    QString messageBoxCaption;
    bool handOver = false;  // start the updater and end the process with exit code 0
    QString failure;        // why a downloaded package was refused (UnpackFailed)
};

namespace texts {
inline const QString kConnecting = QStringLiteral("正在连接服务器中...");
inline const QString kProgress = QStringLiteral("进度%1%,速度%2 kb/s");
inline const QString kReady = QStringLiteral("更新文件下载完毕...准备重启");
inline const QString kUnpackFailed = QStringLiteral("更新文件解压失败...");
inline const QString kDownloadFailed = QStringLiteral("更新文件下载失败...请检查网络是否正常");
inline const QString kNotFound = QStringLiteral("更新文件不存在...可能版本过低，请重新下载安装程序");
inline const QString kNotFoundBox = QStringLiteral("更新文件不存在...可能当前版本过低，请下载安装最新版本!!\r\n");
inline const QString kNotFoundCaption = QStringLiteral("升级程序");
inline const QString kPaused = QStringLiteral("暂停下载...");
}  // namespace texts

class SelfUpdate {
public:
    SelfUpdate(UpdateSettings settings, QString localVersion, QString serverVersion);

    // main.ini [Login] version, as the client reads it.
    static QString readInstalledVersion(const QString& programDirectory);
    // compareVersions, except that versions that cannot name a file never start a download.
    static UpdateKind check(const QString& localVersion, const QString& serverVersion);
    UpdateKind check() const { return check(localVersion_, serverVersion_); }

    // host (in its scheme) + "/Master/" + S + "/" + L + "-" + S + ".zip"
    QString packageUrl() const;
    // program directory + update folder + separator + L + "-" + S + ".zip"
    QString packageFile() const;
    QString updateFolder() const;

    // What the download worker fetches: the package, and its signature when a key is set.
    DownloadRequest downloadRequest() const;

    // What the window shows as the download reports, on the window's thread.
    DownloadOutcome starting(bool dialogOpen) const;
    DownloadOutcome progress(int percent, int kbPerSecond, bool dialogOpen) const;
    // The download ended with result (HttpGetResult): a finished package is checked and
    // unpacked here, and main.ini written.
    DownloadOutcome finished(int result, bool dialogOpen);

    // Checks the signature (when a key is set) and unpacks; on success writes server_version and
    // can_update=1, on failure deletes the package (and its signature) and whatever it had
    // unpacked, and leaves main.ini alone.
    UnpackResult installPackage(const UnpackLimits& limits = {});

    // Starts the updater from the program directory; the caller then ends the process.
    bool handOver() const;

private:
    UpdateSettings settings_;
    QString localVersion_;
    QString serverVersion_;
};

}  // namespace selfupdate
