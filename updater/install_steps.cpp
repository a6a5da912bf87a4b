/*
 * Installs a downloaded update into the program folder. installUpdate stops running clients at the
 * folder's executable path, reads the installed and server versions from the login settings, and
 * copies each regular file of the update folder named "version-server_version" into the program
 * folder, keeping its relative path. It then removes the whole update folder. finishInstall
 * afterwards records the server version as installed, sets can_update to 0 and starts the client.
 */
#include "updater/install_steps.h"

#include "session/main_ini.h"
#include "platform/processes.h"
#include "platform/shell.h"
#include "selfupdate/update_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

namespace updater {

namespace {

#if defined(Q_OS_WIN)
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

bool copyOneFile(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo existing(to);
    // An existing target keeps its own permissions; a new file takes the source's.
    const QFile::Permissions permissions = existing.exists() ? existing.permissions() : in.permissions();
    // written beside the target and swapped in whole, so a failed copy leaves the old file
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    // The copy reads 64 KiB blocks. A short write returns before commit, so the save file is
    // discarded and the target is left as it was.
    for (qint64 n; (n = in.read(buffer, sizeof buffer)) > 0;) {
        if (out.write(buffer, n) != n)
            return false;
    }
    // A read error is caught here and also skips the commit.
    if (in.error() != QFile::NoError || !out.commit())
        return false;
    QFile::setPermissions(to, permissions);
    return true;
}

void collectInto(const QString& folder, QList<FileEntry>& files)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Links are skipped, so nothing outside the update folder is copied. Subfolders whose
        // names start with a dot are not entered.
        if (entry.isSymbolicLink() || entry.isJunction())
            continue;
        if (entry.isDir()) {
            if (!entry.fileName().startsWith(QLatin1Char('.')))
                collectInto(entry.filePath(), files);
        } else if (entry.isFile()) {
            // Each entry keeps its full folder path, which copyFiles turns into a path relative to
            // the source.
            files << FileEntry{folder, entry.fileName()};
        }
    }
}

// A linked folder loses the link only, never what it points to.
void removeUpdateFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isSymbolicLink() || info.isJunction())
        QFile::remove(folder);
    else
        QDir(folder).removeRecursively();
}

}  // namespace

InstallVersions readVersions(const QString& programDirectory)
{
    // the client's own buffer: a shorter one would cut long versions and name the wrong folder
    return {session::readLoginValue(programDirectory, QStringLiteral("version"), session::kMainIniBuffer),
            session::readLoginValue(programDirectory, QStringLiteral("server_version"), session::kMainIniBuffer)};
}

QString clientPath(const QString& programDirectory)
{
    const QString canonical = QDir(programDirectory).canonicalPath();
    // canonicalPath is empty for a folder that does not exist. The cleaned path is used then, so
    // the comparison still has a path.
    return QDir::toNativeSeparators((canonical.isEmpty() ? QDir::cleanPath(programDirectory) : canonical)
                                    + QLatin1Char('/') + platform::executableName(QStringLiteral("Pondmere")));
}

bool isClientProcess(const QString& executablePath, const QString& client)
{
    QString path = QDir::toNativeSeparators(executablePath);
    path.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));  // how Linux names a replaced file
    // The whole path is compared under the platform's case rule, so other executables in the same
    // folder never match. An empty path never matches.
    return !path.isEmpty() && path.compare(client, kPathCase) == 0;
}

void stopClient(const QString& client)
{
    const qint64 self = platform::currentProcessId();
    // Each pass terminates at most one matching process, then waits 200 ms and rereads the process
    // list. A pass in which nothing was terminated ends the loop, and that includes a pass where
    // no client is running.
    for (;;) {
        bool terminated = false;
        for (const platform::ProcessInfo& p : platform::runningProcesses()) {
            if (p.pid != self && isClientProcess(p.executablePath, client)) {
                terminated = platform::terminateProcess(p.pid);
                if (terminated)
                    break;
            }
        }
        if (!terminated)
            return;
        QThread::msleep(200);
    }
}

QString sourceFolder(const QString& programDirectory, const InstallVersions& versions)
{
    const QString name = versions.version + QLatin1Char('-') + versions.serverVersion;
    // E.g. versions "1.2" and "1.3" name the folder "1.2-1.3". A separator or colon could lead out
    // of the update folder, so such a name gives an empty source, from which collectFiles collects
    // nothing.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return {};
    return QDir::toNativeSeparators(programDirectory + selfupdate::updateFolderName() + QLatin1Char('/') + name);
}

QList<FileEntry> collectFiles(const QString& folder)
{
    QList<FileEntry> files;
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && !QFileInfo(folder).isSymbolicLink())
        collectInto(folder, files);
    return files;
}

void copyFiles(const QList<FileEntry>& files, const QString& source, const QString& programDirectory)
{
    const QDir sourceRoot(source);
    const QDir target(programDirectory);
    for (const FileEntry& file : files) {
        // E.g. a file in source/lib goes to program/lib, and that folder is created first if
        // missing. A failed copy is not reported, and the target keeps its old content.
        const QString folder = target.filePath(sourceRoot.relativeFilePath(file.folder));
        QDir().mkpath(folder);
        copyOneFile(QDir(file.folder).filePath(file.name), QDir(folder).filePath(file.name));
    }
}

InstallVersions installUpdate(const QString& programDirectory)
{
    stopClient(clientPath(programDirectory));
    const InstallVersions versions = readVersions(programDirectory);
    const QString source = sourceFolder(programDirectory, versions);
    copyFiles(collectFiles(source), source, programDirectory);
    // The update folder is removed even when nothing was copied, so the same update is not found
    // again.
    removeUpdateFolder(programDirectory + selfupdate::updateFolderName());
    return versions;
}

void finishInstall(const QString& programDirectory, const InstallVersions& versions)
{
    session::writeLoginValue(programDirectory, QStringLiteral("version"), versions.serverVersion);
    session::writeLoginValue(programDirectory, QStringLiteral("can_update"), QStringLiteral("0"));
    platform::startDetached(programDirectory + platform::executableName(QStringLiteral("Pondmere")));
}

}  // namespace updater
