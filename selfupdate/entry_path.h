#pragma once
// Where a package entry's `dir` puts its file below the update folder.
#include <QString>

namespace selfupdate {

struct EntryPath {
    enum Kind {
        File,     // write the entry at path
        Skip,     // no backslash: the row carries no file
        Refused,  // absolute, "..", or otherwise leaving the update folder: the package is damaged
    };
    Kind kind = Skip;
    QString path;  // absolute, platform separators; set for File
};

// dir uses backslashes; the part before the last one is the folder below updateFolder (a leading
// backslash only separates it from "update"), the part after it the file name.
EntryPath resolveEntryPath(const QString& dir, const QString& updateFolder);

}  // namespace selfupdate
