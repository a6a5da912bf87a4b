#pragma once
// Waiting on a file another program makes while it runs (a journal, a marker), to act in the middle.
#include <QProcess>
#include <QString>

// Waits until the file has existed for heldMs in one stretch while the program runs; false when
// the program ended first.
bool waitWhileFileHeld(QProcess& process, const QString& file, qint64 heldMs);
