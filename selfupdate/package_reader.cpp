/*
 * Reads the package row by row and writes each entry's inflated content to the path
 * resolveEntryPath derives below the update folder. A row passes the path check, then the size
 * check, then decompression into a buffer of exactly its declared size. The first refused row ends
 * the unpacking with ok false, while result.files keeps what was already written so the caller can
 * remove it. Database errors arrive as CDbException and become the refusal's text.
 */
#include "selfupdate/package_reader.h"

#include "db/db_connection.h"
#include "selfupdate/entry_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zlib.h>

namespace selfupdate {

namespace {

// The declared size: -1 when the row carries no file, -2 when the value is no size at all.
qint64 declaredSize(const CDbQuery& row)
{
    // Examples: empty text or "0" give -1, so the row is skipped; "4096" gives 4096; "-5" or
    // "12kb" give -2, and the caller refuses the row.
    const QString text = row.textColumn(QStringLiteral("unpresize")).trimmed();
    if (text.isEmpty())
        return -1;
    bool numeric = false;
    const qint64 size = text.toLongLong(&numeric);
    if (!numeric || size < 0)
        return -2;
    return size == 0 ? -1 : size;
}

// Decompresses the row's stream into exactly the room it declared; empty with error set on failure.
QByteArray inflateContent(const CDbQuery& row, int contentColumn, qint64 declared, QString& error)
{
    const QByteArray packed = row.blobColumn(contentColumn);
    // The buffer is exactly the declared size, so a stream that inflates to more ends with
    // Z_BUF_ERROR instead of growing; the maxFileSize check on the declared size therefore also
    // bounds the real size. length comes back as the bytes actually written, and truncate drops
    // the unused tail of a shorter stream.
    QByteArray bytes(qsizetype(declared), Qt::Uninitialized);
    uLongf length = uLongf(declared);
    const int rc = uncompress(reinterpret_cast<Bytef*>(bytes.data()), &length,
                              reinterpret_cast<const Bytef*>(packed.constData()), uLong(packed.size()));
    if (rc != Z_OK) {
        error = rc == Z_BUF_ERROR ? QStringLiteral("larger than declared or cut short")
                                  : QStringLiteral("zlib error %1").arg(rc);
        return {};
    }
    bytes.truncate(qsizetype(length));
    return bytes;
}

}  // namespace

UnpackResult unpackPackage(const QString& packageFile, const QString& updateFolder, const UnpackLimits& limits)
{
    UnpackResult result;
    auto refuse = [&result](const QString& why) {
        result.error = why;
        return result;
    };
    // opening a missing file would create an empty database
    if (!QFileInfo(packageFile).isFile())
        return refuse(QStringLiteral("no package file"));

    try {
        CDbConnection db;
        db.open(packageFile);
        CDbQuery row = db.runQuery(QStringLiteral("select * from updatecontent"));
        // a missing column fails here even when the table is empty
        row.columnIndex(QStringLiteral("dir"));
        row.columnIndex(QStringLiteral("unpresize"));
        const int contentColumn = row.columnIndex(QStringLiteral("content"));
        for (; !row.atEnd(); row.advance()) {
            const QString dir = row.textColumn(QStringLiteral("dir"));
            const EntryPath target = resolveEntryPath(dir, updateFolder);
            if (target.kind == EntryPath::Refused)
                return refuse(QStringLiteral("entry %1 leaves the update folder").arg(dir));
            if (target.kind == EntryPath::Skip)
                continue;
            const qint64 declared = declaredSize(row);
            if (declared == -2)
                return refuse(QStringLiteral("entry %1 has no valid size").arg(dir));
            if (declared == -1)
                continue;
            // Checked before inflateContent reserves the declared bytes: a row declaring 1 GB is
            // refused under the default 256 MB limit without allocating anything.
            if (declared > limits.maxFileSize)
                return refuse(QStringLiteral("entry %1 declares %2 bytes").arg(dir).arg(declared));
            QString error;
            const QByteArray bytes = inflateContent(row, contentColumn, declared, error);
            if (!error.isEmpty())
                return refuse(QStringLiteral("entry %1: %2").arg(dir, error));

            QDir().mkpath(QFileInfo(target.path).absolutePath());
            QFile out(target.path);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                continue;
            // Listed before the write, so a partly written file is also among those a caller
            // removes after a refusal.
            result.files << target.path;
            // a file cut short would be installed as if whole
            if (out.write(bytes) != bytes.size() || !out.flush())
                return refuse(QStringLiteral("cannot write %1").arg(target.path));
            ++result.filesWritten;
        }
        row.finalize();
        db.close();
    } catch (const CDbException& e) {
        return refuse(e.errorMessage());
    }
    result.ok = true;
    return result;
}

}  // namespace selfupdate
