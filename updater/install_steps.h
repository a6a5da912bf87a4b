#pragma once
// What the updater does between showing its window and restarting the client: stop the client,
// copy the unpacked files over the installation, remove the update folder, record the version.
#include <QList>
#include <QString>

namespace updater {

struct InstallVersions {
    QString version;        // installed, from main.ini
    QString serverVersion;  // the one the unpacked files belong to
};

// main.ini [Login] version and server_version.
InstallVersions readVersions(const QString& programDirectory);

// The client executable of this installation.
QString clientPath(const QString& programDirectory);

// Whether a running process's executable is the given client (also once its file was replaced).
bool isClientProcess(const QString& executablePath, const QString& client);

// Terminates running copies of the client one per scan, 200 ms apart, until a scan finds none.
void stopClient(const QString& client);

// program directory + update folder + separator + version + "-" + server_version; empty when the
// versions would name something other than one folder directly inside the update folder.
QString sourceFolder(const QString& programDirectory, const InstallVersions& versions);

struct FileEntry {
    QString folder;  // full path of the folder holding the file
    QString name;
};

// Regular files below folder, depth first in name order. Sub-folders whose name begins with "."
// are skipped; links, to files or folders, are neither copied nor followed.
QList<FileEntry> collectFiles(const QString& folder);

// Copies each entry to the same relative place below programDirectory, creating folders. A file
// that cannot be replaced keeps its old content; a replaced file keeps its permissions.
void copyFiles(const QList<FileEntry>& files, const QString& source, const QString& programDirectory);

// The worker's part: stop the client, copy, delete the update folder. Returns what was read.
InstallVersions installUpdate(const QString& programDirectory);

// The window's part once the files are in place: main.ini version and can_update=0, and the
// client started again (its result not checked).
void finishInstall(const QString& programDirectory, const InstallVersions& versions);

}  // namespace updater
