#pragma once
// Builds update packages the way the update host publishes them: for the demo service and tests.
#include <QString>

namespace selfupdate {

// The folder below "update" that the updater installs from: "<installed>-<server>".
QString packageFolderName(const QString& localVersion, const QString& serverVersion);

// Writes packageFile (replacing it) with one row per regular file below sourceFolder, its `dir`
// being "\" + entryFolder + "\" + the file's relative path with backslashes. Links are not
// followed. False with error set when a file cannot be read or the package not written.
bool buildPackage(const QString& sourceFolder, const QString& entryFolder, const QString& packageFile,
                  QString* error = nullptr);

}  // namespace selfupdate
