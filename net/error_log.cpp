/*
 * Appends text to a log file under one process-wide lock, either as UTF-16LE with a byte-order
 * mark on a new file or in the local 8-bit encoding.
 */
#include "net/error_log.h"

#include <QFile>

std::mutex& LogLock()
{
    static std::mutex lock;
    return lock;
}

bool WriteErrorLog(const QString& path, const QString& mode, const QString& text)
{
    if (path.isEmpty())
        return false;
    const bool utf16 = mode.contains(QLatin1String("UTF-16LE"), Qt::CaseInsensitive);
    // The lock is taken before the file is checked, so two threads cannot both see a new file and
    // both write the mark.
    std::lock_guard guard(LogLock());
    QFile file(path);
    const bool existed = file.exists() && file.size() > 0;
    if (!file.open(QIODevice::Append))
        return false;
    QByteArray bytes;
    if (utf16) {
        if (!existed)
            bytes.append("\xFF\xFE", 2);
        for (QChar c : text) {
            const char16_t u = c.unicode();
            bytes.append(char(u & 0xFF));
            bytes.append(char(u >> 8));
        }
    } else {
        bytes = text.toLocal8Bit();
    }
    file.write(bytes);
    return true;
}

bool WriteErrorLog(const QString& programDirectory, const QString& text)
{
    return WriteErrorLog(programDirectory + QLatin1String("error.log"), QStringLiteral("a+,ccs=UTF-16LE"), text);
}
