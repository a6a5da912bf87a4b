#pragma once
// The running processes and their executable paths, and forced termination.
#include <QList>
#include <QString>

namespace platform {

struct ProcessInfo {
    qint64 pid = 0;
    QString executablePath;  // empty when the process cannot be inspected
};

QList<ProcessInfo> runningProcesses();
bool terminateProcess(qint64 pid);
qint64 currentProcessId();

// Whether the executable's file name is exactly fileName (on Windows regardless of case, with
// its ".exe"); the folders above it do not count.
bool isExecutableNamed(const QString& executablePath, const QString& fileName);

// How many running processes run an executable of that file name.
int countProcessesNamed(const QString& fileName);

}  // namespace platform
