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

// How many running processes have an executable path containing name (case-sensitive).
int countProcessesNamed(const QString& name);

}  // namespace platform
