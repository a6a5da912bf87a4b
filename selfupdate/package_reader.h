#pragma once
// Unpacks an update package: an SQLite file whose table `updatecontent` holds one zlib-compressed
// file per row (`dir`, `unpresize`, `content`).
#include <QString>
#include <QStringList>

namespace selfupdate {

struct UnpackLimits {
    // The most one file may hold after decompression, and the most a row may declare.
    qint64 maxFileSize = 256LL * 1024 * 1024;
};

struct UnpackResult {
    bool ok = false;
    int filesWritten = 0;
    QStringList files;  // every file written, also when the package was refused
    QString error;  // why the package was refused; empty on success
};

// Writes every file of the package below updateFolder, in the order the rows come. A damaged
// package (not a database, a missing table or column, a bad or oversized stream, an entry path
// leaving the folder) fails the whole unpacking; files already written stay. Rows without a file
// (no backslash in dir, unpresize NULL or 0) and files that cannot be created are skipped.
UnpackResult unpackPackage(const QString& packageFile, const QString& updateFolder, const UnpackLimits& limits = {});

}  // namespace selfupdate
