/*
 * Builds update packages by hand for the tests. Each row holds a dir text, a declared unpacked
 * size and a zlib-compressed body, and is written into an updatecontent table through
 * CDbConnection. Because dir and unpresize are QVariant, tests can forge nulls, text or wrong
 * sizes. writeFile and readFile move raw bytes. filesBelow snapshots a folder tree as sorted
 * relative paths, so a test can compare it before and after an unpack.
 */
#pragma once
// Hand-made update packages, including damaged ones, and a folder snapshot to prove where files went.
#include "db/db_connection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <zlib.h>

// dir and unpresize are QVariant so that damaged rows can hold a null, a text or an out-of-range
// number where the package expects an integer.
struct PackageRow {
    QVariant dir;
    QVariant unpresize;
    QByteArray content;
};
// Registered so that QTest data columns can carry QList<PackageRow>.
Q_DECLARE_METATYPE(PackageRow)

inline QByteArray zlibBytes(const QByteArray& bytes)
{
    // compressBound gives the worst-case output size. compress lowers length to the bytes it
    // actually used, and truncate then cuts the buffer to that length.
    uLongf length = compressBound(uLong(bytes.size()));
    QByteArray packed(qsizetype(length), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(bytes.constData()),
             uLong(bytes.size()));
    packed.truncate(qsizetype(length));
    return packed;
}

// A row whose declared size is the true one.
inline PackageRow fileRow(const QString& dir, const QByteArray& bytes)
{
    return {dir, qint64(bytes.size()), zlibBytes(bytes)};
}

inline void writePackage(const QString& path, const QList<PackageRow>& rows,
                         const QString& schema = QStringLiteral("create table updatecontent (dir text, unpresize integer, content blob)"))
{
    // Removing the file first means the package holds only the given schema and rows.
    QFile::remove(path);
    CDbConnection db;
    db.open(path);
    db.runStatement(schema);
    for (const PackageRow& row : rows)
        db.runStatement(QStringLiteral("insert into updatecontent values (?, ?, ?)"), {row.dir, row.unpresize, row.content});
    db.close();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folders first. section with -2 drops the last slash-separated part, so
    // "a/b/c.txt" gives "a/b".
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below root, relative, sorted.
inline QStringList filesBelow(const QString& root)
{
    QStringList files;
    // Hidden and System widen the listing so that files in dot folders, such as .hidden/x, are
    // counted too.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // Sorted so that snapshots compare equal regardless of directory iteration order.
    files.sort();
    return files;
}
