/*
 * Clears and recreates a "temp" folder under the program directory. The path is a plain
 * concatenation, so the directory passed in must end with a separator. A link or file in the
 * folder's place is removed as one entry. A real folder first has owner permissions added to it
 * and to each entry so removeRecursively can delete it; mkpath then recreates it, and its result
 * is returned.
 */
#include "ui/main/temp_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Read-only folders would keep their contents; read-only files are made writable as a courtesy
// to platforms where that blocks deletion.
void makeWritable(const QString& folder)
{
    constexpr auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QFile::setPermissions(folder, QFile::permissions(folder) | owner | QFileDevice::ExeOwner);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // Links are skipped so that permissions are never changed on whatever they point to.
        if (entry.isSymLink())
            continue;
        QFileDevice::Permissions wanted = entry.permissions() | owner;
        if (entry.isDir())
            wanted |= QFileDevice::ExeOwner;
        QFile::setPermissions(entry.filePath(), wanted);
    }
}

}  // namespace

bool resetTempFolder(const QString& programDirectory)
{
    const QString folder = programDirectory + QStringLiteral("temp");
    const QFileInfo info(folder);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        QFile::remove(folder);
    else if (info.exists()) {
        makeWritable(folder);
        QDir(folder).removeRecursively();
    }
    return QDir().mkpath(folder);
}
