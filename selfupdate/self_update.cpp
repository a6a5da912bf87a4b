/*
 * Carries one update from the installed version to a package ready for the updater. It derives the
 * package's address and local file from the two versions, builds the request the download worker
 * fetches, and turns each report of the worker into a DownloadOutcome for the window. A finished
 * download goes through installPackage, which verifies the signature when a key is set, unpacks
 * below the update folder and records the server version in main.ini, or else removes everything
 * the attempt left behind.
 */
#include "selfupdate/self_update.h"

#include "session/main_ini.h"
#include "session/session_data.h"
#include "http/host_address.h"
#include "http/http_get.h"
#include "net/error_log.h"
#include "platform/ini_file.h"
#include "platform/shell.h"
#include "selfupdate/download_worker.h"
#include "selfupdate/package_builder.h"
#include "selfupdate/package_signature.h"
#include "selfupdate/update_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace selfupdate {

namespace {

// Removes the files and then the folders that are left empty, up to the update folder.
void removeUnpacked(const QStringList& files, const QString& updateFolder)
{
    const QString root = QDir::cleanPath(updateFolder);
    for (const QString& file : files) {
        QFile::remove(file);
        QString folder = QFileInfo(file).absolutePath();
        // Example: for root "P/update" and file "P/update/1.0-1.1/bin/a.dll" it tries
        // "P/update/1.0-1.1/bin", then "P/update/1.0-1.1", stopping at the first folder that is
        // not empty because rmdir fails; the prefix test keeps root itself from being removed.
        while (folder.startsWith(root + QLatin1Char('/')) && QDir().rmdir(folder))
            folder = QFileInfo(folder).absolutePath();
    }
}

}  // namespace

UpdateSettings UpdateSettings::fromState(const session::SessionData& state)
{
    return {state.ProgramDirectory, state.UpdateHost, state.UpdateKey, state.UseProxy, state.ProxyAdd,
            state.ProxyPort, state.ProxyUser, state.ProxyPassword};
}

SelfUpdate::SelfUpdate(UpdateSettings settings, QString localVersion, QString serverVersion)
    : settings_(std::move(settings)), localVersion_(std::move(localVersion)), serverVersion_(std::move(serverVersion))
{
}

QString SelfUpdate::readInstalledVersion(const QString& programDirectory)
{
    return session::readLoginValue(programDirectory, QStringLiteral("version"), session::kMainIniBuffer);
}

UpdateKind SelfUpdate::check(const QString& localVersion, const QString& serverVersion)
{
    // The versions become part of the package's file name and address, so a version that
    // isUsableInFileName rejects yields None rather than a download.
    if (!isUsableInFileName(localVersion) || !isUsableInFileName(serverVersion))
        return UpdateKind::None;
    return compareVersions(localVersion, serverVersion);
}

QString SelfUpdate::packageUrl() const
{
    // Example: local "1.0" and server "1.1" give the host's address followed by
    // "/Master/1.1/1.0-1.1.zip".
    return http::hostUrl(settings_.updateHost, QStringLiteral("/Master/%1/%2.zip")
                                                   .arg(serverVersion_, packageFolderName(localVersion_, serverVersion_)));
}

QString SelfUpdate::updateFolder() const
{
    return settings_.programDirectory + updateFolderName();
}

QString SelfUpdate::packageFile() const
{
    return QDir::toNativeSeparators(updateFolder() + QLatin1Char('/') + packageFolderName(localVersion_, serverVersion_)
                                    + QLatin1String(".zip"));
}

DownloadRequest SelfUpdate::downloadRequest() const
{
    DownloadRequest request;
    request.url = packageUrl();
    request.packageFile = packageFile();
    // A signature is fetched only when a key is set, matching installPackage, which checks one
    // only in that case.
    request.withSignature = !settings_.updateKey.isEmpty();
    request.useProxy = settings_.useProxy;
    request.proxyAdd = settings_.proxyAdd;
    request.proxyPort = platform::profileInt(settings_.proxyPort);
    request.proxyUser = settings_.proxyUser;
    request.proxyPassword = settings_.proxyPassword;
    return request;
}

UnpackResult SelfUpdate::installPackage(const UnpackLimits& limits)
{
    const QString package = packageFile();
    const QString signature = package + kSignatureSuffix;
    UnpackResult result;
    // With a key set, an unverified package is never unpacked; result.files then stays empty, so
    // the cleanup below removes only the package and its signature.
    if (!settings_.updateKey.isEmpty() && !verifyPackageFile(package, signature, settings_.updateKey))
        result.error = QStringLiteral("the package's signature does not verify");
    else
        result = unpackPackage(package, updateFolder(), limits);
    if (!result.ok) {
        // a damaged package (also one the database layer cannot read) is worth a line for support
        WriteErrorLog(settings_.programDirectory, result.error);
        // the next check downloads it again
        QFile::remove(package);
        QFile::remove(signature);
        // a later package for the same versions must not be installed together with these
        removeUnpacked(result.files, updateFolder());
        return result;
    }
    session::writeLoginValue(settings_.programDirectory, QStringLiteral("server_version"), serverVersion_);
    session::writeLoginValue(settings_.programDirectory, QStringLiteral("can_update"), QStringLiteral("1"));
    return result;
}

namespace {

DownloadOutcome shown(DownloadEvent event, const QString& text, bool dialogOpen)
{
    DownloadOutcome outcome;
    outcome.event = event;
    if (dialogOpen)
        outcome.statusText = text;
    return outcome;
}

}  // namespace

DownloadOutcome SelfUpdate::starting(bool dialogOpen) const
{
    return shown(DownloadEvent::Starting, texts::kConnecting, dialogOpen);
}

DownloadOutcome SelfUpdate::progress(int percent, int kbPerSecond, bool dialogOpen) const
{
    return shown(DownloadEvent::Progress, texts::kProgress.arg(percent).arg(kbPerSecond), dialogOpen);
}

DownloadOutcome SelfUpdate::finished(int result, bool dialogOpen)
{
    switch (result) {
    case HTTPGET_DONE:
        if (const UnpackResult installed = installPackage(); !installed.ok) {
            DownloadOutcome outcome = shown(DownloadEvent::UnpackFailed, texts::kUnpackFailed, dialogOpen);
            outcome.failure = installed.error;
            return outcome;
        } else {
            DownloadOutcome outcome = shown(DownloadEvent::Unpacked, texts::kReady, dialogOpen);
            // The hand-over is asked for only while the dialog is open; without it the package is
            // still unpacked and main.ini already written.
            outcome.handOver = dialogOpen;
            return outcome;
        }
    case HTTPGET_FAILED:
        return shown(DownloadEvent::DownloadFailed, texts::kDownloadFailed, dialogOpen);
    case HTTPGET_NOT_FOUND: {
        DownloadOutcome outcome = shown(DownloadEvent::NotFound, texts::kNotFound, dialogOpen);
        // Without the dialog the missing package is reported in a message box instead, since shown
        // leaves the status text empty.
        if (!dialogOpen) {
            outcome.messageBoxText = texts::kNotFoundBox;
            outcome.messageBoxCaption = texts::kNotFoundCaption;
        }
        return outcome;
    }
    case HTTPGET_PAUSED:
        return shown(DownloadEvent::Paused, texts::kPaused, dialogOpen);
    // Any other result gives an Ignored outcome with no text and no hand-over.
    default:
        return {};
    }
}

bool SelfUpdate::handOver() const
{
    return platform::startDetached(settings_.programDirectory + platform::executableName(QStringLiteral("update")));
}

}  // namespace selfupdate
