/*
 * Polls with 1 ms waits while the process runs, restarting the count whenever the file disappears,
 * so only one unbroken stretch of heldMs counts.
 */
#include "file_watch.h"

#include <QElapsedTimer>
#include <QFileInfo>

bool waitWhileFileHeld(QProcess& process, const QString& file, qint64 heldMs)
{
    QElapsedTimer held;
    while (!process.waitForFinished(1)) {
        if (!QFileInfo::exists(file)) {
            held.invalidate();
            continue;
        }
        if (!held.isValid())
            held.start();
        if (held.elapsed() >= heldMs)
            return true;
    }
    return false;
}
