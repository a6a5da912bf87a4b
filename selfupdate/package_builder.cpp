/*
 * Writes an update package as an SQLite file. Each regular file below the source folder becomes
 * one row of updatecontent holding its backslash path, its uncompressed size and its zlib stream,
 * and every insert runs inside one transaction that is committed after the last file.
 * packageFolderName gives the "<local>-<server>" name used as the entry folder and the package's
 * file name.
 */
#include "selfupdate/package_builder.h"

#include "db/db_connection.h"
#include "db/db_transaction.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <zlib.h>

namespace selfupdate {

namespace {

QByteArray deflateBytes(const QByteArray& bytes)
{
    // compressBound is the largest stream compress2 can produce for this input, so the buffer
    // never runs short; compress2 writes the real length back, and truncate keeps only that much.
    uLongf length = compressBound(uLong(bytes.size()));
    QByteArray packed(qsizetype(length), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(bytes.constData()),
                  uLong(bytes.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        return {};
    packed.truncate(qsizetype(length));
    return packed;
}

}  // namespace

QString packageFolderName(const QString& localVersion, const QString& serverVersion)
{
    return localVersion + QLatin1Char('-') + serverVersion;
}

bool buildPackage(const QString& sourceFolder, const QString& entryFolder, const QString& packageFile, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QDir source(sourceFolder);
    if (!source.exists())
        return fail(QStringLiteral("no folder %1").arg(sourceFolder));
    // Removed first so that open starts an empty database; on an old package the create table
    // statement would find the table already there.
    QFile::remove(packageFile);
    try {
        CDbConnection db;
        db.open(packageFile);
        db.runStatement(QStringLiteral("create table updatecontent (dir text, unpresize integer, content blob)"));
        CDbTransaction transaction(db);
        QDirIterator files(sourceFolder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("cannot read %1").arg(path));
            const QByteArray bytes = in.readAll();
            // Example: source "/src" and file "/src/bin/a.dll" give "bin\a.dll"; with entryFolder
            // "1.0-1.1" dir becomes "\1.0-1.1\bin\a.dll", which unpacks to "1.0-1.1/bin/a.dll"
            // below the update folder.
            const QString relative = source.relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
            const QString dir = QLatin1Char('\\') + entryFolder + QLatin1Char('\\') + relative;
            db.runStatement(QStringLiteral("insert into updatecontent (dir, unpresize, content) values (?, ?, ?)"),
                            {dir, qint64(bytes.size()), deflateBytes(bytes)});
        }
        transaction.commit();
        db.close();
    } catch (const CDbException& e) {
        return fail(e.errorMessage());
    }
    return true;
}

}  // namespace selfupdate
